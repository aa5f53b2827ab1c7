-- Shown at start-up: fills the list with 30 item windows, each with its
-- number and a button whose handler names the item, and logs into the note
-- pad. A tap on the bottom strip shifts the visible items out to the left.
local function nodes()
    local w = Global:GetUIInterface("ListWatch")
    return w:GetUINodeByName("Items"), w:GetUINodeByName("Log")
end

function ListWatch_Init()
    local w = Global:GetUIInterface("ListWatch")
    Global:UICommandRegister(w, "GED_APPLICATION_INITED")
    local list = nodes()
    list:SetEvent("MoveEnd", "ListWatch_OnMoveEnd()")
    w:GetUINodeByName("Out"):SetEvent("TouchEnd", "ListWatch_OnOut()")
end

function ListWatch_OnEvent(name)
    if name == "GED_APPLICATION_INITED" then Global:UIShow(Global:GetUIInterface("ListWatch")) end
end

function ListWatch_OnShow()
    local list, log = nodes()
    for i = 1, 30 do
        local item = list:GetItemByTag(list:AddListItemWithUIFile("ListItem.uii"))
        item:GetUINodeByName("Label"):SetText("Item " .. i)
        item:GetUINodeByName("Pick"):SetEvent("Activate", "ListWatch_OnPick(" .. i .. ")")
    end
    log:SetFontSize(24)
    log:SetText("#cFFD040List#E: " .. list:GetListItemTotalNum() .. " items", true)
    log:AddNewNote("#c40E0FF列表#E：拖动，松手回弹", true)
    print("ListWatch: notes " .. log:GetNoteNum() .. ", first " .. log:GetNote(0))
end

function ListWatch_OnPick(i)
    local _, log = nodes()
    log:AddNewNote("picked item " .. i)
end

function ListWatch_OnMoveEnd()
    local list, log = nodes()
    local first, last = list:GetVisibleRang()
    log:AddNewNote("at rest: items " .. first .. " to " .. last)
end

function ListWatch_OnOut()
    local list, log = nodes()
    print("ListWatch: shift out " .. Global:UIListShiftOut(list, 1))
    log:AddNewNote("#cC02020shifted out#E")
end

function ListWatch_OnClose() end
