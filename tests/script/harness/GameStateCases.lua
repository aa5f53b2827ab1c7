-- The downloader functions of GameState, with the downloader idle (no state
-- drives it during these cases).
local S = "ToLua Error 'CScriptFunctionGameState::"

Harness.run("gamestate", {
    {name = "no state before any change", expect = -1,
     run = function() return GameState:GetGameState() end},
    {name = "GetDownloaderState gives nil", expect = "nil",
     run = function() return (GameState:GetDownloaderState()) end},
    {name = "GetDownloaderState gives no value", expect = 0,
     run = function() return select("#", GameState:GetDownloaderState()) end},
    {name = "InitDownloader takes only a text", error = S .. "InitDownloader' Param 2 is not String.",
     run = function() GameState:InitDownloader({}) end},
    {name = "InitDownloader with nil changes nothing", expect = 0,
     run = function() return select("#", GameState:InitDownloader(nil)) end},
    {name = "dot form names the table", error = S .. "StartDownloader' Param 1 is not GameState.",
     run = function() GameState.StartDownloader() end},
    {name = "IsResChanged before any install", expect = false,
     run = function() return GameState:IsResChanged() end},
    {name = "GetDownloadError before any failure", expect = "string 0",
     run = function() local e = GameState:GetDownloadError() return type(e) .. " " .. #e end},
    {name = "ResDownloadAgreed while idle does nothing", expect = false,
     run = function() GameState:ResDownloadAgreed() return GameState:IsResChanged() end},
    {name = "start then stop", expect = "0 0",
     run = function()
         local a = select("#", GameState:StartDownloader())
         return a .. " " .. select("#", GameState:StopDownloader())
     end},
})

-- State changes the test program runs one at a time, stepping a frame after
-- each so that it sees the events the change queued. Each returns the state
-- that is current afterwards.
GameStateSteps = {
    current = function() return GameState:GetGameState() end,
    loginTwice = function()
        GameState:StateChangeToLogin()
        GameState:StateChangeToLogin()
        return GameState:GetGameState()
    end,
    runWithEvent = function()
        GameState:StateChangeToRun("GED_SHOW_MAINFACE")
        return GameState:GetGameState()
    end,
    toNull = function()
        GameState:StateChangeToNull()
        return GameState:GetGameState()
    end,
}

function GameStateCases_Init() end
