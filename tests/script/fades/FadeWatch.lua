-- Shown at start-up; each picture slides in its own way over one second. A
-- tap in the bottom strip prints where it landed and slides them all out.
function FadeWatch_Init()
    local w = Global:GetUIInterface("FadeWatch")
    Global:UICommandRegister(w, "GED_APPLICATION_INITED")
    w:GetUINodeByName("Tap"):SetEvent("TouchEnd", "FadeWatch_OnTap()")
end

local function each(fn)
    local w = Global:GetUIInterface("FadeWatch")
    for i = 0, 4 do
        print("FadeWatch: " .. fn .. " " .. i .. " " .. tostring(Global[fn](Global, w:GetUINodeByName("W" .. i), i, 1.0)))
    end
end

function FadeWatch_OnEvent(name)
    if name == "GED_APPLICATION_INITED" then Global:UIShow(Global:GetUIInterface("FadeWatch")) end
end

function FadeWatch_OnShow() each("UINodeFadeIn") end

function FadeWatch_OnTap()
    local x, y = Global:GetUIInterface("FadeWatch"):GetUINodeByName("Tap"):GetTouchPos()
    print("FadeWatch: touch at " .. x .. ", " .. y)
    each("UINodeFadeOut")
end

function FadeWatch_OnClose() end
