-- The stages: each copy button starts that copy's local battle; Back
-- returns to the main screen.

function DemoStages_Init()
    local w = Global:GetUIInterface("DemoStages")
    w:GetUINodeByName("Copy1"):SetEvent("Activate", "DemoClick() DemoStages_OnCopy(1)")
    w:GetUINodeByName("Copy2"):SetEvent("Activate", "DemoClick() DemoStages_OnCopy(2)")
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoStages_OnBack()")
end

function DemoStages_OnShow() print("DemoStages_OnShow") end

function DemoStages_OnClose() Global:UIHide(Global:GetUIInterface("DemoStages")) end

function DemoStages_OnCopy(copy)
    DemoStages_OnClose()
    DemoCombat_Start(copy)
end

function DemoStages_OnBack()
    DemoStages_OnClose()
    DemoHome_Show()
end
