-- The title window: shown at start-up, it hears DEMO_LOGIC_READY, plays a
-- short effect by its sound key once the game is up (the keys are read after
-- the scripts), starts the music with DEMO_TICK, its start area switches
-- between the two pages of group 3, and its skeleton dances in a loop while
-- it is shown.

function DemoTitle_Init()
    local w = Global:GetUIInterface("DemoTitle")
    w:GetUINodeByName("Start"):SetEvent("TouchEnd", "DemoTitle_OnStart()")
    Global:UICommandRegister(w, "DEMO_LOGIC_READY")
    Global:UICommandRegister(w, "DEMO_TICK")
    Global:UICommandRegister(w, "GED_APPLICATION_INITED")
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
