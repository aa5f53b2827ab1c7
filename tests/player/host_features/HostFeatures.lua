-- The player screens' requests from a logic script, one step apart so that
-- each reply's event is delivered in a frame of its own: two mail pages, a
-- mail with two attachments read and deleted (its id above 2^53), two friend
-- pages and an invitation, a shop list and a buy, the task list and a
-- completed task, a ladder page; then the registration, an item change and
-- a written mail, whose requests have no replies here, and an invitation
-- by a GBK name. At the end it prints
-- what the model holds.

local BIG = "9007199254740993"
local GAP = 0.15
-- A GBK text: the two bytes of one double-byte character.
local GBK = "\196\227"

local steps = {
    function() Global:SendMsgMailOtherOperate(0, "0", 1, 0, 50) end,
    function() Global:SendMsgMailOtherOperate(0, "0", 1, 50, 50) end,
    function() Global:SendMsgMailOtherOperate(2, BIG, 0, 0, 0) end,
    function() Global:SendMsgMailOtherOperate(3, BIG, 0, 0, 0) end,
    function() Global:SendMsgGetFriendList(0, 20) end,
    function() Global:SendMsgGetFriendList(20, 20) end,
    function() Global:SendMsgFriendInvite("0", "Dee", true) end,
    function() Global:SendMsgShopBuy(0, 0, 0) end,
    function() Global:SendMsgShopBuy(0, 2, 12) end,
    function() Global:SendMsgGetTaskList() end,
    function() Global:TaskOperate(0, 5) end,
    function() Global:SendMsgLadder(1, 0) end,
    function() Global:SendMsg_Reg(3, "reg" .. GBK) end,
    function() Global:SendMsgItemChange(3, 65541) end,
    function() Global:SendMsgMailWriteOperate(1, "501", GBK, "body") end,
    function() Global:SendMsgFriendInvite("0", GBK, false) end,
    function()
        local function show(call, ...)
            print("HostFeatures: " .. call .. " = " .. table.concat({...}, " "))
        end
        show("GetMailListCount(1)", Global:GetMailListCount(1))
        show("GetMailIdByIndex(1, 0)", Global:GetMailIdByIndex(1, 0))
        show("GetFriendNumber()", Global:GetFriendNumber())
        show("GetFriendTotalNumber()", Global:GetFriendTotalNumber())
        show("GetTaskSize()", Global:GetTaskSize())
    end,
}

function HostFeatures_Init() end

function HostFeatures_OnEvent(name)
    if name == "GED_APPLICATION_INITED" then
        for i = 1, #steps do
            Global:AddDelayGroupCommand("HostFeatures" .. i, GAP * i, "HF_STEP", tostring(i))
        end
    elseif name == "HF_STEP" then
        steps[tonumber(Global:GetEventParam(0))]()
    elseif name == "GED_DELETE_MAIL_SUCESS" then
        Global:DeleteMailByMailId(1, BIG)
    end
end
