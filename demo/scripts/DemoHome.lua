-- The main screen: the player's name, level (attribute 0) and gold
-- (attribute 1) as the login's burst filled them; the stages, and quit.

function DemoHome_Init()
    local w = Global:GetUIInterface("DemoHome")
    w:GetUINodeByName("Stages"):SetEvent("Activate", "DemoHome_OnStages()")
    w:GetUINodeByName("Quit"):SetEvent("Activate", "DemoHome_OnQuit()")
end

function DemoHome_Show()
    local w = Global:GetUIInterface("DemoHome")
    local name, level, gold = Global:GetPlayerName(), Global:GetPlayerData(0), Global:GetPlayerData(1)
    w:GetUINodeByName("Name"):SetText(name, true)
    w:GetUINodeByName("Level"):SetText("Level " .. level, true)
    w:GetUINodeByName("Gold"):SetText("Gold " .. gold, true)
    print("DemoHome: " .. name .. ", level " .. level .. ", gold " .. gold)
    Global:UIShow(w)
end

function DemoHome_OnShow() print("DemoHome_OnShow") end

function DemoHome_OnClose() Global:UIHide(Global:GetUIInterface("DemoHome")) end

function DemoHome_OnStages()
    DemoHome_OnClose()
    Global:UIShow(Global:GetUIInterface("DemoStages"))
end

function DemoHome_OnQuit()
    print("DemoHome: quit")
    Global:GameQuit()
end
