-- The title window: shown at start-up, it hears DEMO_LOGIC_READY, plays a
-- short effect by its sound key once the game is up (the keys are read after
-- the scripts), starts the music with DEMO_TICK, its start area switches
-- between the two pages of group 3, and its skeleton dances in a loop while
-- it is shown. Its password box shows stars for what is typed; the layout
-- has no such property, so the script sets it. It also stands for the login
-- screen: every failure of the login shows its prompt in DemoPrompt, and
-- entering the game goes to the run state.

DemoTitle_LoginEvents = { "GED_SHOW_PROMPT", "GED_ERROR_CODE", "GED_LOGIN_SCCEED", "GED_LOGIN_BREAK_OFF",
    "GED_CREATE_ROLE", "GED_ENTER_GAME" }

function DemoTitle_Init()
    local w = Global:GetUIInterface("DemoTitle")
    w:GetUINodeByName("Start"):SetEvent("TouchEnd", "DemoTitle_OnStart()")
    w:GetUINodeByName("PassBox"):SetInputMask(true)
    Global:UICommandRegister(w, "DEMO_LOGIC_READY")
    Global:UICommandRegister(w, "DEMO_TICK")
    Global:UICommandRegister(w, "GED_APPLICATION_INITED")
    for _, name in ipairs(DemoTitle_LoginEvents) do Global:UICommandRegister(w, name) end
    Global:UIShow(w)
end

-- Showing loads the skeleton again, so each show starts it anew.
function DemoTitle_OnShow()
    print("DemoTitle_OnShow")
    local dancer = Global:GetUIInterface("DemoTitle"):GetUINodeByName("Dancer")
    dancer:SetActionLoop(true)
    dancer:PlayAction(false)
end

function DemoTitle_OnClose() Global:UIHide(Global:GetUIInterface("DemoTitle")) end

function DemoTitle_OnEvent(name)
    print("DemoTitle_OnEvent(" .. name .. ")")
    if name == "GED_APPLICATION_INITED" then Global:PlayEffectWithKey("beep") end
    if name == "DEMO_TICK" then Global:SetBackgroundMusic("tune.wav") end
    DemoTitle_OnLogin(name, Global:GetEventParam(0))
end

-- The login's answers: a prompt for each failure, the run state on entry.
function DemoTitle_OnLogin(name, arg)
    if name == "GED_SHOW_PROMPT" then
        DemoPrompt_Show(arg)
    elseif name == "GED_ERROR_CODE" then
        DemoPrompt_Show("ErrorCode")
    elseif (name == "GED_LOGIN_SCCEED" or name == "GED_LOGIN_BREAK_OFF") and arg ~= "0" then
        DemoPrompt_Show("LoginFailed")
    elseif name == "GED_CREATE_ROLE" and arg ~= "0" and arg ~= "4" then
        DemoPrompt_Show("CreateRoleFailed")
    elseif name == "GED_ENTER_GAME" then
        GameState:StateChangeToRun()
    end
end

function DemoTitle_OnStart()
    print("DemoTitle_OnStart")
    local a = Global:GetUIInterface("DemoPageA")
    if Global:IsUIShow(a) then
        Global:UIShow(Global:GetUIInterface("DemoPageB"))
    else
        Global:UIShow(a)
    end
end
