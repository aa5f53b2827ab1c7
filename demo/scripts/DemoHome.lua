-- The main screen: the player's name, level (attribute 0) and gold
-- (attribute 1) as the login's burst filled them; the notice of table "str"
-- passing through the marquee (the window lets its resources go when it is
-- hidden, so the notice starts anew at each show); the stages, a server
-- battle (the ladder enqueue, waiting in DemoMatch; the server pairs and
-- begins it), mail, friends and the shop (each shown once its reply came),
-- and quit.

-- Every button of the game plays the click before its action.
function DemoClick() Global:PlayEffectWithKey("click") end

-- A text of the dictionary in the player's language; the key itself when
-- the dictionary lacks it.
function DemoText(key)
    local text = Global:GetStrByDic(key)
    return (text ~= nil and text ~= "") and text or key
end

-- The mail, friend and goods lists: each row is a "Row" button whose tap
-- runs the handler with the row's index (from 0), which selects the row.
function DemoRows_Arm(list, handler)
    for i = 0, list:GetListItemTotalNum() - 1 do
        list:GetListItem(i):GetUINodeByName("Row"):SetEvent("Activate", "DemoClick() " .. handler .. "(" .. i .. ")")
    end
end

-- The selected row shows another back than the others. An index past the
-- list's end (or none) selects the first row. Returns the index (nil for an
-- empty list).
function DemoRows_Select(list, index)
    local count = list:GetListItemTotalNum()
    if count == 0 then return nil end
    if not index or index >= count then index = 0 end
    for i = 0, count - 1 do
        list:GetListItem(i):GetUINodeByName("Row"):SetNormalImage(i == index and "row_selected.png" or "input_box.png")
    end
    return index
end

function DemoHome_Init()
    local w = Global:GetUIInterface("DemoHome")
    w:GetUINodeByName("Stages"):SetEvent("Activate", "DemoClick() DemoHome_OnStages()")
    w:GetUINodeByName("Battle"):SetEvent("Activate", "DemoClick() DemoHome_OnBattle()")
    w:GetUINodeByName("Quit"):SetEvent("Activate", "DemoClick() DemoHome_OnQuit()")
    w:GetUINodeByName("Mail"):SetEvent("Activate", "DemoClick() DemoMail_Ask()")
    w:GetUINodeByName("Friends"):SetEvent("Activate", "DemoClick() DemoFriends_Ask()")
    w:GetUINodeByName("Shop"):SetEvent("Activate", "DemoClick() DemoShop_Ask()")
    -- Globals survive a patch restart: the event is registered once.
    if not DemoHome_noticeRegistered then
        Global:NewCommandRegister("DEMO_NOTICE")
        Global:NewCommandRegister("DEMO_NOTICE_SHOWN")
        DemoHome_noticeRegistered = true
    end
    local notice = w:GetUINodeByName("Notice")
    notice:SetNoteInterval(1.0)
    notice:SetEvent("OnLeft", "DemoHome_OnNoticeGone()")
    for _, name in ipairs({ "GED_ENQUEUE_FAIL", "DEMO_NOTICE" }) do
        Global:UICommandRegister(w, name)
    end
end

function DemoHome_OnEvent(name)
    if name == "DEMO_NOTICE" then
        -- Only while the main screen is still up: the notice is then at rest.
        if Global:IsUIShow(Global:GetUIInterface("DemoHome")) then
            print("DemoHome: notice " .. DemoHome_NoticeText())
            Global:PushEvent("DEMO_NOTICE_SHOWN")
        end
        return
    end
    Global:GetUIInterface("DemoHome"):GetUINodeByName("Status"):SetText("No battle now", true)
    print("DemoHome: " .. name)
end

-- A server battle: the match-waiting window sends the enqueue.
function DemoHome_OnBattle()
    DemoCombat_ExpectServerBattle()
    DemoMatch_Enqueue()
end

function DemoHome_Show()
    local w = Global:GetUIInterface("DemoHome")
    local name, level, gold = Global:GetPlayerName(), Global:GetPlayerData(0), Global:GetPlayerData(1)
    w:GetUINodeByName("Name"):SetText(name, true)
    w:GetUINodeByName("Level"):SetText("Level " .. level, true)
    w:GetUINodeByName("Gold"):SetText("Gold " .. gold, true)
    w:GetUINodeByName("Status"):SetText("", true)
    print("DemoHome: " .. name .. ", level " .. level .. ", gold " .. gold)
    Global:UIShow(w)
    DemoHome_OnNoticeGone()
    -- Two seconds after it flashed in, the notice still rests in the strip.
    Global:AddDelayGroupCommand("DemoNotice", 2.0, "DEMO_NOTICE")
end

-- The notice with its colour markup, in the current language.
function DemoHome_NoticeText() return Global:GetStrByDic("DEMO_NOTICE") or "" end

-- Feeds the marquee the notice again once it has passed.
function DemoHome_OnNoticeGone()
    local notice = Global:GetUIInterface("DemoHome"):GetUINodeByName("Notice")
    notice:AddNewNote(DemoHome_NoticeText(), true)
end

function DemoHome_OnShow() print("DemoHome_OnShow") end

function DemoHome_OnClose() Global:UIHide(Global:GetUIInterface("DemoHome")) end

function DemoHome_OnStages() DemoStages_Ask() end

function DemoHome_OnQuit()
    print("DemoHome: quit")
    Global:GameQuit()
end
