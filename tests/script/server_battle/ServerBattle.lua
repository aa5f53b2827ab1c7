-- A server battle played by the scripts: once the combat state is entered
-- (or a snapshot renewed the battle) the battle is begun unless it stands in
-- a state already; every stage change is replayed, the player deploys its
-- first hand card at position 1 and says it is done in the operation
-- phases, and lets the battle go on otherwise; the end is shown.

local AREA_HAND = 1
local STATE_DEPLOY, STATE_SKILL_SELECT = 5, 7

local function beginUnlessRunning()
    local state = Combat:GetStateID()
    if state == 0 then Combat:Begin() end
end

local function operate(state)
    local camp = Combat:GetHostCamp()
    if state == STATE_DEPLOY then
        local card = Combat:GetObjectID(camp, AREA_HAND, 0)
        if card ~= 0 and Combat:TestDeployCard(camp, card, 1) == 1 then Combat:DeployCard(camp, card, 1) end
    end
    Combat:OperationDone(camp)
end

function ServerBattle_Init() end

function ServerBattle_OnEvent(name)
    if name == "GED_GAME_STATE_COMBAT" or name == "GED_COMBAT_SCENE_RESET" then
        beginUnlessRunning()
    elseif name == "GED_COMBAT_STAGE_CHANGED" then
        local state, phase = tonumber(Global:GetEventParam(0)), tonumber(Global:GetEventParam(1))
        print("STAGE " .. state .. " " .. phase)
        local ids = {Combat:GetRecordQueueIdList()}
        print("ServerBattle: " .. ids[1] .. " record queues, host camp " .. Combat:GetHostCamp())
        if phase == 2 and (state == STATE_DEPLOY or state == STATE_SKILL_SELECT) then
            operate(state)
        else
            Combat:SkillEnd()
        end
    elseif name == "GED_COMBAT_GAME_EXIT" then
        print("RESULT " .. Combat:GetCombatResult())
        GameState:StateChangeToRun()
    end
end
