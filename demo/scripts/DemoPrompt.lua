-- The prompt: the title shows it with a key of table "prompt" (or a text
-- of its own); its Retry area hides it and asks for the login again
-- (GED_LOGIN_REQ), which whoever drives the login answers, unless whoever
-- showed it left another way on in DemoPrompt.retry (the patch step goes on
-- to the login).

DemoPrompt = DemoPrompt or { retry = nil }

function DemoPrompt_Init()
    local w = Global:GetUIInterface("DemoPrompt")
    w:GetUINodeByName("Retry"):SetEvent("TouchEnd", "DemoPrompt_OnRetry()")
end

function DemoPrompt_OnShow() print("DemoPrompt_OnShow") end

function DemoPrompt_OnClose() Global:UIHide(Global:GetUIInterface("DemoPrompt")) end

-- The prompt's text, or the key itself when the table has no such row.
function DemoPrompt_Show(key)
    local text = Global:GetTableData_Prompt(key)
    if text == nil or text == "" then text = key end
    print("DemoPrompt: " .. key)
    local w = Global:GetUIInterface("DemoPrompt")
    w:GetUINodeByName("Message"):SetText(text)
    Global:UIShow(w)
end

function DemoPrompt_OnRetry()
    print("DemoPrompt_OnRetry")
    Global:UIHide(Global:GetUIInterface("DemoPrompt"))
    local retry = DemoPrompt.retry
    DemoPrompt.retry = nil
    if retry then
        retry()
    else
        Global:PushEvent("GED_LOGIN_REQ")
    end
end
