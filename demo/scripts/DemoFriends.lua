-- The friends: the main screen asks for the first page of the friend list;
-- the reply (GED_FRIEND_OP_RESULT) fills the first rows and shows the
-- window. The rows are plain labels until the list widget comes.

DemoFriends = DemoFriends or {}

function DemoFriends_Init()
    local w = Global:GetUIInterface("DemoFriends")
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoFriends_OnBack()")
    Global:UICommandRegister(w, "GED_FRIEND_OP_RESULT")
end

function DemoFriends_Ask()
    DemoFriends.asked = true
    Global:SendMsgGetFriendList(0, 20)
end

function DemoFriends_OnEvent(name)
    if name ~= "GED_FRIEND_OP_RESULT" or not DemoFriends.asked then return end
    DemoFriends.asked = false
    local w = Global:GetUIInterface("DemoFriends")
    local count = Global:GetFriendNumber()
    for i = 1, 3 do
        local text = ""
        if i <= count then
            local _, friendName = Global:GetFriendInfo(i - 1)
            text = friendName
        end
        w:GetUINodeByName("Row" .. i):SetText(text, true)
    end
    print("DemoFriends: " .. count .. " friends, of " .. Global:GetFriendTotalNumber())
    DemoHome_OnClose()
    Global:UIShow(w)
end

function DemoFriends_OnShow() print("DemoFriends_OnShow") end

function DemoFriends_OnClose() Global:UIHide(Global:GetUIInterface("DemoFriends")) end

function DemoFriends_OnBack()
    DemoFriends_OnClose()
    DemoHome_Show()
end
