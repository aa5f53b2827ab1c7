-- The argument checks of the player-data, account, platform, SDK and
-- analytics functions, one table per group: {table, binding class, name,
-- parameters after the table}. Parameters: n number, s text, b boolean,
-- ~ read unchecked, ? before a letter optional; "X" checks nothing at all.
--
-- For every row: the dot form fails at argument 1; the last required
-- parameter left out and the first one given a table each raise the
-- standard error naming the row's class; a row checking nothing raises
-- nothing whatever it is given.
local rows = {
    -- login, account and attributes
    {"Global", "CScriptFunctionPlayerData", "SendMsg_Login", "ssssb"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgKeyLogin", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsg_Reg", "ns"},
    {"Global", "CScriptFunctionPlayerData", "SendMsg_CreateRole", "nsn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCheckNew", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgLogout", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSyncTime", ""},
    {"Global", "CScriptFunctionPlayerData", "GetPlayerData", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetPlayerData", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SetPlayerName", "s"},
    {"Global", "CScriptFunctionPlayerData", "GetPlayerName", ""},
    {"Global", "CScriptFunctionPlayerData", "GetMyGuid", ""},
    {"Global", "CScriptFunctionPlayerData", "GetDifferTime", ""},
    {"Global", "CScriptFunctionPlayerData", "GetDefaultAccount", ""},
    {"Global", "CScriptFunctionPlayerData", "SetLanguageID", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetLanguageID", ""},
    {"Global", "CScriptFunctionPlayerData", "GetSession", ""},
    {"Global", "CScriptFunctionPlayerData", "SetSession", "~"},
    {"Global", "CScriptFunctionPlayerData", "SetClientLoginType", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetClientLoginType", ""},
    {"Global", "CScriptFunctionPlayerData", "SetServerLoginType", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetServerLoginType", ""},
    {"Global", "CScriptFunctionPlayerData", "SetServerListJson", "s"},
    {"Global", "CScriptFunctionPlayerData", "GetServerListJson", ""},
    {"Global", "CScriptFunctionPlayerData", "SetMoneyType", "~"},
    {"Global", "CScriptFunctionPlayerData", "GetMoneyType", ""},
    {"Global", "CScriptFunctionPlayerData", "GetDeviceId", ""},
    {"Global", "CScriptFunctionPlayerData", "CheckUserName", "s"},
    {"Global", "CScriptFunctionPlayerData", "CheckSpecialChar", "s"},
    {"Global", "CScriptFunctionPlayerData", "GetHaveSensitiveWords", "s"},
    -- tasks, dailies and activities
    {"Global", "CScriptFunctionPlayerData", "GetTaskInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetAllTaskNewFlagFalse", ""},
    {"Global", "CScriptFunctionPlayerData", "GetTaskRefreshTime", ""},
    {"Global", "CScriptFunctionPlayerData", "GetTableTaskReward", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetActiviyReward", ""},
    {"Global", "CScriptFunctionPlayerData", "TaskOperate", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetTaskSize", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetTaskList", ""},
    {"Global", "CScriptFunctionPlayerData", "GetDailySize", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgDaily", "X"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCelebrateList", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCelebrateListComplete", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetActivityCount", ""},
    {"Global", "CScriptFunctionPlayerData", "GetActivityGroupID", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetActivityGroupCount", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetActivityInfo", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetDailyInfo", "sn"},
    -- dungeon copies and stages
    {"Global", "CScriptFunctionPlayerData", "GetStarRewardRecorder", "n"},
    {"Global", "CScriptFunctionPlayerData", "IsCopyOpen", "n"},
    {"Global", "CScriptFunctionPlayerData", "IsCopyPassed", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetJoinCount", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetPassedCopyResetcount", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetLastPassedCopy", ""},
    {"Global", "CScriptFunctionPlayerData", "GetLastJoinCopy", ""},
    {"Global", "CScriptFunctionPlayerData", "GetCurJoinCopy", ""},
    {"Global", "CScriptFunctionPlayerData", "GetCopyTowerIdByIndex", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetLastOpenCopy", ""},
    {"Global", "CScriptFunctionPlayerData", "IsStagePassed", "n"},
    {"Global", "CScriptFunctionPlayerData", "IsStarPassedInStage", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetStarPassedNumInStage", "nn"},
    {"Global", "CScriptFunctionPlayerData", "IsStageOpen", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetCopyCount", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetStageCount", ""},
    {"Global", "CScriptFunctionPlayerData", "GetCopyIDByIndex", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "GetCopyIDByCopyType", "nnnn"},
    {"Global", "CScriptFunctionPlayerData", "GetMaxOpenCopyStar", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetMaxOpenStar", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetCopyEnemy", "snn"},
    {"Global", "CScriptFunctionPlayerData", "StartNewPlayerCopy", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetLastJoinCopy", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetComGroupId", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSaveCopyOperate", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSavePvpOperate", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "InitCopyCard", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetCopyTowerInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetStageBaseInfoByCopyType", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetCopyInfo", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCopyOperate", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "ClearCopyAward", ""},
    {"Global", "CScriptFunctionPlayerData", "GetStarRewardID", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetCopyAward", "s"},
    -- cards, decks and skill groups
    {"Global", "CScriptFunctionPlayerData", "GetCardObtainStatus", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetCardObtainStatus", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetCardnNum", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetCardNumByID", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetItemPack", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgItemChange", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgBuySkillCardUsage", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCompose", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetCardIdByChipId", "n"},
    {"Global", "CScriptFunctionPlayerData", "IsCardInGroup", "n"},
    {"Global", "CScriptFunctionPlayerData", "AddCardToTempBuildGroup", "nn"},
    {"Global", "CScriptFunctionPlayerData", "AddSkillToTempBuildGroup", "n"},
    {"Global", "CScriptFunctionPlayerData", "RemoveAllBuildCards", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetCardInfoInCardGroup", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetCardGroupInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetCardGroupDetail", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetCardGroupInfo", "ns"},
    {"Global", "CScriptFunctionPlayerData", "GetDefaultCardGroupId", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetDefaultCardGroupId", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgDeleteCardGroup", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSaveCardGroup", "nsnn"},
    {"Global", "CScriptFunctionPlayerData", "GetDefaultSkillGroupType", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetDefaultSkillGroupType", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetSkillGroupInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetSkillIDInGroup", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSaveSkillGroup", "ns"},
    {"Global", "CScriptFunctionPlayerData", "GetSkillBuyTM", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetSkillBuyCount", "n"},
    {"Global", "CScriptFunctionPlayerData", "IsSkillEnabled", "n"},
    -- combat queue, ranking, arena and tournaments
    {"Global", "CScriptFunctionPlayerData", "SendMsgCombatEnqueue", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCombatDequeue", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgCombatSurrender", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgLadder", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetRankCountInPage", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetRankDataInPage", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "GetRankDataByID", "ns"},
    {"Global", "CScriptFunctionPlayerData", "GetMyRankData", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetArenaInfo", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgBuyTicket", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgArenaSelectCard", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgArenaSelectSkill", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgArenaGiveUP", ""},
    {"Global", "CScriptFunctionPlayerData", "GetArenaHallData", "s"},
    {"Global", "CScriptFunctionPlayerData", "SetArenaHallData", "s"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetChampionShipInfo", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGiveupChampionShip", ""},
    {"Global", "CScriptFunctionPlayerData", "GetChampionShipInfo", "s"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetSgmatchInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGiveUpSgmatch", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetMatchInfo", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetMatchBaseInfo", ""},
    -- draft hall
    {"Global", "CScriptFunctionPlayerData", "GetBullHallBase1", ""},
    {"Global", "CScriptFunctionPlayerData", "GetBullHallBase", ""},
    {"Global", "CScriptFunctionPlayerData", "GetBullHallMySkl", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetBullHallMyCrd", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetBullHallBossCrd", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetBullHallPoolCrd", "nn"},
    {"Global", "CScriptFunctionPlayerData", "ClearBullHall", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetBullHallBase", "nnb"},
    {"Global", "CScriptFunctionPlayerData", "AddBullHallMySkl", "nn"},
    {"Global", "CScriptFunctionPlayerData", "AddBullHallMyCrd", "n"},
    {"Global", "CScriptFunctionPlayerData", "AddBullHallBossCrd", "n"},
    {"Global", "CScriptFunctionPlayerData", "AddBullHallPoolCrd", "nnnnb"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgDraftBull", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgBullSelect", "nnnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgBullReset", ""},
    -- friends
    {"Global", "CScriptFunctionPlayerData", "GetFriendInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetFriendInfoByGuid", "s"},
    {"Global", "CScriptFunctionPlayerData", "GetFriendDataByGuid", "s"},
    {"Global", "CScriptFunctionPlayerData", "GetFriendMessage", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetFriendMessageByGuid", "s"},
    {"Global", "CScriptFunctionPlayerData", "CheckIsMyFriendByGuid", "s"},
    {"Global", "CScriptFunctionPlayerData", "IsMyFriend", "s"},
    {"Global", "CScriptFunctionPlayerData", "GetFriendTotalNumber", ""},
    {"Global", "CScriptFunctionPlayerData", "GetFriendNumber", ""},
    {"Global", "CScriptFunctionPlayerData", "GetFriendMessageNumber", ""},
    {"Global", "CScriptFunctionPlayerData", "RemoveFriendMsgByID", "n"},
    {"Global", "CScriptFunctionPlayerData", "RemoveFriendInfoByGuid", "s"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendCmd", "nsnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendInvite", "ssb"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetFriendList", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetFriendMailList", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendChallenge", "s"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendChallengeCancel", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendAgreeChallenge", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendChallengeEnqueue", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgFriendChallengeDequeue", ""},
    -- mail
    {"Global", "CScriptFunctionPlayerData", "GetMailListCount", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetMailIdByIndex", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetMailInfoByMailId", "ns"},
    {"Global", "CScriptFunctionPlayerData", "GetSystemMailAffixItem", "nsn"},
    {"Global", "CScriptFunctionPlayerData", "DeleteMailByMailId", "ns"},
    {"Global", "CScriptFunctionPlayerData", "ClearMailInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetMailReadStatus", "ns"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgMailOtherOperate", "nsnnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgMailWriteOperate", "nsss"},
    -- sign-in, shops, gold hand, props, gifts and orders
    {"Global", "CScriptFunctionPlayerData", "SetSigninInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetSigninInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSignIn", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgGetSignInInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "SetShopBuyTimes", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "GetShopBuyTimes", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetShopCount", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetShopRefreshInfo", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetShopItemInfoByIndex", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgShopBuy", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgShopRefresh", "nn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgShopSell", "nnnnnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgUseGoldHand", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgBuyPhysical", ""},
    {"Global", "CScriptFunctionPlayerData", "SendMsgUseProp", "nnn"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgExchangeGift", "s"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgOrderVerity", "s"},
    -- settings, dialogues and tutorial
    {"Global", "CScriptFunctionPlayerData", "SendMsgSystemSetting", "nns"},
    {"Global", "CScriptFunctionPlayerData", "GetCurSystemSetting", "n"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSettingSkillShow", "nb"},
    {"Global", "CScriptFunctionPlayerData", "SendMsgSetBackGround", "nn"},
    {"Global", "CScriptFunctionPlayerData", "GetBackGroudIdByGroup", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetItemSkillShowIdBySkillId", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetSkillOpenLevel", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetDialogueSize", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetDialogueIdByIndex", "nn"},
    {"Global", "CScriptFunctionPlayerData", "RemoveTemDialogue", ""},
    {"Global", "CScriptFunctionPlayerData", "AddTemDialogue", "n"},
    {"Global", "CScriptFunctionPlayerData", "AddTemDialogueToGroup", "n"},
    {"Global", "CScriptFunctionPlayerData", "ClearDialogueGroup", "n"},
    {"Global", "CScriptFunctionPlayerData", "GetFinishBeginnerGuid", ""},
    {"Global", "CScriptFunctionPlayerData", "FinishBeginnerGuid", "n"},
    {"Global", "CScriptFunctionPlayerData", "sendBeginnerGuidBuriedPoint", "s"},
    {"Global", "CScriptFunctionPlayerData", "getBeginnerGuidBuriedPoint", ""},
    -- account, server and platform
    {"Global", "CGlobalScriptFunction", "OpenURL", "s"},
    {"Global", "CGlobalScriptFunction", "RequestPlatformServerInfo", ""},
    {"Global", "CGlobalScriptFunction", "GetProductsNum", ""},
    {"Global", "CGlobalScriptFunction", "RequestExchangeRateList", ""},
    {"Global", "CGlobalScriptFunction", "GetProductInfo", "n"},
    {"Global", "CGlobalScriptFunction", "GetClientIP", ""},
    {"Global", "CGlobalScriptFunction", "GetServerIP", ""},
    {"Global", "CGlobalScriptFunction", "GetServerPort", ""},
    {"Global", "CGlobalScriptFunction", "GetGameUrlByKey", "s"},
    {"Global", "CGlobalScriptFunction", "FinishNewPlayerRecord", "n"},
    {"Global", "CGlobalScriptFunction", "SaveNewPlayerRecord", "n"},
    {"Global", "CGlobalScriptFunction", "GetLoginInfo", ""},
    {"Global", "CGlobalScriptFunction", "SetLoginInfo", "sssss"},
    {"Global", "CGlobalScriptFunction", "GetUserData", ""},
    {"Global", "CGlobalScriptFunction", "SaveUserData", ""},
    {"Global", "CGlobalScriptFunction", "IsPackageRes", ""},
    {"Global", "CGlobalScriptFunction", "SetAbsoluteResPath", "s"},
    {"Global", "CGlobalScriptFunction", "IsExistInStrTab", "s"},
    {"Global", "CGlobalScriptFunction", "GetStrByDic", "s?b"},
    {"Global", "CGlobalScriptFunction", "GetStrFontByAlias", "s"},
    {"Global", "CGlobalScriptFunction", "SetOnline", "n"},
    {"Global", "CGlobalScriptFunction", "IsOnline", ""},
    {"Global", "CGlobalScriptFunction", "SetServerIP", "~"},
    {"Global", "CGlobalScriptFunction", "SetServerPort", "s"},
    {"Global", "CGlobalScriptFunction", "SetServerID", "~"},
    {"Global", "CGlobalScriptFunction", "SetServerName", "~"},
    {"Global", "CGlobalScriptFunction", "SetUin", "s"},
    {"Global", "CGlobalScriptFunction", "GetUin", ""},
    {"Global", "CGlobalScriptFunction", "SetDomainStr", "s"},
    {"Global", "CGlobalScriptFunction", "SetResUrl", "s"},
    {"Global", "CGlobalScriptFunction", "SetPassWd", "s"},
    {"Global", "CGlobalScriptFunction", "GetAppID", ""},
    {"Global", "CGlobalScriptFunction", "GetAppKey", ""},
    {"Global", "CGlobalScriptFunction", "GetGameID", ""},
    {"Global", "CGlobalScriptFunction", "GetGameKey", ""},
    {"Global", "CGlobalScriptFunction", "GetServerID", ""},
    {"Global", "CGlobalScriptFunction", "GetServerName", ""},
    {"Global", "CGlobalScriptFunction", "GetChannelID", ""},
    {"Global", "CGlobalScriptFunction", "SetAccountName", "s"},
    {"Global", "CGlobalScriptFunction", "GetAccountName", ""},
    {"Global", "CGlobalScriptFunction", "RequestLeakOrder", ""},
    -- ZunSdk and TalkingData
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_Init", ""},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_Login", ""},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_LogOut", ""},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_Bind", "n"},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_Pay", "sssnnnssnnss"},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_CheckOngoingPurchases", "X"},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_GetInited", ""},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_GetLogined", ""},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_GetUserDataFileName", "X"},
    {"ZunSdk", "GameScriptFunctionZunSdk", "ZunSdk_GetUserInfo", ""},
    {"TalkingData", "GameScriptFunctionTalkingData", "Login", "s"},
    {"TalkingData", "GameScriptFunctionTalkingData", "CreateRole", "s"},
    {"TalkingData", "GameScriptFunctionTalkingData", "AccountInfo", "sns"},
    {"TalkingData", "GameScriptFunctionTalkingData", "LevelUp", "sn"},
    {"TalkingData", "GameScriptFunctionTalkingData", "ChargeRequest", "ssnsns"},
    {"TalkingData", "GameScriptFunctionTalkingData", "ChargeSuccess", "s"},
    {"TalkingData", "GameScriptFunctionTalkingData", "Purchase", "snn"},
    {"TalkingData", "GameScriptFunctionTalkingData", "OnUseItem", "sn"},
    {"TalkingData", "GameScriptFunctionTalkingData", "MissionBegin", "s"},
    {"TalkingData", "GameScriptFunctionTalkingData", "MissionCompleted", "s"},
    {"TalkingData", "GameScriptFunctionTalkingData", "MissionFailed", "ss"},
    {"TalkingData", "GameScriptFunctionTalkingData", "CustomEvent", "sss"},
    {"TalkingData", "GameScriptFunctionAppsFlyer", "AppsFlyerLogin", "X"},
    {"TalkingData", "GameScriptFunctionAppsFlyer", "AppsFlyerCreateRole", "X"},
    {"TalkingData", "GameScriptFunctionAppsFlyer", "AppsFlyerChargeSuccess", "X"},
    {"TalkingData", "GameScriptFunctionAppsFlyer", "AppsFlyerCustomEvent", "X"},
}

local valid = {n = 1, s = "a", b = true, ["~"] = 0}
local word = {n = "Number", s = "String", b = "Bool"}

-- The parameters as {position, kind, optional}.
local function params(sig)
    local out, pos, optional = {}, 2, false
    for ch in sig:gmatch(".") do
        if ch == "?" then
            optional = true
        else
            out[#out + 1] = {pos = pos, kind = ch, optional = optional}
            pos, optional = pos + 1, false
        end
    end
    return out
end

-- A call with valid values for the first n parameters.
local function call(tbl, name, n, kinds)
    local args = {}
    for i = 1, n do args[i] = valid[kinds[i]] end
    return function()
        local fn = _G[tbl][name]
        return fn(_G[tbl], unpack(args, 1, n))
    end
end

local cases = {}
for _, row in ipairs(rows) do
    local tbl, cls, name, sig = row[1], row[2], row[3], row[4]
    local head = "ToLua Error '" .. cls .. "::" .. name .. "' Param "
    if sig == "X" then
        cases[#cases + 1] = {name = name .. " checks nothing",
                             run = function() _G[tbl][name]({}, {}, nil, "x") end}
    else
        cases[#cases + 1] = {name = name .. " dot form", error = head .. "1 is not " .. tbl .. ".",
                             run = function() return _G[tbl][name]() end}
        local list = params(sig)
        local kinds = {}
        for i, p in ipairs(list) do kinds[i] = p.kind end
        local lastRequired, firstChecked
        for _, p in ipairs(list) do
            if not p.optional and word[p.kind] then lastRequired = p end
            if not firstChecked and word[p.kind] then firstChecked = p end
        end
        if lastRequired then
            cases[#cases + 1] = {name = name .. " without parameter " .. lastRequired.pos,
                                 error = head .. lastRequired.pos .. " is not " .. word[lastRequired.kind] .. ".",
                                 run = call(tbl, name, lastRequired.pos - 2, kinds)}
        end
        if firstChecked then
            cases[#cases + 1] = {name = name .. " with a table at " .. firstChecked.pos,
                                 error = head .. firstChecked.pos .. " is not " .. word[firstChecked.kind] .. ".",
                                 run = function()
                                     local args = {}
                                     for i = 1, firstChecked.pos - 2 do args[i] = valid[kinds[i]] end
                                     args[firstChecked.pos - 1] = {}
                                     return _G[tbl][name](_G[tbl], unpack(args, 1, firstChecked.pos - 1))
                                 end}
        end
    end
end
Harness.run("signatures", cases)

function SignatureCases_Init() end
