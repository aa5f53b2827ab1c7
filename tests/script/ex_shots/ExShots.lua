-- Shown at start-up: a skeleton sprite made by the script dances on the
-- right in a loop, and the logo moves through four points on a
-- Catmull-Rom curve over two seconds.

function ExShots_Init() Global:UIShow(Global:GetUIInterface("ExShots")) end

function ExShots_OnShow()
    local w = Global:GetUIInterface("ExShots")
    local dancer = CSkeletonSprite:create("DemoDancer.sdp", false, true)
    dancer:setPosition(900, 200)
    w:addChild(dancer, 5)
    local path = CatmullRomMove:create(2, 100, 300, 300, 480, 500, 200, 700, 420)
    w:GetUINodeByName("Dot"):startAction(path)
    print("ExShots_OnShow: dancer " .. tolua.type(dancer) .. ", path " .. tolua.type(path))
end
