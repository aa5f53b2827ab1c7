-- The match-waiting window: shown over the main screen as the ladder
-- enqueue goes out, it says so until the server has paired the player and
-- the battle's combat state is entered; a refused enqueue closes it.

DemoMatch = DemoMatch or {}

function DemoMatch_Init()
    local w = Global:GetUIInterface("DemoMatch")
    for _, name in ipairs({ "GED_SHOW_PVP_WAITTING", "GED_SHOW_MATCH_OK", "GED_ENQUEUE_FAIL", "GED_GAME_STATE_COMBAT" }) do
        Global:UICommandRegister(w, name)
    end
end

function DemoMatch_OnShow() print("DemoMatch_OnShow") end

function DemoMatch_OnClose() Global:UIHide(Global:GetUIInterface("DemoMatch")) end

local function setMessage(key)
    Global:GetUIInterface("DemoMatch"):GetUINodeByName("Message"):SetText(DemoText(key), true)
end

-- The main screen's battle button: the enqueue and this window.
function DemoMatch_Enqueue()
    DemoMatch.waiting = true
    local w = Global:GetUIInterface("DemoMatch")
    w:GetUINodeByName("Title"):SetText(DemoText("DEMO_MATCH_TITLE"), true)
    setMessage("DEMO_MATCH_WAITING")
    print("DemoMatch: enqueue")
    Global:UIShow(w)
    Global:SendMsgCombatEnqueue(1, 0, 0)
end

function DemoMatch_OnEvent(name)
    if not DemoMatch.waiting then return end
    print("DemoMatch: " .. name)
    if name == "GED_SHOW_PVP_WAITTING" then
        setMessage("DEMO_MATCH_WAITING")
    elseif name == "GED_SHOW_MATCH_OK" then
        setMessage("DEMO_MATCH_FOUND")
    else
        -- Paired and begun, or refused: the battle or the main screen takes over.
        DemoMatch.waiting = false
        DemoMatch_OnClose()
    end
end
