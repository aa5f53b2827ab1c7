-- The logic script the patch brings: it only says that it runs.

function SelfPatch_Init()
    print("SelfPatch_Init: the patched logic script runs, game state " .. GameState:GetGameState())
end

function SelfPatch_OnEvent(name) end
