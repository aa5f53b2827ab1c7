-- The mail box: the main screen asks for box 1's first page; the reply
-- (GED_SHOW_MAIL) fills the first rows and shows the window. The rows are
-- plain labels until the list widget comes.

DemoMail = DemoMail or {}

local MAIL_BOX = 1

function DemoMail_Init()
    local w = Global:GetUIInterface("DemoMail")
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoMail_OnBack()")
    Global:UICommandRegister(w, "GED_SHOW_MAIL")
end

function DemoMail_Ask()
    DemoMail.asked = true
    Global:SendMsgMailOtherOperate(0, "0", MAIL_BOX, 0, 50)
end


function DemoMail_OnEvent(name)
    if name ~= "GED_SHOW_MAIL" or not DemoMail.asked then return end
    DemoMail.asked = false
    local w = Global:GetUIInterface("DemoMail")
    local count = Global:GetMailListCount(MAIL_BOX)
    for i = 1, 3 do
        local text = ""
        if i <= count then
            local id = Global:GetMailIdByIndex(MAIL_BOX, i - 1)
            local _, from, _, _, _, _, unread = Global:GetMailInfoByMailId(MAIL_BOX, id)
            text = from .. (unread == 1 and "  (new)" or "")
        end
        w:GetUINodeByName("Row" .. i):SetText(text, true)
    end
    print("DemoMail: " .. count .. " mails")
    DemoHome_OnClose()
    Global:UIShow(w)
end

function DemoMail_OnShow() print("DemoMail_OnShow") end

function DemoMail_OnClose() Global:UIHide(Global:GetUIInterface("DemoMail")) end

function DemoMail_OnBack()
    DemoMail_OnClose()
    DemoHome_Show()
end
