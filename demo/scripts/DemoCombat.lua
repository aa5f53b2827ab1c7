-- The battle window. A copy (a local battle against the computer) starts
-- when the server has answered the copy start: the start reply sets the
-- battle up from the copy's plans and enters the combat state. In each deploy
-- phase where the player holds a card it waits for a tap on a hand card,
-- then one on a free field slot of the player's side (positions 1 to 6;
-- the commander holds 0) while it has a deploy left and a card that fits;
-- DEMO_YOUR_TURN says so. Every other stage goes
-- on by itself. After each stage change the window plays the stage's
-- records (HP changes beside the cards and commanders, the last actions as
-- lines) and shows both commanders' HP and SP, the field and the hand. At
-- the battle's end the copy stop carries the battle's record to the server;
-- its answer shows the result window with the award.
--
-- A server battle begins when the server has paired the player: the combat
-- state is entered, the battle begun, and each state change the server
-- sends is shown and answered with its skill end; in the operation phases
-- the player's first hand card goes to position 1 by itself. The server's
-- end shows the result.

DemoCombat = DemoCombat or {}

local PLAYER, COMPUTER = 0, 1
local AREA_HAND, AREA_FIELD = 1, 2
local STATE_DEPLOY, STATE_SKILL_SELECT, STATE_END = 5, 7, 12
local PLAYER_CARD = 1001
local COPY_STOP = 1

function DemoCombat_Init()
    local w = Global:GetUIInterface("DemoCombat")
    -- Globals survive a patch restart: the event is registered once.
    if not DemoCombat.registered then
        Global:NewCommandRegister("DEMO_YOUR_TURN")
        DemoCombat.registered = true
    end
    for _, name in ipairs({ "GED_COMBAT_STAGE_CHANGED", "GED_GAME_STATE_COMBAT", "GED_COMBAT_GAME_EXIT",
                            "GED_COPY_COMBAT_RES" }) do
        Global:UICommandRegister(w, name)
    end
    for i = 0, 2 do
        w:GetUINodeByName("Hand" .. i):SetEvent("Activate", "DemoClick() DemoCombat_OnHand(" .. i .. ")")
    end
    for i = 1, 6 do
        w:GetUINodeByName("Slot" .. i):SetEvent("Activate", "DemoClick() DemoCombat_OnSlot(" .. i .. ")")
    end
end

function DemoCombat_OnShow() print("DemoCombat_OnShow") end

function DemoCombat_OnClose() Global:UIHide(Global:GetUIInterface("DemoCombat")) end

-- The connection was lost: a battle in progress is left where it stands
-- (the run state the next login enters ends it) and its windows close.
function DemoCombat_Abandon()
    if DemoCombat.server or DemoCombat.active or DemoCombat.starting or DemoCombat.stopping then
        print("DemoCombat: battle abandoned")
    end
    DemoCombat.server, DemoCombat.active, DemoCombat.starting, DemoCombat.stopping = false, false, false, false
    DemoCombat.waiting = false
    for _, name in ipairs({ "DemoCombat", "DemoMatch", "DemoResult", "DemoStages", "DemoHome" }) do
        Global:UIHide(Global:GetUIInterface(name))
    end
end

function DemoCombat_ExpectServerBattle() DemoCombat.server, DemoCombat.starting = true, false end

-- A stage's button asked the server to start a copy: its start reply sets
-- the battle up from the copy's plans and enters the combat state.
function DemoCombat_ExpectCopy(copy)
    DemoCombat.server = false
    DemoCombat.copy, DemoCombat.waiting, DemoCombat.card, DemoCombat.active = copy, false, nil, false
    DemoCombat.starting = true
end

local function beginCopy()
    DemoCombat.starting, DemoCombat.active = false, true
    DemoCombat.log, DemoCombat.states = {}, {}
    DemoStages_OnClose()
    print("DemoCombat: copy " .. DemoCombat.copy .. " begins")
    local w = Global:GetUIInterface("DemoCombat")
    for _, node in ipairs({ "Stage", "Hint", "Log1", "Log2", "Log3" }) do w:GetUINodeByName(node):SetText("", true) end
    Global:UIShow(w)
    Combat:Begin()
