-- The window that hears the start-up, step and reply events for the logic
-- script; it is never shown.

function HostFeaturesWatch_Init()
    local w = Global:GetUIInterface("HostFeaturesWatch")
    Global:NewCommandRegister("HF_STEP")
    for _, event in ipairs({"GED_APPLICATION_INITED", "HF_STEP", "GED_DELETE_MAIL_SUCESS"}) do
        Global:UICommandRegister(w, event)
    end
end

function HostFeaturesWatch_OnEvent(name)
    if HostFeatures_OnEvent then HostFeatures_OnEvent(name) end
end
