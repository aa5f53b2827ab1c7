-- The notes page of group 3: a chat log of 40 lines with coloured markup in
-- English and Chinese, which reports each pull past its ends once per drag
-- and the end of each drag, and a marquee that passes two announcements and
-- then asks for more. Notes are markup only: shown, never run.

local chatLines = {
    "#cC02020Server#E: welcome to the arena!",
    "#c2060C0Ann#E: anyone up for a duel?",
    "#c208040Bo#E: #cC02020red#E cards are strong today",
    "#cC02020系统#E：欢迎来到竞技场",
    "#c2060C0小明#E：谁来决斗？",
}

function DemoNotes_Init()
    local w = Global:GetUIInterface("DemoNotes")
    local chat = w:GetUINodeByName("Chat")
    chat:SetOverDragEnable(1)
    chat:SetEvent("DownDragIndicating", "DemoNotes_OnPull(\"down\")")
    chat:SetEvent("DownDragFresh", "DemoNotes_OnPull(\"down fresh\")")
    chat:SetEvent("UpDragIndicating", "DemoNotes_OnPull(\"up\")")
    chat:SetEvent("UpDragFresh", "DemoNotes_OnPull(\"up fresh\")")
    chat:SetEvent("EndDrag", "DemoNotes_OnEndDrag()")
    local marquee = w:GetUINodeByName("Marquee")
    marquee:SetNoteInterval(0.5)
    marquee:SetEvent("OnRight", "DemoNotes_OnMarqueeRight()")
    marquee:SetEvent("OnLeft", "DemoNotes_OnMarqueeLeft()")
end

function DemoNotes_OnShow()
    local w = Global:GetUIInterface("DemoNotes")
    local chat = w:GetUINodeByName("Chat")
    if not DemoNotes_fed then
        DemoNotes_fed = true
        for i = 1, 40 do
            local line = chatLines[(i - 1) % #chatLines + 1]
            chat:AddNewNote(string.format("%02d %s", i, line), true)
        end
    end
    local marquee = w:GetUINodeByName("Marquee")
    marquee:AddNewNote("#cFFD040Notice#E: the arena opens at noon", true)
    -- Waits for the first to pass, then follows it.
    marquee:AddNewNote("#c40E0FF公告#E：周末双倍奖励 double rewards this weekend", true)
end

function DemoNotes_OnClose() Global:UIHide(Global:GetUIInterface("DemoNotes")) end

function DemoNotes_OnPull(where) print("DemoNotes_OnPull " .. where) end

function DemoNotes_OnEndDrag() print("DemoNotes_OnEndDrag") end

function DemoNotes_OnMarqueeRight() print("DemoNotes_OnMarqueeRight") end

function DemoNotes_OnMarqueeLeft()
    local ready = Global:GetUIInterface("DemoNotes"):GetUINodeByName("Marquee"):IsAbleToAddNewNote()
    print("DemoNotes_OnMarqueeLeft " .. tostring(ready))
end
