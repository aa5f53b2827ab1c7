-- The login prompt: the title shows it with a key of table "prompt"; its
-- Retry area hides it and asks for the login again (GED_LOGIN_REQ), which
-- whoever drives the login answers.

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
    Global:PushEvent("GED_LOGIN_REQ")
end
