-- The mail box: the main screen asks for box 1's first page; the reply
-- (GED_SHOW_MAIL) shows the window with a list row per mail, the first one
-- selected; a tap on a row selects it. Read asks for the selected mail's
-- content and attachments (the read reply raises no event, so the end of
-- the wait does: DEMO_MAIL_READ); Take asks the server for each attached
-- item of the selected mail once it was read (its item change reply puts it
-- into the player's items, and the server follows with the player's new
-- gold); Delete asks the server to delete the selected mail and, once it has
-- (GED_DELETE_MAIL_SUCESS), drops it from the box and the list.

DemoMail = DemoMail or {}

local MAIL_BOX, PAGE = 1, 50
local CMD_LIST, CMD_READ, CMD_DELETE = 0, 2, 3
local ATTR_GOLD = 1

local function window() return Global:GetUIInterface("DemoMail") end

function DemoMail_Init()
    local w = window()
    -- Globals survive a patch restart: the events are registered once.
    if not DemoMail.registered then
        Global:NewCommandRegister("DEMO_MAIL_READ")
        Global:NewCommandRegister("DEMO_MAIL_TAKEN")
        DemoMail.registered = true
    end
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoMail_OnBack()")
    w:GetUINodeByName("Read"):SetEvent("Activate", "DemoClick() DemoMail_OnRead()")
    w:GetUINodeByName("Take"):SetEvent("Activate", "DemoClick() DemoMail_OnTake()")
    w:GetUINodeByName("Delete"):SetEvent("Activate", "DemoClick() DemoMail_OnDelete()")
    for _, name in ipairs({ "GED_SHOW_MAIL", "DEMO_MAIL_READ", "DEMO_MAIL_TAKEN", "GED_DELETE_MAIL_SUCESS",
                            "GED_USER_DATA_CHANGED_PROPERTY" }) do
        Global:UICommandRegister(w, name)
    end
end

function DemoMail_Ask()
    DemoMail.asked = true
    Global:SendMsgMailOtherOperate(CMD_LIST, "0", MAIL_BOX, 0, PAGE)
end

local function box() return window():GetUINodeByName("Box") end

-- The mail of the selected row (nil for none).
local function selectedId()
    return DemoMail.pick and Global:GetMailIdByIndex(MAIL_BOX, DemoMail.pick) or nil
end

-- One list row per mail of the box, in the box's order, with the row at
-- `pick` (or the first) selected. Returns the number of mails.
local function fillBox(pick)
    local list = box()
    list:RemoveAllItem()
    local count = Global:GetMailListCount(MAIL_BOX)
    for i = 0, count - 1 do
        local id = Global:GetMailIdByIndex(MAIL_BOX, i)
        local _, from, subject, _, _, _, unread = Global:GetMailInfoByMailId(MAIL_BOX, id)
        list:AddListItemWithUIFile("DemoMailRow.uii")
        local row = list:GetListItem(i)
        row:GetUINodeByName("From"):SetText(from or "", true)
        row:GetUINodeByName("Subject"):SetText(subject or "", true)
        row:GetUINodeByName("New"):SetText(unread == 1 and "new" or "", true)
    end
    DemoRows_Arm(list, "DemoMail_OnPick")
    DemoMail.pick = DemoRows_Select(list, pick)
    return count
end

function DemoMail_OnPick(index)
    DemoMail.pick = DemoRows_Select(box(), index)
    print("DemoMail: selected " .. selectedId())
end

local function setLine(name, text) window():GetUINodeByName(name):SetText(text, true) end

