-- The battle window: a local battle against the computer. In each deploy
-- phase where the player holds a card it waits for a tap on a hand card,
-- then one on a free field slot of the player's side (positions 1 to 6;
-- the commander holds 0); DEMO_YOUR_TURN says so. Every other stage goes
-- on by itself. Both commanders' HP and SP, the
-- field and the hand are shown after each stage change; the result window
-- follows the battle's end.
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

function DemoCombat_Init()
    local w = Global:GetUIInterface("DemoCombat")
    -- Globals survive a patch restart: the event is registered once.
    if not DemoCombat.registered then
        Global:NewCommandRegister("DEMO_YOUR_TURN")
        DemoCombat.registered = true
    end
    for _, name in ipairs({ "GED_COMBAT_STAGE_CHANGED", "GED_GAME_STATE_COMBAT", "GED_COMBAT_GAME_EXIT" }) do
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

function DemoCombat_ExpectServerBattle() DemoCombat.server = true end

function DemoCombat_Start(copy)
    DemoCombat.server = false
    DemoCombat.copy, DemoCombat.waiting, DemoCombat.card, DemoCombat.active = copy, false, nil, true
    Combat:SetCombatType(0)
    GameState:StateChangeToCombat()
    Combat:AddInitCard(PLAYER, PLAYER_CARD)
    Combat:InitRoundConfig(PLAYER, 1)
    Combat:InitRoundConfig(COMPUTER, 2)
    print("DemoCombat: copy " .. copy .. " begins")
    Global:UIShow(Global:GetUIInterface("DemoCombat"))
    Combat:Begin()
end

local function setText(w, node, text) w:GetUINodeByName(node):SetText(text, true) end

function DemoCombat_Refresh()
    local w = Global:GetUIInterface("DemoCombat")
    local function commander(camp)
        local hp, maxHp = Combat:GetCmdHP(camp)
        local sp, maxSp = Combat:GetCmdSP(camp)
        return "HP " .. hp .. "/" .. maxHp .. "  SP " .. sp .. "/" .. maxSp
    end
    local me = Combat:GetHostCamp()
    local other = 1 - me
    setText(w, "EnemyCmd", (DemoCombat.server and "Opponent  " or "Computer  ") .. commander(other))
    setText(w, "PlayerCmd", "You  " .. commander(me))
    for i = 1, 6 do
        for camp, prefix in pairs({ [me] = "Slot", [other] = "Enemy" }) do
            local id = Combat:GetObjectID(camp, AREA_FIELD, i)
            setText(w, prefix .. i .. "Hp", id ~= 0 and ("HP " .. Combat:GetObjectHP(id)) or "")
        end
    end
    for i = 0, 2 do
        local id = Combat:GetObjectID(me, AREA_HAND, i)
        local card = w:GetUINodeByName("Hand" .. i)
        card:SetOpacity(id ~= 0 and 255 or 60)
        card:SetEnable(id ~= 0)
        setText(w, "Hand" .. i .. "Cost", id ~= 0 and ("Card " .. Combat:GetObjectTabLeaderShip(id)) or "")
    end
end

local function finishOperations()
    Combat:ComputerDeployCard()
    Combat:OperationDone(PLAYER)
    Combat:OperationDone(COMPUTER)
end

-- A stage change: the window shows it; its state and phase.
local function showStage(w)
    local state, phase = tonumber(Global:GetEventParam(0)), tonumber(Global:GetEventParam(1))
    setText(w, "Stage", "Stage " .. state .. "." .. phase)
    DemoCombat_Refresh()
    return state, phase
end

local function showResult(what)
    local result = Combat:GetCombatResult()
    print("DemoCombat: " .. what .. " " .. result)
    DemoCombat_OnClose()
    DemoResult_Show(result)
end

local function serverBattleEvent(name)
    local w = Global:GetUIInterface("DemoCombat")
    if name == "GED_GAME_STATE_COMBAT" then
        DemoHome_OnClose()
        print("DemoCombat: server battle begins")
        if Combat:GetStateID() == 0 then Combat:Begin() end
        -- Nothing of the last battle stays on the window.
        setText(w, "Stage", "")
        setText(w, "Hint", "")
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

function DemoCombat_OnEvent(name)
    if DemoCombat.server then return serverBattleEvent(name) end
    if name ~= "GED_COMBAT_STAGE_CHANGED" or not DemoCombat.active then return end
    local w = Global:GetUIInterface("DemoCombat")
    local state, phase = showStage(w)
    if phase == 2 and state == STATE_DEPLOY then
        if Combat:GetObjectID(PLAYER, AREA_HAND, 0) ~= 0 then
            DemoCombat.waiting, DemoCombat.card = true, nil
            setText(w, "Hint", "Tap a card, then a slot")
            print("DemoCombat: your turn")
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
    if state == STATE_END and phase == 3 and Combat:IsEnd() == 1 then
        DemoCombat.active = false
        showResult("result")
    end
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
