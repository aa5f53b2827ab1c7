-- The window that hears the start-up and the script's own events.

function SecretsWatch_Init()
    local w = Global:GetUIInterface("SecretsWatch")
    Global:NewCommandRegister("SECRETS_STEP")
    Global:NewCommandRegister("SECRETS_SEEN")
    for _, event in ipairs({"GED_APPLICATION_INITED", "SECRETS_STEP", "SECRETS_SEEN"}) do
        Global:UICommandRegister(w, event)
    end
end

function SecretsWatch_OnEvent(name, ...)
    if Secrets_OnEvent then Secrets_OnEvent(name, ...) end
end
