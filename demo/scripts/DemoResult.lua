-- The result window: the battle's outcome; OK goes back to the run state,
-- which shows the main screen again.

function DemoResult_Init()
    Global:GetUIInterface("DemoResult"):GetUINodeByName("Ok"):SetEvent("Activate", "DemoClick() DemoResult_OnOk()")
end

function DemoResult_Show(result)
    local w = Global:GetUIInterface("DemoResult")
    w:GetUINodeByName("Outcome"):SetText(result == 1 and "Victory / 胜利" or "Defeat / 失败", true)
    local hp = Combat:GetCmdHP(1 - Combat:GetHostCamp())
    w:GetUINodeByName("Tally"):SetText("The other commander's HP " .. hp, true)
    Global:UIShow(w)
end

function DemoResult_OnShow() print("DemoResult_OnShow") end

function DemoResult_OnClose() Global:UIHide(Global:GetUIInterface("DemoResult")) end

function DemoResult_OnOk()
    DemoResult_OnClose()
    GameState:StateChangeToRun()
end
