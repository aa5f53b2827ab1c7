-- The widgets page of group 3: pressing the button rolls the counter from 0
-- to 100 and fills the striped bar over one second; the slider and the card
-- report what they do.

function DemoWidgets_Init()
    local w = Global:GetUIInterface("DemoWidgets")
    w:GetUINodeByName("Press"):SetEvent("Activate", "DemoWidgets_OnPress()")
    w:GetUINodeByName("Slider"):SetEvent("OnProgress", "DemoWidgets_OnProgress()")
    w:GetUINodeByName("Card"):SetEvent("Activate", "DemoWidgets_OnCardActivate()")
    w:GetUINodeByName("Card"):SetEvent("DragEnd", "DemoWidgets_OnCardDragEnd()")
    w:GetUINodeByName("Bar"):SetProgress(0)
end

function DemoWidgets_OnShow() print("DemoWidgets_OnShow") end

function DemoWidgets_OnClose() Global:UIHide(Global:GetUIInterface("DemoWidgets")) end

function DemoWidgets_OnPress()
    local w = Global:GetUIInterface("DemoWidgets")
    w:GetUINodeByName("Counter"):startAction(CCTimeRolling:create(1, 0, 100))
    w:GetUINodeByName("Bar"):startAction(CCUITextureProgressTimer:create(1, 0, 1))
end

function DemoWidgets_OnProgress()
    local p = Global:GetUIInterface("DemoWidgets"):GetUINodeByName("Slider"):GetProgress()
    print(string.format("DemoWidgets_OnProgress %.2f", p))
end

function DemoWidgets_OnCardActivate() print("DemoWidgets_OnCardActivate") end

function DemoWidgets_OnCardDragEnd() print("DemoWidgets_OnCardDragEnd") end
