-- Page A of group 3: showing the other page closes this one through
-- DemoPageA_OnClose; its panel opens the modal dialogue and its button the
-- widgets page, its "Notes" button the notes page.

function DemoPageA_Init()
    local w = Global:GetUIInterface("DemoPageA")
    w:GetUINodeByName("Open"):SetEvent("TouchEnd", "DemoPageA_OnOpen()")
    -- The effects page.
    w:GetUINodeByName("OpenEffects"):SetEvent("TouchEnd", "DemoPageA_OnEffects()")
    w:GetUINodeByName("Widgets"):SetEvent("Activate", "DemoPageA_OnWidgets()")
    w:GetUINodeByName("Lists"):SetEvent("Activate", "DemoPageA_OnLists()")
    w:GetUINodeByName("Notes"):SetEvent("Activate", "DemoPageA_OnNotes()")
end

function DemoPageA_OnShow() print("DemoPageA_OnShow") end

function DemoPageA_OnClose()
    print("DemoPageA_OnClose")
    Global:UIHide(Global:GetUIInterface("DemoPageA"))
end

function DemoPageA_OnOpen()
    print("DemoPageA_OnOpen")
    Global:UIShow(Global:GetUIInterface("DemoDialog"))
end

-- The effects page (group 3 too: it takes this page's place).
function DemoPageA_OnEffects()
    print("DemoPageA_OnEffects")
    Global:UIShow(Global:GetUIInterface("DemoEffects"))
end
function DemoPageA_OnWidgets() Global:UIShow(Global:GetUIInterface("DemoWidgets")) end
function DemoPageA_OnLists() Global:UIShow(Global:GetUIInterface("DemoLists")) end
function DemoPageA_OnNotes() Global:UIShow(Global:GetUIInterface("DemoNotes")) end
