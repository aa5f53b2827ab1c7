-- A whole local battle played by the scripts: the logic script sets the
-- battle up once the game has started, begins it, and on every stage change
-- replays the records, makes the player's and the computer's moves in the
-- operation phases and lets the battle go on, until it is decided.

local ATTACKER, DEFENDER = 0, 1
local AREA_HAND = 1
local STATE_DEPLOY, STATE_SKILL_SELECT = 5, 7
local PLAYER_CARD = 1001
local CMD_SKILL = 76
local lastHp = nil

local function buffLine(queue, group, buff)
    -- buff id, user, user pos, target, hit, four flags, slot kinds
    local values = {Combat:GetRecordEffectofEntrySkill(queue, group, buff.batch, buff.entry, buff.child, 0)}
    print(string.format("LocalBattle: record queue %d group %d buff %d target %d hit %d effect %d [%d,%d,%d]",
        queue, group, buff.id, buff.target, buff.hit, values[1], values[3], values[4], values[5]))
end

-- The replay of one stage: every queue, group, batch and entry.
local function replay()
    local ids = {Combat:GetRecordQueueIdList()}
    for q = 2, ids[1] + 1 do
        local queue = ids[q]
        for group = 0, 6 do
            for batch = 0, Combat:GetRecordBatchNum(queue, group) - 1 do
                for entry = 0, Combat:GetRecordBatchEntryNum(queue, group, batch) - 1 do
                    local kind = Combat:GetRecordEntryType(queue, group, batch, entry)
                    if kind == 0 then
                        local skill = {Combat:GetRecordEntrySkill(queue, group, batch, entry)}
                        for child = 0, skill[8] - 1 do
                            local b = {Combat:GetRecordBuffofEntrySkill(queue, group, batch, entry, child)}
                            buffLine(queue, group, {id = b[1], target = b[4], hit = b[5], batch = batch,
                                                    entry = entry, child = child})
                        end
                    elseif kind == 3 then
                        local id, camp, pos = Combat:GetRecordEntryVictim(queue, group, batch, entry)
                        print(string.format("LocalBattle: record queue %d victim %d camp %d pos %d", queue, id, camp, pos))
                    end
                end
            end
            local kills = {Combat:GetRecordKillList(queue, group)}
            for k = 1, kills[1] do
                print(string.format("LocalBattle: record queue %d group %d killed %d", queue, group, kills[k + 1]))
            end
        end
    end
end

local function deployFirstHandCard()
    local card = Combat:GetObjectID(ATTACKER, AREA_HAND, 0)
    if card ~= 0 and Combat:TestDeployCard(ATTACKER, card, 1) == 1 then
        Combat:DeployCard(ATTACKER, card, 1)
    end
end

local function begin()
    Combat:SetCombatType(0)
    GameState:StateChangeToCombat()
    Combat:AddInitCard(ATTACKER, PLAYER_CARD)
    Combat:InitRoundConfig(ATTACKER, 1)
    Combat:InitRoundConfig(DEFENDER, 2)
    -- The player holds a command skill it never selects.
    Combat:AddInitSkill(ATTACKER, CMD_SKILL)
    print("LocalBattle: FLOW local, type " .. Combat:GetCombatType() .. ", host camp " .. Combat:GetHostCamp())
    Combat:Begin()
    print("LocalBattle: command skills " .. Combat:GetCmdSkillNum(ATTACKER) .. ", first " ..
          table.concat({Combat:GetCmdSkill(ATTACKER, 0)}, " ") .. ", held " ..
          tostring(Combat:IsCmdSkillId(ATTACKER, CMD_SKILL)) .. ", show " .. Combat:GetSkillShowId(ATTACKER, CMD_SKILL))
end

function LocalBattle_Init() end

function LocalBattle_OnEvent(name)
    if name == "GED_APPLICATION_INITED" then
        begin()
        return
    end
    if name ~= "GED_COMBAT_STAGE_CHANGED" then return end
    local state, phase = tonumber(Global:GetEventParam(0)), tonumber(Global:GetEventParam(1))
    print("STAGE " .. state .. " " .. phase)
    replay()
    local hp = Combat:GetCmdHP(DEFENDER)
    if hp ~= lastHp then
        print("LocalBattle: commander hp " .. hp)
        lastHp = hp
    end
    if phase == 2 and (state == STATE_DEPLOY or state == STATE_SKILL_SELECT) then
        if state == STATE_DEPLOY then
            deployFirstHandCard()
            Combat:ComputerDeployCard()
        else
            Combat:ComputerUseCmdSkill()
        end
        Combat:OperationDone(ATTACKER)
        Combat:OperationDone(DEFENDER)
    else
        Combat:SkillEnd()
    end
    if Combat:IsEnd() == 1 and state == 12 and phase == 3 then
        print("RESULT " .. Combat:GetCombatResult())
    end
end
