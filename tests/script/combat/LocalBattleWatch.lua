-- The window that hears the start-up and battle events for the logic
-- script; it is never shown.

function LocalBattleWatch_Init()
    local w = Global:GetUIInterface("LocalBattleWatch")
    for _, event in ipairs({"GED_APPLICATION_INITED", "GED_COMBAT_STAGE_CHANGED"}) do
        Global:UICommandRegister(w, event)
    end
end

function LocalBattleWatch_OnEvent(name)
    if LocalBattle_OnEvent then LocalBattle_OnEvent(name) end
end
