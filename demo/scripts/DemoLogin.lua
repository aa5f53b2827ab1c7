-- The login window. Once the game is up and a game server is set, the
-- account SDK starts (after a patch restart it is already up and only logs
-- in again); when it has logged in and the patch step is over, the title
-- gives way to this window. Its button sends the account login with the SDK's session; a
-- successful account login is followed by the key login, and the title's
-- handler enters the run state on GED_ENTER_GAME. A failure shows in
-- DemoPrompt; its Retry (GED_LOGIN_REQ) empties the password box for another
-- try, and after a lost connection shows this window again. The password
-- box shows stars; neither the password nor the session
-- is printed.

DemoLogin = DemoLogin or { sent = false }

function DemoLogin_Init()
    local w = Global:GetUIInterface("DemoLogin")
    w:GetUINodeByName("PassBox"):SetInputMask(true)
    w:GetUINodeByName("Login"):SetEvent("Activate", "DemoClick() DemoLogin_OnLogin()")
    for _, name in ipairs({ "GED_APPLICATION_INITED", "GED_LOGIN_SCCEED", "GED_GAME_STATE_RUN", "GED_LOGIN_REQ" }) do
        Global:UICommandRegister(w, name)
    end
end

function DemoLogin_OnShow() print("DemoLogin_OnShow") end

function DemoLogin_OnClose() Global:UIHide(Global:GetUIInterface("DemoLogin")) end

function DemoLogin_OnEvent(name)
    local arg = Global:GetEventParam(0)
    if name == "GED_APPLICATION_INITED" and Global:GetServerIP() ~= "" then
        if ZunSdk:ZunSdk_GetInited() then
            ZunSdk:ZunSdk_Login()
        else
            ZunSdk:ZunSdk_Init()
        end
    elseif name == "GED_LOGIN_SCCEED" and arg == "0" and DemoLogin.sent then
        Global:SendMsgKeyLogin()
    elseif name == "GED_LOGIN_REQ" and DemoLogin.sent then
        DemoLogin.sent = false
        local w = Global:GetUIInterface("DemoLogin")
        w:GetUINodeByName("PassBox"):SetText("", true)
        print("DemoLogin: try again")
        -- Lost in the game (the server closed the connection, in a battle
        -- too): whatever was shown gives way to the login, and the next
        -- login connects anew.
        if not Global:IsUIShow(w) then
            DemoCombat_Abandon()
            Global:UIShow(w)
        end
    elseif name == "GED_GAME_STATE_RUN" and DemoLogin.sent then
        DemoLogin_OnClose()
        DemoHome_Show()
    end
end

-- The patch step is over (DemoDownload): the title gives way to the login.
function DemoLogin_Show()
    Global:UIHide(Global:GetUIInterface("DemoTitle"))
    Global:UIShow(Global:GetUIInterface("DemoLogin"))
end

function DemoLogin_OnLogin()
    local w = Global:GetUIInterface("DemoLogin")
    local account = w:GetUINodeByName("AccountBox"):GetText(true)
    if account == nil or account == "" then
        DemoPrompt_Show("AccountEmpty")
        return
    end
    Global:SetAccountName(account)
    Global:SetPassWd(w:GetUINodeByName("PassBox"):GetText(true))
    print("DemoLogin: account login for " .. account)
    DemoLogin.sent = true
    Global:SendMsg_Login(0, account, Global:GetSession(), Global:GetDeviceId(), false)
end
