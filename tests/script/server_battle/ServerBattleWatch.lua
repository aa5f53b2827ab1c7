-- The window that hears the battle events for the logic script; it is never
-- shown.

function ServerBattleWatch_Init()
    local w = Global:GetUIInterface("ServerBattleWatch")
    for _, event in ipairs({"GED_GAME_STATE_COMBAT", "GED_COMBAT_SCENE_RESET", "GED_COMBAT_STAGE_CHANGED",
                            "GED_COMBAT_GAME_EXIT"}) do
        Global:UICommandRegister(w, event)
    end
end

function ServerBattleWatch_OnEvent(name)
    if ServerBattle_OnEvent then ServerBattle_OnEvent(name) end
end
