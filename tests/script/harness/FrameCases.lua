-- The checks every script function shares, through the functions built so
-- far: the type words, the dot form, absent required and optional arguments
-- and the text list that ends at nil.
local P = "ToLua Error 'CGlobalScriptFunction::"
local S = "ToLua Error 'CScriptFunctionGameState::"

Harness.run("frame", {
    {name = "dot form fails at the table", error = P .. "PushEvent' Param 1 is not Global.",
     run = function() Global.PushEvent("GED_SHOW_MAIL") end},
    {name = "dot form on GameState", error = S .. "GetGameState' Param 1 is not GameState.",
     run = function() return GameState.GetGameState() end},
    {name = "another table as argument 1", error = S .. "StateChangeToLogin' Param 1 is not GameState.",
     run = function() GameState.StateChangeToLogin(Global) end},
    {name = "String", error = P .. "PushEvent' Param 2 is not String.",
     run = function() Global:PushEvent({}) end},
    {name = "Number", error = P .. "GetEventParam' Param 2 is not Number.",
     run = function() return Global:GetEventParam("x") end},
    {name = "usertype", error = P .. "UICommandRegister' Param 2 is not CUIInterface.",
     run = function() Global:UICommandRegister(5, "GED_SHOW_MAIL") end},
    {name = "absent required", error = P .. "AddDelayGroupCommand' Param 3 is not Number.",
     run = function() Global:AddDelayGroupCommand("group") end},
    {name = "later argument after a good one", error = P .. "AnalysisTable' Param 4 is not Number.",
     run = function() Global:AnalysisTable("t", "INT\n1\n", "all") end},
    -- Registered again after a patch restart, the event says it exists.
    {name = "absent optional takes its default",
     box = Harness.round > 1 and "Event 'HARNESS_LIST' is exist!" or nil,
     run = function() Global:NewCommandRegister("HARNESS_LIST") end},
    {name = "list ends at the first nil",
     run = function() Global:PushEvent("HARNESS_LIST", "a", nil, "c") end},
    {name = "numeric text passes a number check", expect = 0,
     run = function() return Global:HasEventParam("12") end},
    {name = "nil is no text", run = function() Global:PushEvent(nil) end},
    {name = "results of a check that passed", expect = "-1 0",
     run = function() return GameState:GetGameState() .. " " .. select("#", Global:GetEventParam(0)) end},
})

function FrameCases_Init() end
