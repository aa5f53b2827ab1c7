-- Secrets set and read by the scripts: the password, the session, the
-- resource URL that also becomes the password, the game and application
-- keys and the SDK's user-info text. The script sends the registration and
-- the account login, then hands every secret on in an event of its own, so
-- the run's record would show them if they were not marked. It also asks
-- for the game-URL list and the lost orders.

function Secrets_Init() end

function Secrets_OnEvent(name)
    if name == "GED_APPLICATION_INITED" then
        Global:SetLoginInfo(Global:GetServerIP(), Global:GetServerPort(), "uin-1", "dom", "resurl-secret-4713")
        Global:SetPassWd("passwd-secret-4711")
        Global:SetSession("session-secret-4712")
        Global:SendMsg_Reg(1, "newname")
        Global:SendMsg_Login(1, "account", "loginkey-secret-4714", "device", false)
        ZunSdk:ZunSdk_Login()
        Global:RequestPlatformServerInfo()
        Global:RequestLeakOrder()
        Global:AddDelayGroupCommand("Secrets", 0.5, "SECRETS_STEP")
    elseif name == "SECRETS_STEP" then
        Global:PushEvent("SECRETS_SEEN", Global:GetSession(), Global:GetGameKey(), Global:GetAppKey(),
                         ZunSdk:ZunSdk_GetUserInfo(), "resurl-secret-4713", "passwd-secret-4711")
        Global:OpenURL("https://127.0.0.1/help")
        TalkingData:CustomEvent("login", "account", "uin-1")
        print("Secrets: DataDefault " .. Global:GetGameUrlByKey("DataDefault"))
        print("Secrets: handed on")
    end
end
