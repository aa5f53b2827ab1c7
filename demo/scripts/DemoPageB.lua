-- Page B of group 3: showing the other page closes this one through
-- DemoPageB_OnClose; its panel opens the modal dialogue.

function DemoPageB_Init()
    local w = Global:GetUIInterface("DemoPageB")
    w:GetUINodeByName("Open"):SetEvent("TouchEnd", "DemoPageB_OnOpen()")
end

function DemoPageB_OnShow() print("DemoPageB_OnShow") end

function DemoPageB_OnClose()
    print("DemoPageB_OnClose")
    Global:UIHide(Global:GetUIInterface("DemoPageB"))
end

function DemoPageB_OnOpen()
    print("DemoPageB_OnOpen")
    Global:UIShow(Global:GetUIInterface("DemoDialog"))
end
