-- The stages: the main screen asks the server for the copies' state (the
-- copy info); its reply shows each copy as cleared, open or locked. A copy
-- button asks the server to start that copy; the start reply sets the
-- battle up from the copy's plans and enters the combat state, where the
-- battle window takes over. Back returns to the main screen.

DemoStages = DemoStages or {}

local COPY_START, COPY_INFO = 0, 4
local COPIES = 2

function DemoStages_Init()
    local w = Global:GetUIInterface("DemoStages")
    for i = 1, COPIES do
        w:GetUINodeByName("Copy" .. i):SetEvent("Activate", "DemoClick() DemoStages_OnCopy(" .. i .. ")")
    end
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoStages_OnBack()")
    Global:UICommandRegister(w, "GED_COPY_REFRESH")
end

function DemoStages_OnShow() print("DemoStages_OnShow") end

function DemoStages_OnClose() Global:UIHide(Global:GetUIInterface("DemoStages")) end

-- The main screen's Stages button: the window shows once the info came.
function DemoStages_Ask()
    DemoStages.asked = true
    Global:SendMsgCopyOperate(COPY_INFO, 0, 0)
end

function DemoStages_OnEvent(name)
    if name ~= "GED_COPY_REFRESH" or Global:GetEventParam(0) ~= "4" or not DemoStages.asked then return end
    DemoStages.asked = false
    local w = Global:GetUIInterface("DemoStages")
    local states = {}
    for i = 1, COPIES do
        local state = Global:IsCopyPassed(i) and "DEMO_COPY_CLEARED" or
                          (Global:IsCopyOpen(i) and "DEMO_COPY_OPEN" or "DEMO_COPY_LOCKED")
        w:GetUINodeByName("Copy" .. i .. "State"):SetText(DemoText(state), true)
        w:GetUINodeByName("Copy" .. i):SetEnable(state ~= "DEMO_COPY_LOCKED")
        states[#states + 1] = i .. " " .. DemoText(state)
    end
    print("DemoStages: " .. table.concat(states, ", "))
    DemoHome_OnClose()
    Global:UIShow(w)
end

function DemoStages_OnCopy(copy)
    print("DemoStages: start copy " .. copy)
    DemoCombat_ExpectCopy(copy)
    Global:SendMsgCopyOperate(COPY_START, copy, 0)
end

function DemoStages_OnBack()
    DemoStages_OnClose()
    DemoHome_Show()
end
