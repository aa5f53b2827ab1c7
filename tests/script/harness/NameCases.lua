-- The names registered in every class table, against the lists of the
-- functions built so far. The start-up runs this after each registration
-- (the first start-up and every patch restart).
local expected = {
    Global = "AddDelayGroupCommand AllUIHide AnalysisTable ClearDelayGroupCommand GetEventParam GetUIInterface"
        .. " HasEventParam IsUIShow NewCommandRegister PushEvent SetUIActionDelayTime UICommandRegister UIHide UIShow",
    Combat = "",
    GameState = "GameStateRelease GetGameState StateChangeToCombat StateChangeToDownload StateChangeToLogin"
        .. " StateChangeToNull StateChangeToRun",
    TalkingData = "",
    ZunSdk = "",
    Global_platform = "",
    Node = "addChild childByTag getPosition removeSelf setPosition startAction",
}

local cases = {}
for _, table_name in ipairs({"Global", "Combat", "GameState", "TalkingData", "ZunSdk", "Global_platform", "Node"}) do
    cases[#cases + 1] = {name = table_name, expect = expected[table_name],
                         run = function() return Harness.names(_G[table_name]) end}
end
-- A second registration sets the very same functions.
Harness.kept = Harness.kept or {push = Global.PushEvent, state = GameState.GetGameState}
cases[#cases + 1] = {name = "same functions after registering again", expect = true,
                     run = function()
                         return Global.PushEvent == Harness.kept.push and GameState.GetGameState == Harness.kept.state
                     end}
Harness.run("names", cases)

function NameCases_Init() end
