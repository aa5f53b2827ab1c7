-- The Combat table with no battle: every function returns its missing value
-- and changes nothing; a camp argument is tried as -1, 2 and 256 (C below).
local function show(...)
    local out = {}
    for i = 1, select("#", ...) do out[#out + 1] = tostring((select(i, ...))) end
    return table.concat(out, " ")
end

local z12 = "0 0 0 0 0 0 0 0 0 0 0 0"
local rows = {
    {"Begin", {}, ""}, {"End", {1}, ""}, {"SetStateChangeTimer", {3}, ""}, {"GetStateTimer", {}, "0"},
    {"GetRound", {}, "0"}, {"GetCmdHP", {"C"}, "0 0"}, {"GetCmdSP", {"C"}, "0 0"}, {"GetHostCamp", {}, "-1"},
    {"GetEnemyCamp", {}, "-1"}, {"GetCmdSkill", {"C", 0}, "0 0"}, {"GetCmdSkillNum", {"C"}, "0"},
    {"GetCmdSkillSelected", {"C"}, "0"}, {"AddCmdSkillTarget", {0, 100, "C"}, ""},
    {"AddCmdSkillTargetPos", {"C", 1, "C"}, ""}, {"ClrCmdSkillTarget", {"C"}, ""},
    {"SetCmdSkillSelected", {"C", 61}, ""}, {"ClearCmdSkillSelect", {"C"}, ""},
    {"TestCmdSkillSelect", {"C", 61}, "0"}, {"IsCmdSkillDisabled", {"C"}, "0"}, {"ComputerUseCmdSkill", {}, ""},
    {"GetCmdSkillValidCount", {"C", 61}, "0"}, {"GetCmdSkillCostSp", {"C", 61}, "0"},
    {"GetObjectCamp", {100}, "-1"}, {"GetAreaCardNum", {"C", 1}, "0"}, {"GetObjectBuffNum", {100}, "0"},
    {"GetObjectBuffId", {100, 0}, "0"}, {"GetObjectType", {1}, "0"}, {"GetRecordQueueIdList", {}, "0"},
    {"GetRecordBatchNum", {1, 0}, "0"}, {"GetRecordBatchEntryNum", {1, 0, 0}, "0"},
    {"GetRecordEntryType", {1, 0, 0, 0}, "4"}, {"GetRecordEntryVictim", {1, 0, 0, 0}, "0 -1 -1"},
    {"GetRecordEntrySkill", {1, 0, 0, 0}, "0 0 0 0 0 0 0 0"},
    {"GetRecordEntryBuff", {1, 0, 0, 0}, "0 0 0 0 0 0 0 0 0 0"}, {"GetRecordEffect", {1, 0, 0, 0, 0}, z12},
    {"GetRecordEffect", {1, 0, 0, 0, 9}, z12}, {"GetRecordEffectofEntrySkill", {1, 0, 0, 0, 0, 0}, z12},
    {"GetRecordBuffofEntrySkill", {1, 0, 0, 0, 0}, "0 -1 -1 -1 1 0 0 0 0 0 0"},
    {"GetRecordKillList", {1, 0}, "0 0 0 0 0 0 0 0 0 0 0"}, {"GetRecordKillList", {1, 7}, "0 0 0 0 0 0 0 0 0 0 0"},
    {"RecordClear", {}, ""}, {"GetObjectID", {"C", 1, 0}, "0"}, {"GetObjectHP", {1}, "0"},
    {"GetObjectMaxHP", {1}, "0"}, {"GetObjectTabHP", {100}, ""}, {"GetObjectTabLeaderShip", {100}, ""},
    {"GetObjectAttack", {100}, "0"}, {"GetCardTabID", {100}, ""}, {"GetStateID", {}, "0 0"},
    {"GetNPCID", {}, "-1"}, {"GetObjectPos", {100}, "-1"}, {"GetObjectOldPos", {100}, "-1"},
    {"GetObjectArea", {100}, "-1"}, {"GetObjectOldArea", {100}, "-1"}, {"GetObjectBlinkPos", {100}, ""},
    {"DeployCard", {"C", 100, 1}, "false"}, {"TestDeployCard", {"C", 100, 1}, "0"},
    {"TestCancelDeployCard", {"C", 1}, "false"}, {"CancelDeployCard", {"C", 1}, "false"},
    {"TestRedeployCard", {"C", 100, 1}, "false"}, {"RedeployCard", {"C", 100, 1}, "false"},
    {"GetDeployNum", {"C"}, "0"}, {"GetRoundDeployNum", {"C", 1}, "0"}, {"IsDeployCard", {"C", 100}, "0"},
    {"GetDeployCard", {"C"}, "0 1 0 2 0 3 0 4 0 5 0 6"}, {"GetDeployCardCount", {}, "0"},
    {"GetUrgentFlag", {"C"}, "false"}, {"GetObjectDeployFlag", {100}, "false"}, {"ComputerDeployCard", {}, ""},
    {"SetSchedule", {5}, ""}, {"SetSchedule", {5, 1}, ""}, {"CloseSchedule", {}, ""},
    {"AddInitCard", {"C", 1001}, ""}, {"AddInitSkill", {"C", 61}, ""}, {"OperationDone", {"C"}, ""},
    {"TestSkillRun", {}, "0"}, {"SkillRun", {}, ""}, {"SkillEnd", {}, ""}, {"IsEnd", {}, "1"},
    {"GetCombatResult", {}, "0"}, {"GetCombatType", {}, "-1"}, {"InitRoundConfig", {"C", 1}, ""},
    {"TestSelectTarget", {"C", 61, "C", 1}, "false"}, {"TestAutoSelectTarget", {"C", 61}, "false"},
    {"GetCmdSkillSelectableTargetPos", {"C", 61}, "0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    {"GetCmdSkillSelectedTargetNum", {"C"}, "0"}, {"CheckBlink", {100}, ""}, {"TestBlink", {100, 1}, "false"},
    {"CardBlink", {100, 1}, "false"}, {"CheckFreezed", {"C"}, "false"}, {"CheckAiDelayDeploy", {}, "false"},
    {"GetCombatCopyID", {}, "-1"}, {"GetCombatSkins", {"C"}, "1 0"}, {"GetCombatSkins", {0}, "1 0"},
    {"GetCompetitorInfo", {"C"}, " 0 0"}, {"GetCurRoundDeployLeaderShip", {"C"}, "0"},
    {"GetStubObjByCampPos", {"C", 1}, "-1"},
    -- Needing no battle.
    {"AnalysisEffectSelectParam", {1 * 268435456 + 2 * 16777216 + 3 * 65536 + 5}, "5 1 2 3"},
    {"AnalysisEffectSelectParam", {-1}, "-1 15 15 255"},
    {"AnalysisEffectSelectParam", {65535}, "-1 0 0 0"},
    {"GetCmdSkillManualSelectNum", {99999}, "0"}, {"GetSkillUsePos", {99999}, ""},
    {"IsCmdSkillId", {"C", 99999}, ""}, {"GetSkillShowId", {"C", 99999}, ""},
}

local cases = {}
for _, row in ipairs(rows) do
    local name, args, want = row[1], row[2], row[3]
    local usesCamp = false
    for _, a in ipairs(args) do usesCamp = usesCamp or a == "C" end
    for _, camp in ipairs(usesCamp and {-1, 2, 256} or {"-"}) do
        local actual = {}
        for i, a in ipairs(args) do actual[i] = a == "C" and camp or a end
        cases[#cases + 1] = {name = name .. "(" .. table.concat(actual, ",") .. ")", expect = want,
                             run = function() return show(Combat[name](Combat, unpack(actual))) end}
    end
end
-- A kind outside the valid set is stored, and no battle comes of it.
cases[#cases + 1] = {name = "SetCombatType(99)", expect = "-1 1",
                     run = function()
                         Combat:SetCombatType(99)
                         local r = show(Combat:GetCombatType(), Combat:IsEnd())
                         Combat:SetCombatType(-1)
                         return r
                     end}
Harness.run("combat", cases)

function CombatCases_Init() end
