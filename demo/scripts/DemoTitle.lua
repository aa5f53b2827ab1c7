-- The title window: shown at start-up, it hears DEMO_LOGIC_READY, and its
-- start area switches between the two pages of group 3.

function DemoTitle_Init()
    local w = Global:GetUIInterface("DemoTitle")
    w:GetUINodeByName("Start"):SetEvent("TouchEnd", "DemoTitle_OnStart()")
    Global:UICommandRegister(w, "DEMO_LOGIC_READY")
    Global:UIShow(w)
end

function DemoTitle_OnShow() print("DemoTitle_OnShow") end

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
