-- The title window: shown at start-up, it hears DEMO_LOGIC_READY, its
-- start area switches between the two pages of group 3, and its skeleton
-- dances in a loop while it is shown.

function DemoTitle_Init()
    local w = Global:GetUIInterface("DemoTitle")
    w:GetUINodeByName("Start"):SetEvent("TouchEnd", "DemoTitle_OnStart()")
    Global:UICommandRegister(w, "DEMO_LOGIC_READY")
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

function DemoTitle_OnEvent(name) print("DemoTitle_OnEvent(" .. name .. ")") end

function DemoTitle_OnStart()
    print("DemoTitle_OnStart")
    local a = Global:GetUIInterface("DemoPageA")
    if Global:IsUIShow(a) then
        Global:UIShow(Global:GetUIInterface("DemoPageB"))
    else
        Global:UIShow(a)
    end
end
