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
        if kind == "L" then  -- a generated text is one item that holds no number
            out[#out + 1], out[#out + 2] = 1, 0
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
    {"GetTableData_DeckIntro", "base", "T1 T2 T3 N0 N0"},  -- counts below; generated texts hold one item
}
for _, r in ipairs(rows) do
    local fn, section, notation = r[1], r[2], r[3]
    local want = expect(notation, 2)
    if fn == "GetTableData_DeckIntro" then want = show("r2c1", "r2c2", "r2c3", 1, 1) end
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
}
for _, c in ipairs(more) do cases[#cases + 1] = c end

-- Run by the test program once the table loader has joined (the tables above
-- the first ones are loaded in the background).
function TableCases_Run() Harness.run("tables", cases) end

function TableCases_Init() end
