-- The connect indicator: the network raises GED_CONNECT_SHOW when a reply
-- has been awaited for a moment; the window shows until the wait ends, with
-- the reply (GED_CONNECT_SUCCEED) or without it (GED_CONNECT_CLOSE, or a
-- prompt such as the time-out's).

local ENDS = { GED_CONNECT_SUCCEED = true, GED_CONNECT_CLOSE = true, GED_SHOW_PROMPT = true }

function DemoConnect_Init()
    local w = Global:GetUIInterface("DemoConnect")
    for _, name in ipairs({ "GED_CONNECT_SHOW", "GED_CONNECT_SUCCEED", "GED_CONNECT_CLOSE", "GED_SHOW_PROMPT" }) do
        Global:UICommandRegister(w, name)
    end
end

function DemoConnect_OnEvent(name)
    local w = Global:GetUIInterface("DemoConnect")
    if name == "GED_CONNECT_SHOW" then
        if not Global:IsUIShow(w) then
            print("DemoConnect: waiting for the server")
            Global:UIShow(w)
        end
    elseif ENDS[name] and Global:IsUIShow(w) then
        DemoConnect_OnClose()
    end
end

function DemoConnect_OnShow() print("DemoConnect_OnShow") end

function DemoConnect_OnClose() Global:UIHide(Global:GetUIInterface("DemoConnect")) end