end

local function setText(w, node, text) w:GetUINodeByName(node):SetText(text, true) end

-- A card's picture and name: card 1001 has the demo's first picture, the
-- others one of their own (tools/gen_demo_cards.py draws them).
local function cardPicture(tab) return tab == PLAYER_CARD and "card.png" or ("card_" .. tab .. ".png") end

local function cardName(tab) return DemoText("CARD_" .. tab .. "_NAME") end

local EFFECT_MODIFY_HP = 1
local RECORD_SKILL, RECORD_BUFF, RECORD_VICTIM = 0, 1, 3

-- Who an object is, for the action lines: a card's name or a commander.
local function whoIs(id)
    if id == 0 then return "?" end
    if Combat:GetObjectPos(id) == 0 then
        return Combat:GetObjectCamp(id) == Combat:GetHostCamp() and "Your commander" or "Enemy commander"
    end
    return cardName(Combat:GetCardTabID(id))
end

-- The records of the stage just reached: each skill use with what its buffs
-- did to HP, each buff that acted by itself, and each object killed. The
-- HP changes are summed per object for the field labels; the last three
-- action lines stay on the window.
local function playRecords(w)
    local changes, lines = {}, {}
    local function effectOf(kind, id, _, applied)
        if kind == EFFECT_MODIFY_HP and id ~= 0 and applied ~= 0 then
            changes[id] = (changes[id] or 0) + applied
            return (applied > 0 and " +" or " ") .. applied .. " " .. whoIs(id)
        end
        return ""
    end
    local queues = { Combat:GetRecordQueueIdList() }
    for q = 2, (queues[1] or 0) + 1 do
        local queue = queues[q]
        for g = 0, 6 do
            for b = 0, Combat:GetRecordBatchNum(queue, g) - 1 do
                for e = 0, Combat:GetRecordBatchEntryNum(queue, g, b) - 1 do
                    local kind = Combat:GetRecordEntryType(queue, g, b, e)
                    if kind == RECORD_SKILL then
                        local skill, user, _, _, _, _, _, children = Combat:GetRecordEntrySkill(queue, g, b, e)
                        local acts = ""
                        for child = 0, children - 1 do
                            for slot = 0, 3 do
                                acts = acts .. effectOf(Combat:GetRecordEffectofEntrySkill(queue, g, b, e, child, slot))
                            end
                        end
                        -- A skill that changed no HP (a deal, an entry) is not worth a line.
                        if acts ~= "" then
                            lines[#lines + 1] = whoIs(user) .. ": " .. (Global:GetTableData_Skill(skill) or "skill") .. acts
                        end
                    elseif kind == RECORD_BUFF then
                        local line = ""
                        for slot = 0, 3 do line = line .. effectOf(Combat:GetRecordEffect(queue, g, b, e, slot)) end
                        if line ~= "" then lines[#lines + 1] = "Buff:" .. line end
                    elseif kind == RECORD_VICTIM then
                        local id = Combat:GetRecordEntryVictim(queue, g, b, e)
                        lines[#lines + 1] = whoIs(id) .. " falls"
                    end
                end
            end
        end
    end
    for _, line in ipairs(lines) do
        print("DemoCombat: " .. (DemoCombat.server and "server action " or "action ") .. line)
        table.insert(DemoCombat.log, 1, line)
        DemoCombat.log[4] = nil
    end
    for i = 1, 3 do setText(w, "Log" .. i, DemoCombat.log[i] or "") end
    return changes
end

function DemoCombat_Refresh(changes)
    changes = changes or {}
    local w = Global:GetUIInterface("DemoCombat")
    local function change(id)
        local d = changes[id]
        return d and ("  " .. (d > 0 and "+" or "") .. d) or ""
    end
    local function commander(camp)
        local hp, maxHp = Combat:GetCmdHP(camp)
        local sp, maxSp = Combat:GetCmdSP(camp)
        return "HP " .. hp .. "/" .. maxHp .. "  SP " .. sp .. "/" .. maxSp .. change(Combat:GetObjectID(camp, AREA_FIELD, 0))
    end
    local me = Combat:GetHostCamp()
    local other = 1 - me
    setText(w, "EnemyCmd", (DemoCombat.server and "Opponent  " or "Computer  ") .. commander(other))
    setText(w, "PlayerCmd", "You  " .. commander(me))
    for i = 1, 6 do
        for camp, prefix in pairs({ [me] = "Slot", [other] = "Enemy" }) do
            local id = Combat:GetObjectID(camp, AREA_FIELD, i)
            setText(w, prefix .. i .. "Hp", id ~= 0 and ("HP " .. Combat:GetObjectHP(id) .. change(id)) or "")
            local picture = id ~= 0 and cardPicture(Combat:GetCardTabID(id)) or "input_box.png"
            if camp == me then
                w:GetUINodeByName(prefix .. i):SetNormalImage(picture)
            else
                w:GetUINodeByName(prefix .. i):SetTextrueName(picture)
            end
        end
    end
    for i = 0, 2 do
        local id = Combat:GetObjectID(me, AREA_HAND, i)
        local card = w:GetUINodeByName("Hand" .. i)
        card:SetOpacity(id ~= 0 and 255 or 60)
        card:SetEnable(id ~= 0)
        card:SetNormalImage(id ~= 0 and cardPicture(Combat:GetCardTabID(id)) or "card.png")
        setText(w, "Hand" .. i .. "Cost", id ~= 0 and ("Cost " .. Combat:GetObjectTabLeaderShip(id)) or "")
        setText(w, "Hand" .. i .. "Name", id ~= 0 and cardName(Combat:GetCardTabID(id)) or "")
    end
end

local function finishOperations()
    Combat:ComputerDeployCard()
    Combat:OperationDone(PLAYER)
    Combat:OperationDone(COMPUTER)
end

-- Whether the player has a deploy left this round and a hand card that
-- fits a slot: only then does the window wait for taps.
local function canDeploy()
    if Combat:GetDeployNum(PLAYER) <= 0 then return false end
    for i = 0, 2 do
        local id = Combat:GetObjectID(PLAYER, AREA_HAND, i)
        for pos = 1, 6 do
            if id ~= 0 and Combat:TestDeployCard(PLAYER, id, pos) == 1 then return true end
        end
    end
    return false
end

-- A stage change: the window shows it; its state and phase.
-- A copy's stages are told one line per round: the states it went through,
-- the line ending with the round's end (or the battle's).
local STATE_ROUND_END = 11
local function showStage(w)
    local state, phase = tonumber(Global:GetEventParam(0)), tonumber(Global:GetEventParam(1))
    setText(w, "Stage", "Stage " .. state .. "." .. phase)
    DemoCombat_Refresh(playRecords(w))
    if not DemoCombat.server then
        DemoCombat.states = DemoCombat.states or {}
        if phase == 1 then DemoCombat.states[#DemoCombat.states + 1] = state end
        if phase == 3 and (state == STATE_ROUND_END or state == STATE_END) then
            print("DemoCombat: round " .. Combat:GetRound() .. " states " .. table.concat(DemoCombat.states, " "))
            DemoCombat.states = {}
        end
    end
    return state, phase
end

local function showResult(what, award)
    local result = Combat:GetCombatResult()
    print("DemoCombat: " .. what .. " " .. result)
    DemoCombat_OnClose()
    DemoResult_Show(result, award)
end

local function serverBattleEvent(name)
    local w = Global:GetUIInterface("DemoCombat")
    if name == "GED_GAME_STATE_COMBAT" then
        DemoHome_OnClose()
        print("DemoCombat: server battle begins")
        if Combat:GetStateID() == 0 then Combat:Begin() end
        -- Nothing of the last battle stays on the window.
        DemoCombat.log = {}
        for _, node in ipairs({ "Stage", "Hint", "Log1", "Log2", "Log3" }) do setText(w, node, "") end
        DemoCombat_Refresh()
        Global:UIShow(w)
    elseif name == "GED_COMBAT_STAGE_CHANGED" then
        local state, phase = showStage(w)
        print("DemoCombat: server stage " .. state .. " " .. phase)
        if phase == 2 and (state == STATE_DEPLOY or state == STATE_SKILL_SELECT) then
            local camp = Combat:GetHostCamp()
            local card = Combat:GetObjectID(camp, AREA_HAND, 0)
            if state == STATE_DEPLOY and card ~= 0 and Combat:TestDeployCard(camp, card, 1) == 1 then
                Combat:DeployCard(camp, card, 1)
            end
            Combat:OperationDone(camp)
        else
            Combat:SkillEnd()
        end
    elseif name == "GED_COMBAT_GAME_EXIT" then
        DemoCombat.server = false
        showResult("server result")
    end
end

-- The battle's end: the stop request carries the battle's record (filled
-- from the running battle); the server's answer shows the result.
local function stopCopy()
    DemoCombat.active, DemoCombat.stopping = false, true
    local result = Combat:GetCombatResult()
    print("DemoCombat: result " .. result)
    Global:SendMsgCopyOperate(COPY_STOP, DemoCombat.copy, result == 1 and 1 or 0)
end

function DemoCombat_OnEvent(name)
    if DemoCombat.server then return serverBattleEvent(name) end
    if name == "GED_GAME_STATE_COMBAT" and DemoCombat.starting then return beginCopy() end
    if name == "GED_COPY_COMBAT_RES" and DemoCombat.stopping then
        DemoCombat.stopping = false
        print("DemoCombat: copy " .. DemoCombat.copy .. " stopped")
        return showResult("copy result", true)
    end
    if name ~= "GED_COMBAT_STAGE_CHANGED" or not DemoCombat.active then return end
    local w = Global:GetUIInterface("DemoCombat")
    local state, phase = showStage(w)
    if phase == 2 and state == STATE_DEPLOY then
        if canDeploy() then
            DemoCombat.waiting, DemoCombat.card = true, nil
            setText(w, "Hint", "Tap a card, then a slot")
            local hand = {}
            for i = 0, 2 do
                local id = Combat:GetObjectID(PLAYER, AREA_HAND, i)
                if id ~= 0 then hand[#hand + 1] = cardName(Combat:GetCardTabID(id)) end
            end
            print("DemoCombat: your turn, hand " .. table.concat(hand, ", "))
            Global:PushEvent("DEMO_YOUR_TURN", tostring(DemoCombat.copy))
        else
            finishOperations()
        end
    elseif phase == 2 and state == STATE_SKILL_SELECT then
        Combat:ComputerUseCmdSkill()
        Combat:OperationDone(PLAYER)
        Combat:OperationDone(COMPUTER)
    else
        Combat:SkillEnd()
    end
    if state == STATE_END and phase == 3 and Combat:IsEnd() == 1 then stopCopy() end
end

function DemoCombat_OnHand(i)
    if not DemoCombat.waiting then return end
    DemoCombat.card = Combat:GetObjectID(PLAYER, AREA_HAND, i)
    setText(Global:GetUIInterface("DemoCombat"), "Hint", "Now a slot")
end

function DemoCombat_OnSlot(pos)
    if not DemoCombat.waiting or not DemoCombat.card or DemoCombat.card == 0 then return end
    if Combat:TestDeployCard(PLAYER, DemoCombat.card, pos) ~= 1 then
        setText(Global:GetUIInterface("DemoCombat"), "Hint", "Not there")
        return
    end
    print("DemoCombat: deploy at " .. pos)
    Combat:DeployCard(PLAYER, DemoCombat.card, pos)
    DemoCombat.waiting, DemoCombat.card = false, nil
    setText(Global:GetUIInterface("DemoCombat"), "Hint", "")
    finishOperations()
end
