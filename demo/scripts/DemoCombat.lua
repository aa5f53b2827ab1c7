-- The battle window: a local battle against the computer. In each deploy
-- phase where the player holds a card it waits for a tap on a hand card,
-- then one on a free field slot of the player's side (positions 1 to 6;
-- the commander holds 0); DEMO_YOUR_TURN says so. Every other stage goes
-- on by itself. Both commanders' HP and SP, the
-- field and the hand are shown after each stage change; the result window
-- follows the battle's end.

DemoCombat = DemoCombat or {}

local PLAYER, COMPUTER = 0, 1
local AREA_HAND, AREA_FIELD = 1, 2
local STATE_DEPLOY, STATE_SKILL_SELECT, STATE_END = 5, 7, 12
local PLAYER_CARD = 1001

function DemoCombat_Init()
    local w = Global:GetUIInterface("DemoCombat")
    Global:NewCommandRegister("DEMO_YOUR_TURN")
    Global:UICommandRegister(w, "GED_COMBAT_STAGE_CHANGED")
    for i = 0, 2 do w:GetUINodeByName("Hand" .. i):SetEvent("Activate", "DemoCombat_OnHand(" .. i .. ")") end
    for i = 1, 6 do w:GetUINodeByName("Slot" .. i):SetEvent("Activate", "DemoCombat_OnSlot(" .. i .. ")") end
end

function DemoCombat_OnShow() print("DemoCombat_OnShow") end

function DemoCombat_OnClose() Global:UIHide(Global:GetUIInterface("DemoCombat")) end

function DemoCombat_Start(copy)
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
    setText(w, "EnemyCmd", "Computer  " .. commander(COMPUTER))
    setText(w, "PlayerCmd", "You  " .. commander(PLAYER))
    for i = 1, 6 do
        for camp, prefix in pairs({ [PLAYER] = "Slot", [COMPUTER] = "Enemy" }) do
            local id = Combat:GetObjectID(camp, AREA_FIELD, i)
            setText(w, prefix .. i .. "Hp", id ~= 0 and ("HP " .. Combat:GetObjectHP(id)) or "")
        end
    end
    for i = 0, 2 do
        local id = Combat:GetObjectID(PLAYER, AREA_HAND, i)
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

function DemoCombat_OnEvent(name)
    if name ~= "GED_COMBAT_STAGE_CHANGED" or not DemoCombat.active then return end
    local state, phase = tonumber(Global:GetEventParam(0)), tonumber(Global:GetEventParam(1))
    local w = Global:GetUIInterface("DemoCombat")
    setText(w, "Stage", "Stage " .. state .. "." .. phase)
    DemoCombat_Refresh()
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
        local result = Combat:GetCombatResult()
        print("DemoCombat: result " .. result)
        DemoCombat_OnClose()
        DemoResult_Show(result)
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
