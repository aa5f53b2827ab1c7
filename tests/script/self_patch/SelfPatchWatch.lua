-- The window that hears the start-up and downloader events for the logic
-- script; it is never shown.

function SelfPatchWatch_Init()
    local w = Global:GetUIInterface("SelfPatchWatch")
    for _, event in ipairs({"GED_APPLICATION_INITED", "GED_NEED_DOWNLOAD_RES", "GED_DOWNLOADER_STATE_CHANGED"}) do
        Global:UICommandRegister(w, event)
    end
end

function SelfPatchWatch_OnEvent(name)
    if SelfPatch_OnEvent then SelfPatch_OnEvent(name) end
end