-- The attachments of a read mail as one line: each item as kind:id x count,
-- then the gold (attachment value 1).
local function attachments(id, count, gold)
    local parts = {}
    for i = 0, count - 1 do
        local kind, item, n = Global:GetSystemMailAffixItem(MAIL_BOX, id, i)
        if kind then parts[#parts + 1] = string.format("item %d:%d x%d", kind, item, n) end
    end
    if gold and gold > 0 then parts[#parts + 1] = "gold " .. gold end
    return parts
end

function DemoMail_OnEvent(name)
    local arg = Global:GetEventParam(0)
    if name == "GED_SHOW_MAIL" and DemoMail.asked then
        DemoMail.asked = false
        DemoHome_OnClose()
        Global:UIShow(window())
        DemoMail.read = nil
        setLine("Content", "")
        setLine("Affix", "")
        setLine("Gold", "Gold " .. Global:GetPlayerData(ATTR_GOLD))
        print("DemoMail: " .. fillBox() .. " mails")
    elseif name == "DEMO_MAIL_READ" then
        local _, _, _, content, _, _, unread, _, gold, _, _, _, _, items = Global:GetMailInfoByMailId(MAIL_BOX, arg)
        if content == nil then return end
        -- A refused read leaves the mail unread, without content.
        if unread ~= 0 then
            setLine("Content", "The mail could not be read")
            print("DemoMail: read " .. arg .. " refused")
            return
        end
        DemoMail.read = arg
        local parts = attachments(arg, items, gold)
        setLine("Content", content)
        setLine("Affix", #parts > 0 and "Attached: " .. table.concat(parts, ", ") or "Nothing attached")
        fillBox(DemoMail.pick)
        print("DemoMail: read " .. arg .. ": " .. content .. " (" .. table.concat(parts, ", ") .. ")")
    elseif name == "DEMO_MAIL_TAKEN" then
        DemoMail.taking = true
        local kind = tonumber(arg)
        setLine("Affix", "Taken")
        print(string.format("DemoMail: took item %s:%s, %d of kind %s owned", arg, Global:GetEventParam(1),
            Global:GetCardCount(kind, 0), arg))
    elseif name == "GED_USER_DATA_CHANGED_PROPERTY" and arg == tostring(ATTR_GOLD) and DemoMail.taking then
        DemoMail.taking = false
        local gold = Global:GetPlayerData(ATTR_GOLD)
        setLine("Gold", "Gold " .. gold)
        print("DemoMail: gold " .. gold)
    elseif name == "GED_DELETE_MAIL_SUCESS" and DemoMail.deleting then
        Global:DeleteMailByMailId(MAIL_BOX, DemoMail.deleting)
        print("DemoMail: deleted " .. DemoMail.deleting .. ", " .. fillBox() .. " left")
        DemoMail.deleting = nil
        DemoMail.read = nil
        setLine("Content", "")
        setLine("Affix", "")
    end
end

function DemoMail_OnRead()
    local id = selectedId()
    if not id then return end
    Global:SendMsgMailOtherOperate(CMD_READ, id, MAIL_BOX, 0, 0)
    Global:SetAckFinishEvent("DEMO_MAIL_READ", id)
end

-- Asks for every attachment of the selected mail (known once it was read);
-- the event comes once every reply is in.
function DemoMail_OnTake()
    local id = selectedId()
    if not id then return end
    if tostring(id) ~= tostring(DemoMail.read) then
        setLine("Affix", "Read the mail first")
        return
    end
    local first
    for i = 0, 2 do
        local kind, item = Global:GetSystemMailAffixItem(MAIL_BOX, id, i)
        if not kind then break end
        first = first or { kind, item }
        Global:SendMsgItemChange(kind, item)
    end
    if first then Global:SetAckFinishEvent("DEMO_MAIL_TAKEN", tostring(first[1]), tostring(first[2])) end
end

function DemoMail_OnDelete()
    local id = selectedId()
    if not id then return end
    DemoMail.deleting = id
    Global:SendMsgMailOtherOperate(CMD_DELETE, id, MAIL_BOX, 0, 0)
end

function DemoMail_OnShow() print("DemoMail_OnShow") end

function DemoMail_OnClose() Global:UIHide(window()) end

function DemoMail_OnBack()
    DemoMail_OnClose()
    DemoHome_Show()
end
