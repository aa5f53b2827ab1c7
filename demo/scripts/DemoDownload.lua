-- The patch step before the login. Once the account SDK has logged in, the
-- scripts ask the platform for its server list; its "ResUpdateAddress"
-- names the resource server, which the download state asks for a newer
-- resource version. An offer shows this window: its button gives the
-- player's consent, the bar and the byte count follow the download. An
-- installed patch restarts the game on the new resources (the downloader
-- reports state 5 twice: at the installation, then once it is done; the
-- restart waits for the second). The restarted game checks again, finds
-- nothing newer and goes on to the login. A failure (no server list, a
-- patch refused by its checks) shows its prompt; Retry goes on to the login
-- with the resources already installed.

DemoDownload = DemoDownload or { phase = nil, installed = false }

local DONE, FAILED = 5, 6

function DemoDownload_Init()
    local w = Global:GetUIInterface("DemoDownload")
    w:GetUINodeByName("Download"):SetEvent("Activate", "DemoClick() DemoDownload_OnAgree()")
    for _, name in ipairs({ "GED_QVSDK_LOGIN", "GED_REQUEST_SERVERADDRESS_SUCCEED", "GED_SHOW_PROMPT",
                            "GED_NEED_DOWNLOAD_RES", "GED_DOWNLOAD_RES_SCHEDULE_CHANGED",
                            "GED_DOWNLOADER_STATE_CHANGED" }) do
        Global:UICommandRegister(w, name)
    end
end

function DemoDownload_OnShow() print("DemoDownload_OnShow") end

function DemoDownload_OnClose() Global:UIHide(Global:GetUIInterface("DemoDownload")) end

function DemoDownload_OnEvent(name)
    local arg = Global:GetEventParam(0)
    local phase = DemoDownload.phase
    if name == "GED_QVSDK_LOGIN" and arg == "1" and phase == nil then
        DemoDownload.phase = "list"
        DemoDownload.installed = false
        print("DemoDownload: asking for the server list")
        Global:RequestPlatformServerInfo()
    elseif name == "GED_REQUEST_SERVERADDRESS_SUCCEED" and phase == "list" then
        DemoDownload_Check(Global:GetGameUrlByKey("ResUpdateAddress"))
    elseif name == "GED_SHOW_PROMPT" and arg == "ConnectFailed" and phase == "list" then
        -- The title shows the prompt; its Retry plays on with what is installed.
        print("DemoDownload: no server list")
        DemoDownload_Failed()
    elseif name == "GED_NEED_DOWNLOAD_RES" and phase == "check" then
        DemoDownload_Offer(arg)
    elseif name == "GED_DOWNLOAD_RES_SCHEDULE_CHANGED" and phase == "check" then
        DemoDownload_Progress(tonumber(arg) or 0, tonumber(Global:GetEventParam(1)) or 0)
    elseif name == "GED_DOWNLOADER_STATE_CHANGED" and phase == "check" then
        DemoDownload_OnState(tonumber(arg))
    end
end

function DemoDownload_Check(url)
    if url == nil or url == "" then
        print("DemoDownload: the server list names no resource server")
        DemoDownload_PlayOn()
        return
    end
    DemoDownload.phase = "check"
    print("DemoDownload: checking " .. url)
    GameState:InitDownloader(url)
    GameState:StateChangeToDownload()
end

function DemoDownload_Offer(enforced)
    local w = Global:GetUIInterface("DemoDownload")
    local text = "A new resource version is ready."
    if enforced == "1" then text = "A new resource version is needed to play." end
    w:GetUINodeByName("Message"):SetText(text, true)
    w:GetUINodeByName("Bar"):SetProgress(0)
    w:GetUINodeByName("Received"):SetText("", true)
    print("DemoDownload: patch offered, enforced " .. tostring(enforced))
    Global:UIShow(w)
end

function DemoDownload_OnAgree()
    print("DemoDownload: download agreed")
    Global:GetUIInterface("DemoDownload"):GetUINodeByName("Message"):SetText("Downloading...", true)
    GameState:ResDownloadAgreed()
end

function DemoDownload_Progress(total, received)
    local w = Global:GetUIInterface("DemoDownload")
    if total > 0 then w:GetUINodeByName("Bar"):SetProgress(math.min(received / total, 1)) end
    w:GetUINodeByName("Received"):SetText(string.format("%d / %d bytes", received, total), true)
end

function DemoDownload_OnState(state)
    if state == DONE and GameState:IsResChanged() then
        if not DemoDownload.installed then
            DemoDownload.installed = true
            print("DemoDownload: patch installed")
            return
        end
        -- Leaving the download state restarts the game on the new patch.
        print("DemoDownload: restarting on the new resources")
        DemoDownload.phase = nil
        DemoDownload_OnClose()
        GameState:StateChangeToLogin()
    elseif state == DONE then
        print("DemoDownload: nothing newer")
        DemoDownload_PlayOn()
    elseif state == FAILED then
        local why = GameState:GetDownloadError()
        print("DemoDownload: download failed: " .. why)
        DemoPrompt_Show(why)
        DemoDownload_Failed()
    end
end

-- The prompt stands alone: the title behind it goes until the login.
function DemoDownload_Failed()
    DemoDownload.phase = "failed"
    DemoDownload_OnClose()
    Global:UIHide(Global:GetUIInterface("DemoTitle"))
    DemoPrompt.retry = DemoDownload_PlayOn
end

-- The login, on the resources installed now.
function DemoDownload_PlayOn()
    DemoDownload.phase = "done"
    GameState:StateChangeToLogin()
    DemoLogin_Show()
end
