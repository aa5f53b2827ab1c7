-- The result window: the battle's outcome (and a copy's award); OK goes
-- back to the run state, which shows the main screen again.

function DemoResult_Init()
    Global:GetUIInterface("DemoResult"):GetUINodeByName("Ok"):SetEvent("Activate", "DemoClick() DemoResult_OnOk()")
end

-- A copy's result also shows the award of the server's stop reply.
function DemoResult_Show(result, award)
    local w = Global:GetUIInterface("DemoResult")
    w:GetUINodeByName("Outcome"):SetText(result == 1 and "Victory / 胜利" or "Defeat / 失败", true)
    local hp = Combat:GetCmdHP(1 - Combat:GetHostCamp())
    w:GetUINodeByName("Tally"):SetText("The other commander's HP " .. hp, true)
    local line = ""
    if award then
        local b1, b2, b3, b4, items = Global:GetCopyAward("base")
        line = DemoText("DEMO_COPY_AWARD") .. "  " .. b1 .. " / " .. b2 .. " / " .. b3 .. " / " .. b4 .. "  items " .. items
        print("DemoResult: " .. line)
    end
    w:GetUINodeByName("Award"):SetText(line, true)
    Global:UIShow(w)
end

function DemoResult_OnShow() print("DemoResult_OnShow") end

function DemoResult_OnClose() Global:UIHide(Global:GetUIInterface("DemoResult")) end

function DemoResult_OnOk()
    DemoResult_OnClose()
    GameState:StateChangeToRun()
end
