-- The data-table functions over the generated tables (FixtureTypes): the
-- expected results are computed from each function's result notation and
-- the cells' formula (integer row*1000+col, float row+col/100, text
-- "r<row>c<col>"); rows are found by their id, row*1000.
local G = "ToLua Error 'CGlobalScriptFunction::"

-- The results of a call, every one shown: numbers with four decimals when
-- they have a fraction, nil as "nil".
local function show(...)
    local out = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        if type(v) == "number" and v ~= math.floor(v) then v = string.format("%.4f", v) end
        out[#out + 1] = tostring(v)
    end
    return table.concat(out, " ")
end

local function cell(kind, row, col)
    if kind == "N" or kind == "I" then return row * 1000 + col end
    if kind == "F" then return row + col / 100 end
    return "r" .. row .. "c" .. col
end

-- The expected results of a notation ("N4 T27 F7", "L11") on generated row r.
local function expect(notation, r)
    local out = {}
    for kind, col in notation:gmatch("(%a)(%d+)") do
        col = tonumber(col)
        -- A generated text is one list item (or piece) that holds no number.
        if kind == "L" then
            out[#out + 1], out[#out + 2] = 1, 0
        elseif kind == "C" then
            out[#out + 1] = 1
        else
            out[#out + 1] = cell(kind, r, col)
        end
    end
    return show(unpack(out))
end

-- Every column of generated row r of a table, by its column type.
local function whole(name, r)
    local types, out = FixtureTypes[name], {}
    for col = 0, #types - 1 do
        local t = types:sub(col + 1, col + 1)
        out[#out + 1] = cell(t == "I" and "N" or (t == "F" and "F" or "T"), r, col)
    end
    return show(unpack(out))
end

local cases = {
    -- Whole rows.
    {name = "by type, a card row", expect = whole("card", 2),
     run = function() return show(Global:GetTableDataByType(11, 2000)) end},
    {name = "by type, a 60-column row", expect = whole("combatSceneShow", 1),
     run = function() return show(Global:GetTableDataByType(53, 1000)) end},
    {name = "by name, a 60-column row", expect = whole("combatSceneShow", 2),
     run = function() return show(Global:GetTableDataByName("combatSceneShow", 2000.9)) end},
    {name = "by line, a 60-column row", expect = whole("combatSceneShow", 2),
     run = function() return show(Global:GetTableDataByLineIndex("combatSceneShow", 1)) end},
    {name = "by type, no such table", box = "can't find LoadTable typeID=999", expect = "",
     run = function() return show(Global:GetTableDataByType(999, 1000)) end},
    {name = "by type, no such row", box = "can't find TabEleData id=7", expect = "",
     run = function() return show(Global:GetTableDataByType(11, 7)) end},
    {name = "by name, no such table", box = "can't find LoadTable name=nosuch%s%d", expect = "",
     run = function() return show(Global:GetTableDataByName("nosuch%s%d", 1000)) end},
    {name = "by name, a long name is cut", box = "can't find LoadTable name=" .. string.rep("x", 101), expect = "",
     run = function() return show(Global:GetTableDataByName(string.rep("x", 300), 1000)) end},
    {name = "by line, the line at the row count", box = "can't find TabEleData id=" .. FixtureRows.card, expect = "",
     run = function() return show(Global:GetTableDataByLineIndex("card", FixtureRows.card)) end},
    {name = "by line, negative", box = "can't find TabEleData id=-1", expect = "",
     run = function() return show(Global:GetTableDataByLineIndex("card", -1)) end},
    {name = "row id must be a number", error = G .. "GetTableDataByType' Param 3 is not Number.",
     run = function() Global:GetTableDataByType(11, "x") end},
    -- Counts.
    {name = "line count by name", expect = FixtureRows.tips,
     run = function() return Global:GetTableLineNumByName("tips") end},
    {name = "line count, no such table", box = "can't find LoadTable name=nosuch", expect = "",
     run = function() return show(Global:GetTableLineNumByName("nosuch")) end},
    {name = "count by key", expect = FixtureRows.pvp_reward,
     run = function() return Global:GetCardInfoTableNum("TABLE_PVP_SHOP") end},
    {name = "count by key, case matters", expect = "",
     run = function() return show(Global:GetCardInfoTableNum("table_pvp_shop")) end},
    {name = "count by key, tips", expect = FixtureRows.tips,
     run = function() return Global:GetCardInfoTableNum("TABLE_TIPS") end},
    {name = "month prize count", expect = FixtureRows.rankawardmonth,
     run = function() return Global:GetTableData_GetMonthPrizeCount() end},
    {name = "week prize count", expect = FixtureRows.rankawardweek,
     run = function() return Global:GetTableData_GetWeekPrizeCount() end},
    {name = "draft count", expect = FixtureRows.draftbull,
     run = function() return Global:GetTableData_GetDraftbullCount() end},
    -- AnalysisTable over the loaded card table keeps the loaded one.
    {name = "AnalysisTable cannot replace a loaded table", expect = whole("card", 1),
     run = function()
         local text = "INT\tSTRING\n1000\tother\n"
         Global:AnalysisTable("card", text, #text)
         return show(Global:GetTableDataByType(11, 1000))
     end},
    -- The restart reads every known table name again, the one added in the
    -- round before too, whose file there is none of.
    {name = "AnalysisTable adds a new name once", expect = "2 1 x",
     box = Harness.round > 1 and "Get data from file(scripttable" .. (Harness.round - 1) .. ".tab) failed!" or nil,
     run = function()
         local name = "scripttable" .. Harness.round
         local a, b = "INT\tSTRING\n1\tx\n2\ty\n", "INT\tSTRING\n1\tz\n"
         Global:AnalysisTable(name, a, #a)
         Global:AnalysisTable(name, b, #b)
         return show(Global:GetTableLineNumByName(name), Global:GetTableDataByLineIndex(name, 0))
     end},
}

-- Functions of one row: {function, table, id column list per section}.
local rows = {
    {"GetTableData_Itemhero", nil, "N1 N2 N3"},
    {"GetTableData_ItemSkill", nil, "T1 N2 N3 N4 T5 T6 N9 N10 N11 N12 T7 T8 T17 N14 N15 N16"},
    {"GetTableData_CardRace", nil, "T1"},
    {"GetTableData_Buff", nil, "N11"},
    {"GetTableData_SelectLogic", nil, "N1 N3 N4 N5 N6"},
    {"GetTableData_CardDeployAI", nil, "N1 N2 N3"},
    {"GetTableData_Skill", nil, "T1 N20 N21 T32"},
    {"GetTableData_CardInfo", "base", "N4 T27 T28 T30 T31 N5 N6 N7 N8 N9 N10 T1 T2 T32 T33 T34"},
    {"GetTableData_CardInfo", "cost", "N8"},
    {"GetTableData_CardInfo", "type", "N3"},
    {"GetTableData_CardInfo", "skill", ""},
    {"GetTableData_CardInfo", "doc", "T32 T33 T34"},
    {"GetTableData_CardInfo", "pos", "L11"},
    {"GetTableData_CardInfo", "tip", "T35"},
    {"GetTableData_CardInfo", "frame2", "T29"},
    {"GetTableData_CardInfo", "data", "N4 N5 N6 N8 N9 N10 N24"},
    {"GetTableData_CardInfo", "ai", "L26"},
    {"GetTableData_CardInfo", "dialogue", "T36"},
    {"GetTableData_SkillShow", "begin", "T1 N2 N3 T4 N5 N6 F7 T8 T9 N12"},
    {"GetTableData_SkillShow", "fly", "T11 T13 F14 F15"},
    {"GetTableData_SkillShow", "hit", "T16 N17 N18 T19 N20 N21 T22 F23 T32 F33 T34 N35 N36 F37"},
    {"GetTableData_SkillShow", "hit_self", "T24 N25 N26 T27 N28 N29 T30 F31"},
    {"GetTableData_SkillShow", "multi", "F38 N39"},
    {"GetTableData_BuffShow", "enter", "T1 T2 N3 N4 T5"},
    {"GetTableData_BuffShow", "impact", "T6 T7 N8 N9 T10"},
    {"GetTableData_BuffShow", "hit", "T11 T12 N13 N14 T15 F16"},
    {"GetTableData_BuffShow", "duration", "T17 T18 N19 N20"},
    {"GetTableData_BuffShow", "exit", "T21 T22 N23 N24 T25"},
    {"GetTableData_CardBubbling", "enter", "T1 T2 T3"},
    {"GetTableData_CardBubbling", "backenter", "T4"},
    {"GetTableData_CardBubbling", "skill", "T5 N6 T7 N8 T9 N10"},
    {"GetTableData_CardBubbling", "buff", "T12 N13 T14 N15 T16 N17"},
    {"GetTableData_CardBubbling", "dead", "T11"},
    {"GetTableData_CardBubbling", "revive", "T18"},
    {"GetTableData_CardVoice", "enter", "T1 T2 T3 T4 T5 T6"},
    {"GetTableData_CardVoice", "backenter", "T7 T8"},
    {"GetTableData_CardVoice", "skill", "T9 T10 N11"},
    {"GetTableData_CardVoice", "dead", "T12 T13"},
    {"GetTableData_CardVoice", "revive", "T14 T15"},
    {"GetTableData_CardAction", "base", "T1 F2"},
    {"GetTableData_CombatSceneShow", "base", "T2 T3 T4 T5 T6 T7 T8 F9 F10 T14"},
    {"GetTableData_CombatSceneShow", "dialog", "T15 T16 T17 T18 T19 T20 T21 T22 T23 T24 T25 T26 T27 T28 T29"},
    {"GetTableData_CombatSceneShow", "voice", "T30 T31 T32 T33 T34 T35 T36 T37 T38 T39 T40 T41 T42 T43 T44"},
    {"GetTableData_CombatSceneShow", "effect", "T11 T12 T13"},
    {"GetTableData_DeckIntro", "base", "T1 T2 T3 C4 C5"},
    {"GetStageInfor", nil, "N1 T2 T32 T33"},
    {"GetTableData_CopyBase", nil, "N1 T2 N3 T4 T5 T6 N7 T27 T18"},
    {"GetTableData_CopyEnemy", nil, "N8 N9 N10 N11 N25"},
    {"GetTableData_CopyDesc", nil, "T28 T16 T18 T27 T29"},
    {"GetTableData_CopyJoin", nil, "N13 N15 N19 N21 N22 N23 N24"},
    {"GetTableData_CopyAwardBase", nil, "N1 N2 N3 N4"},
    {"GetTableData_CopyAwardItem", nil, "N5 N6 N7 N8 N9 T10"},
    {"GetTableData_ResetCopy", nil, "N1 N2"},
    {"GetTableData_Level", nil, "N0 N1 N2 N3 N4 N5 N6 N7 N8 N9 N10 N11"},
    {"GetTableData_LevelGetSkill", nil, "N11"},
    {"GetTalkInfo", nil, "N0 T1 N2 T3 T4 F5 T6"},
    {"GetTableData_Copy", "copyplan", "N25 N26"},
    {"GetTableData_Copy", "vsInfo", "T34 T35"},
    {"GetTableData_Copy", "deckCard", "T37 T38"},
    {"GetTableData_CopyPlan", "aideploy", "L17"},
    {"GetTableData_CopyPlan", "keycard", "N22"},
    {"GetTableData_CopyPlan", "skill", "N14 N15 N16"},
    {"GetTableData_SignIn", nil, "N2 N3 N4 N5 N6 N7 N8 N9"},
    {"GetTableData_NewPlayerSignIn", nil, "N1 N2 N3 N4 N5 N6 N7 N8"},
    {"GetTableData_Physical", nil, "N2"},
    {"GetTableData_Vip", nil, "N2 N3 N4 N5 N6 N7"},
    {"GetTableData_TaskReward", nil, "N2 N3 N12 N14 N15 N16 N17 N18 N19 N20 N21 N22 N23"},
    {"GetTableData_GetGoldHand", nil, "N1 N2"},
    {"GetTableData_GetRankTitle", nil, "N2 N3 T1 T4"},
    {"GetTableData_GetWeekPrize", nil, "N2 N3 N4 N5 N6 N7 T8 T9"},
    {"GetTableData_GetArenaAward", nil, "N2 N3 N4 N12 N13 N5 N6 N7 N8 N9 N10 N11"},
    {"GetTableData_Championaward", nil, "N7 N2 N3 N11 N12"},
    {"GetTableData_PvpRobot", nil, "T18 T19 T20 T22"},
    {"GetTableData_GetMonthPrize", "base", "N1 N2 T5 T6 C3 C4"},
    {"GetTableData_SgmatchReward", "base", "N1 T2 N3 N4 C5 C6"},
    {"GetTableData_GetPvpGroup", "base", "N1 N2 N3 N4 N5 N6 N7 C8"},
    {"GetTableData_Product", "base", "T1 T2 T3 T4 N6 N7 N8 N9 N10 N11 N14 N15 N16"},
    {"GetTableData_Product", "money", "F17 F18"},
    {"GetTableData_Product", "skill", "N5"},
    {"GetTableData_PvpShop", "base", "N2 T6 N5"},
    {"GetTableData_FriendHead", nil, "T1 T2 T3 T4"},
    {"GetTableData_Tips", nil, "T1"},
    {"GetTableData_GetRandName", nil, "T1 T2"},
    {"GetTableData_RandomName", nil, "T2"},
    {"GetTableData_GetItemDialogue", nil, "T1 N2 T4 T5 T6"},
    {"GetTableData_GetItemStage", nil, "T1 T2 T4 N5 T6 T7 T8 T9 N11"},
    {"GetTableData_GetItemCardBack", nil, "T1 N2 T4 T5"},
    {"GetTableData_GetItemBase", nil, "T1 T2 T4 T5 T6 T7 T8 T9"},
    {"GetTableData_GetItemGiftBox", nil, "T1 T3 T20 T21 N17 N18 T4 N19 N2"},
    {"GetTableData_GetItemSkillShow", nil, "T1 T2 N4 N5 T6 T7"},
    {"GetTableData_ItemTicket", nil, "T1 T2 N3 N4 T5"},
}

for _, r in ipairs(rows) do
    local fn, section, notation = r[1], r[2], r[3]
    local want = expect(notation, 2)
    cases[#cases + 1] = {name = fn .. " " .. tostring(section), expect = want,
                         run = function() return show(Global[fn](Global, 2000, section)) end}
    cases[#cases + 1] = {name = fn .. " " .. tostring(section) .. " missing row", expect = "",
                         run = function() return show(Global[fn](Global, 2001, section)) end}
    if section then
        cases[#cases + 1] = {name = fn .. " unknown section", expect = "",
                             run = function() return show(Global[fn](Global, 2000, section:upper() .. "x")) end}
        cases[#cases + 1] = {name = fn .. " nil section", expect = "",
                             run = function() return show(Global[fn](Global, 2000, nil)) end}
    end
end

local more = {
    -- Lists: items between "|", an empty item between two, none after the last.
    {name = "pos 1|4|", expect = "2 1 4", run = function() return show(Global:GetTableData_CardInfo(91000, "pos")) end},
    {name = "pos empty", expect = "0", run = function() return show(Global:GetTableData_CardInfo(92000, "pos")) end},
    {name = "ai empty", expect = "0", run = function() return show(Global:GetTableData_CardInfo(91000, "ai")) end},
    {name = "pos 3;5|7 reads the decimal start", expect = "2 3 7",
     run = function() return show(Global:GetTableData_CardInfo(93000, "pos")) end},
    {name = "ai |2|| keeps empty items", expect = "3 0 2 0",
     run = function() return show(Global:GetTableData_CardInfo(93000, "ai")) end},
    {name = "skill with con", expect = "0", run = function() return show(Global:GetTableData_Skill(1000, "con")) end},
    {name = "skill with fly", expect = "", run = function() return show(Global:GetTableData_Skill(1000, "fly")) end},
    {name = "skill id truncated", expect = expect("T1 N20 N21 T32", 1),
     run = function() return show(Global:GetTableData_Skill(1000.7)) end},
    {name = "action k 0", expect = "r1c3", run = function() return show(Global:GetTableData_CardAction(1000, "action", 0)) end},
    {name = "action k absent", expect = "r1c3", run = function() return show(Global:GetTableData_CardAction(1000, "action")) end},
    {name = "action k 8", expect = "r1c11", run = function() return show(Global:GetTableData_CardAction(1000, "action", 8.9)) end},
    {name = "action k 9", expect = "", run = function() return show(Global:GetTableData_CardAction(1000, "action", 9)) end},
    {name = "action k -1", expect = "", run = function() return show(Global:GetTableData_CardAction(1000, "action", -1)) end},
    {name = "deck base with lists", expect = "r91c1 r91c2 r91c3 3 0",
     run = function() return show(Global:GetTableData_DeckIntro(91000, "base")) end},
    {name = "UpTime empty", expect = "0", run = function() return show(Global:GetTableData_DeckIntro(91000, "UpTime")) end},
    {name = "DownTime two", expect = "5 9", run = function() return show(Global:GetTableData_DeckIntro(91000, "DownTime")) end},
    {name = "Card 2", expect = "33", run = function() return show(Global:GetTableData_DeckIntro(91000, "Card", 2)) end},
    {name = "Card 3 outside", expect = "", run = function() return show(Global:GetTableData_DeckIntro(91000, "Card", 3)) end},
    {name = "Skill of an empty list", expect = "", run = function() return show(Global:GetTableData_DeckIntro(91000, "Skill", 0)) end},
    {name = "Card needs its index", error = G .. "GetTableData_DeckIntro' Param 4 is not Number.",
     run = function() Global:GetTableData_DeckIntro(91000, "Card") end},
    {name = "section must be text", error = G .. "GetTableData_CardInfo' Param 3 is not String.",
     run = function() Global:GetTableData_CardInfo(1000, {}) end},
    -- Dungeons and dialogues.
    {name = "CopyPlace", expect = "2030 2031", run = function() return show(Global:GetTableData_CopyPlace(2000)) end},
    {name = "CopyPlace missing row", expect = "0 0", run = function() return show(Global:GetTableData_CopyPlace(5)) end},
    {name = "PassAllRewardId empty", expect = "0",
     run = function() return show(Global:GetTableData_Copy(91000, "PassAllRewardId")) end},
    {name = "PassAllRewardId two", expect = "4 5",
     run = function() return show(Global:GetTableData_Copy(92000, "PassAllRewardId")) end},
    {name = "CopyTalk first match in file order", expect = expect("N0 N1 T2 N3 N4 T5", 2),
     run = function() return show(Global:GetTableData_CopyTalk(2001, 2003)) end},
    {name = "CopyTalk no match", expect = "", run = function() return show(Global:GetTableData_CopyTalk(2001, 1003)) end},
    -- Rewards and shops.
    {name = "draft turn -3", expect = "r1c1", run = function() return show(Global:GetTableData_GetDraftbullOnTurn(1000, -3)) end},
    {name = "draft turn 1", expect = "r1c2", run = function() return show(Global:GetTableData_GetDraftbullOnTurn(1000, 1)) end},
    {name = "draft turn 7", expect = "r1c3", run = function() return show(Global:GetTableData_GetDraftbullOnTurn(1000, 7)) end},
    {name = "sgmatch by line", expect = expect("N0 T1 T2 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12 T13", 3),
     run = function() return show(Global:GetTableData_Sgmatch(2)) end},
    {name = "sgmatch line outside", expect = "", run = function() return show(Global:GetTableData_Sgmatch(3)) end},
    {name = "charge base", expect = expect("N1 N2 N3 T4 T5 N6 N7 F8", 2),
     run = function() return show(Global:GetTableData_Charge("base", 2000)) end},
    {name = "charge other section", expect = expect("N9 N10 N11 N12 T13 T14", 2),
     run = function() return show(Global:GetTableData_Charge("anything", 2000)) end},
    {name = "charge nil section", expect = "", run = function() return show(Global:GetTableData_Charge(nil, 2000)) end},
    {name = "robot negative id", expect = "", run = function() return show(Global:GetTableData_PvpRobot(-1000)) end},
    {name = "month base counts pieces", expect = show(91001, 91002, "r91c5", "r91c6", 2, 2),
     run = function() return show(Global:GetTableData_GetMonthPrize(91000, "base")) end},
    {name = "currency 0", expect = "10 20", run = function() return show(Global:GetTableData_GetMonthPrize(91000, "currency", 0)) end},
    {name = "currency 1 short piece", expect = "30 0",
     run = function() return show(Global:GetTableData_GetMonthPrize(91000, "currency", 1)) end},
    {name = "currency outside", expect = "0 0", run = function() return show(Global:GetTableData_GetMonthPrize(91000, "currency", 2)) end},
    {name = "item 0 single number", expect = "7 0 0",
     run = function() return show(Global:GetTableData_GetMonthPrize(91000, "item", 0)) end},
    {name = "item at the piece count", expect = "0 0 0",
     run = function() return show(Global:GetTableData_GetMonthPrize(91000, "item", 2)) end},
    {name = "month item needs k", error = G .. "GetTableData_GetMonthPrize' Param 4 is not Number.",
     run = function() Global:GetTableData_GetMonthPrize(91000, "item") end},
    {name = "group reward needs k", error = G .. "GetTableData_GetPvpGroup' Param 4 is not Number.",
     run = function() Global:GetTableData_GetPvpGroup(91000, "reward", "x") end},
    {name = "group reward 1", expect = "4 5 6", run = function() return show(Global:GetTableData_GetPvpGroup(91000, "reward", 1)) end},
    {name = "rewardcurrency pairs", expect = "1 2 3 4",
     run = function() return show(Global:GetTableData_SgmatchReward(91000, "rewardcurrency")) end},
    {name = "rewarditem two triples", expect = "1 2 3 4 5 6",
     run = function() return show(Global:GetTableData_SgmatchReward(91000, "rewarditem")) end},
    {name = "rewarditem empty", expect = "", run = function() return show(Global:GetTableData_SgmatchReward(92000, "rewarditem")) end},
    {name = "pvp shop item two numbers", expect = "5 6 0", run = function() return show(Global:GetTableData_PvpShop(91000, "item")) end},
    {name = "pvp shop UpTime empty", expect = "0", run = function() return show(Global:GetTableData_PvpShop(91000, "UpTime")) end},
    {name = "pvp shop DownTime", expect = "1 2", run = function() return show(Global:GetTableData_PvpShop(91000, "DownTime")) end},
    -- Keyed rows.
    {name = "prompt by key", expect = expect("T2 T3 N4 N5 T6 T7 T8 T9", 2),
     run = function() return show(Global:GetTableData_Prompt("r2c1")) end},
    {name = "prompt no key", expect = "", run = function() return show(Global:GetTableData_Prompt("nosuch")) end},
    {name = "text picture in the device language en (index 2)", expect = "r1c4", run = function() return show(Global:GetTableData_TextPic("r1c1")) end},
    {name = "text picture no key", expect = "", run = function() return show(Global:GetTableData_TextPic("nosuch")) end},
    {name = "talk list one id", expect = "1000|", run = function() return show(Global:GetTalkListByKey("r1c1")) end},
    {name = "talk list two ids in file order", expect = "2000|91000|",
     run = function() return show(Global:GetTalkListByKey("r2c1")) end},
    {name = "talk list no rows", expect = "", run = function() return show(Global:GetTalkListByKey("nosuch")) end},
    {name = "talk list empty key", expect = "", run = function() return show(Global:GetTalkListByKey("")) end},
    {name = "card skill", expect = "2003 r2c4", run = function() return show(Global:GetTableData_CardSkill(2001, 2002)) end},
    {name = "card skill no row", expect = "", run = function() return show(Global:GetTableData_CardSkill(2001, 1)) end},
    {name = "item id of a card", expect = "2000", run = function() return show(Global:GetItemIDByCardID(2000)) end},
    {name = "item id of no card", expect = "-1", run = function() return show(Global:GetItemIDByCardID(2001)) end},
    {name = "guild sound", expect = "r2c3 r2c4", run = function() return show(Global:GetTableData_GuildSound("r2c1", 2002)) end},
    {name = "guild sound other number", expect = "", run = function() return show(Global:GetTableData_GuildSound("r2c1", 2003)) end},
    {name = "guild sound empty key", expect = "", run = function() return show(Global:GetTableData_GuildSound("", 2002)) end},
}
for _, c in ipairs(more) do cases[#cases + 1] = c end

-- Run by the test program once the table loader has joined (the tables above
-- the first ones are loaded in the background).
function TableCases_Run() Harness.run("tables", cases) end

function TableCases_Init() end
