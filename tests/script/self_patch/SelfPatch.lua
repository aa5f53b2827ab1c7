-- A data set that patches itself: the logic script points the downloader
-- at the patch server, enters the download state once the game has started,
-- agrees to the offered patch and, once it is installed, moves on to the
-- login state, which restarts the game on the new patch.

local BASE_URL = "@BASE_URL@"
local DONE, FAILED = 5, 6

function SelfPatch_Init()
    GameState:InitDownloader(BASE_URL)
    print("SelfPatch_Init: downloader at " .. BASE_URL)
end

function SelfPatch_OnEvent(name)
    if name == "GED_APPLICATION_INITED" then
        GameState:StateChangeToDownload()
        print("SelfPatch: game state " .. GameState:GetGameState())
    elseif name == "GED_NEED_DOWNLOAD_RES" then
        print("SelfPatch: patch offered, enforced " .. tostring(Global:GetEventParam(0)))
        GameState:ResDownloadAgreed()
    elseif name == "GED_DOWNLOADER_STATE_CHANGED" then
        local state = tonumber(Global:GetEventParam(0))
        if state == DONE then
            print("SelfPatch: download done, IsResChanged " .. tostring(GameState:IsResChanged()))
            GameState:StateChangeToLogin()
        elseif state == FAILED then
            print("SelfPatch: download failed: " .. GameState:GetDownloadError())
        end
    end
end
