-- The lists page of group 3. Leaving the scene empties a list, so the page
-- fills its lists each time it is shown: 30 cards, and 200 empty slots of
-- which the first eight are loaded; the rest load as they come into view.
-- A card's button raises DEMO_CARD_PICKED with the card's number (from 1).

local function lists()
    local w = Global:GetUIInterface("DemoLists")
    return w:GetUINodeByName("Cards"), w:GetUINodeByName("Shared")
end

function DemoLists_Init()
    -- Globals survive a patch restart: the event is registered once.
    if not DemoLists_registered then
        Global:NewCommandRegister("DEMO_CARD_PICKED")
        DemoLists_registered = true
    end
    local cards, shared = lists()
    cards:SetEvent("LongTouchBegin", "DemoLists_OnLongTouchBegin()")
    cards:SetEvent("LongTouchEnd", "DemoLists_OnLongTouchEnd()")
    cards:SetEvent("DragBegin", "DemoLists_OnDragBegin()")
    cards:SetEvent("DragEnd", "DemoLists_OnDragEnd()")
    cards:SetEvent("MoveEnd", "DemoLists_OnMoveEnd()")
    shared:SetEvent("OnLoadRight", "DemoLists_OnLoadRight()")
end

function DemoLists_OnShow()
    print("DemoLists_OnShow")
    local cards, shared = lists()
    for i = 1, 30 do
        local card = cards:GetItemByTag(cards:AddListItemWithUIFile("DemoCard.uii"))
        card:GetUINodeByName("Pick"):SetEvent("Activate", "DemoLists_OnPick(" .. i .. ")")
    end
    shared:SetMaxLoadItemAndStep(200, 10)
    shared:GenTagAndPosOnInit("DemoSlot.uii")
    for i = 0, 7 do shared:AddItemWithUIFileAt(i, "DemoSlot.uii") end
end

function DemoLists_OnClose() Global:UIHide(Global:GetUIInterface("DemoLists")) end

-- Loads the slots from the highest one in view on.
function DemoLists_OnLoadRight()
    local _, shared = lists()
    local r = shared:GetLoadRight()
    print("DemoLists_OnLoadRight " .. r)
    for i = r, math.min(r + 2, 199) do shared:AddItemWithUIFileAt(i, "DemoSlot.uii") end
end

function DemoLists_OnPick(i)
    print("DemoLists: picked card " .. i)
    Global:PushEvent("DEMO_CARD_PICKED", tostring(i))
end

function DemoLists_OnLongTouchBegin() print("DemoLists_OnLongTouchBegin") end
function DemoLists_OnLongTouchEnd() print("DemoLists_OnLongTouchEnd") end
function DemoLists_OnDragBegin() print("DemoLists_OnDragBegin") end
function DemoLists_OnDragEnd() print("DemoLists_OnDragEnd") end
function DemoLists_OnMoveEnd() print("DemoLists_OnMoveEnd") end
