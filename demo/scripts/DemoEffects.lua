-- The effects page of group 3, opened from page A: on every show the flame
-- starts, the skeleton plays "wave" once and then "jump" in a loop in skin
-- "blue", the gauge fills to 30 % and the map builds its objects.

function DemoEffects_Init() end

function DemoEffects_OnShow()
    print("DemoEffects_OnShow")
    local w = Global:GetUIInterface("DemoEffects")
    w:GetUINodeByName("Flame"):ResetSystem()
    local dancer = w:GetUINodeByName("Dancer")
    dancer:SetSkin("blue")
    dancer:SetAnimation("wave", 0)
    dancer:AddAnimation("jump", 1, 0)
    w:GetUINodeByName("Gauge"):SetProgress(0.3)
    local map = w:GetUINodeByName("Map")
    if not DemoEffects_mapBuilt then
        DemoEffects_mapBuilt = true
        local ball = map:createObj("dancer_ball_green.png")
        if ball then ball:setPosition(60, 100) end
        local dancerSkeleton = map:createObj("DemoDancer.sdp")
        if dancerSkeleton then dancerSkeleton:setPosition(600, 20) end
    end
end

function DemoEffects_OnClose()
    print("DemoEffects_OnClose")
    Global:UIHide(Global:GetUIInterface("DemoEffects"))
end
