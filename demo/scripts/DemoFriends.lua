-- The friends: the main screen asks for the first page of the friend list;
-- the reply (GED_FRIEND_OP_RESULT of the list) shows the window with a list
-- row per friend, the first one selected; a tap on a row selects it. Invite
-- sends an invitation to the name typed (someone who is no friend yet, so
-- no row); its reply says how it went, and a player who accepts arrives as
-- a new friend (the server's notice), which the list then shows.

DemoFriends = DemoFriends or {}

local PAGE = 20
local CMD_INVITE, CMD_LIST, CMD_NEW_FRIEND = 0, 1, 10

local function window() return Global:GetUIInterface("DemoFriends") end

function DemoFriends_Init()
    local w = window()
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoFriends_OnBack()")
    w:GetUINodeByName("Invite"):SetEvent("Activate", "DemoClick() DemoFriends_OnInvite()")
    Global:UICommandRegister(w, "GED_FRIEND_OP_RESULT")
end

function DemoFriends_Ask()
    DemoFriends.asked = true
    Global:SendMsgGetFriendList(0, PAGE)
end

local function friendList() return window():GetUINodeByName("List") end

-- One list row per friend held, in the order they came, with the row at
-- `pick` (or the first) selected. Returns their number.
local function fillList(pick)
    local list = friendList()
    list:RemoveAllItem()
    local count = Global:GetFriendNumber()
    for i = 0, count - 1 do
        local id, friendName = Global:GetFriendInfo(i)
        list:AddListItemWithUIFile("DemoFriendRow.uii")
        local row = list:GetListItem(i)
        row:GetUINodeByName("Name"):SetText(friendName or "", true)
        row:GetUINodeByName("Id"):SetText("id " .. (id or ""), true)
    end
    DemoRows_Arm(list, "DemoFriends_OnPick")
    DemoFriends.pick = DemoRows_Select(list, pick)
    return count
end

function DemoFriends_OnPick(index)
    DemoFriends.pick = DemoRows_Select(friendList(), index)
    local _, friendName = Global:GetFriendInfo(index)
    print("DemoFriends: selected " .. (friendName or "?"))
end

local function setStatus(text) window():GetUINodeByName("Status"):SetText(text, true) end

function DemoFriends_OnEvent(name)
    if name ~= "GED_FRIEND_OP_RESULT" then return end
    local result, cmd, id = Global:GetEventParam(0), tonumber(Global:GetEventParam(1)), Global:GetEventParam(2)
    if cmd == CMD_LIST and DemoFriends.asked then
        DemoFriends.asked = false
        DemoHome_OnClose()
        Global:UIShow(window())
        window():GetUINodeByName("InviteBox"):SetText("", true)
        setStatus("")
        print("DemoFriends: " .. fillList() .. " friends, of " .. Global:GetFriendTotalNumber())
    elseif cmd == CMD_INVITE and DemoFriends.invited then
        setStatus(result == "0" and "Invitation sent to " .. DemoFriends.invited or "Not invited (" .. result .. ")")
        print("DemoFriends: invited " .. DemoFriends.invited .. ", result " .. result)
    elseif cmd == CMD_NEW_FRIEND then
        local _, friendName = Global:GetFriendInfoByGuid(id)
        local count = fillList(DemoFriends.pick)
        setStatus((friendName or id) .. " is your friend now")
        print("DemoFriends: new friend " .. (friendName or id) .. ", " .. count .. " friends, of " ..
            Global:GetFriendTotalNumber())
    end
end

function DemoFriends_OnInvite()
    local who = window():GetUINodeByName("InviteBox"):GetText(true)
    if who == nil or who == "" then
        setStatus("Type a name first")
        return
    end
    DemoFriends.invited = who
    -- The typed text is UTF-8 already; the player id is not sent.
    Global:SendMsgFriendInvite("0", who, true)
end

function DemoFriends_OnShow() print("DemoFriends_OnShow") end

function DemoFriends_OnClose() Global:UIHide(window()) end

function DemoFriends_OnBack()
    DemoFriends_OnClose()
    DemoHome_Show()
end
