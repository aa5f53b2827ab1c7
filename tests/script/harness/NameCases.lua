-- The names registered in every class table, against the lists of the
-- functions built so far. The start-up runs this after each registration
-- (the first start-up and every patch restart).
local expected = {
    Global = "AddDelayGroupCommand AllUIHide AnalysisTable ClearDelayGroupCommand GetCardCount"
        .. " GetCardIndexById GetCardInfo GetCardInfoTableNum GetCardSortIndex GetEventParam"
        .. " GetItemIDByCardID GetLottery GetLotteryNum GetSmileRecommendCardGroupById GetStageInfor"
        .. " GetTableDataByLineIndex GetTableDataByName GetTableDataByType GetTableData_Buff"
        .. " GetTableData_BuffShow GetTableData_CardAction GetTableData_CardBubbling"
        .. " GetTableData_CardDeployAI GetTableData_CardInfo GetTableData_CardRace GetTableData_CardSkill"
        .. " GetTableData_CardVoice GetTableData_Championaward GetTableData_Charge"
        .. " GetTableData_CombatSceneShow GetTableData_Copy GetTableData_CopyAwardBase"
        .. " GetTableData_CopyAwardItem GetTableData_CopyBase GetTableData_CopyDesc GetTableData_CopyEnemy"
        .. " GetTableData_CopyJoin GetTableData_CopyPlace GetTableData_CopyPlan GetTableData_CopyTalk"
        .. " GetTableData_DeckIntro GetTableData_FriendHead GetTableData_GetArenaAward"
        .. " GetTableData_GetDraftbullCount GetTableData_GetDraftbullOnTurn GetTableData_GetGoldHand"
        .. " GetTableData_GetItemBase GetTableData_GetItemCardBack GetTableData_GetItemDialogue"
        .. " GetTableData_GetItemGiftBox GetTableData_GetItemSkillShow GetTableData_GetItemStage"
        .. " GetTableData_GetMonthPrize GetTableData_GetMonthPrizeCount GetTableData_GetPvpGroup"
        .. " GetTableData_GetRandName GetTableData_GetRankTitle GetTableData_GetWeekPrize"
        .. " GetTableData_GetWeekPrizeCount GetTableData_GuildSound GetTableData_ItemSkill"
        .. " GetTableData_ItemTicket GetTableData_Itemhero GetTableData_Language GetTableData_Level"
        .. " GetTableData_LevelGetSkill GetTableData_NewPlayerSignIn GetTableData_Physical"
        .. " GetTableData_Product GetTableData_Prompt GetTableData_PvpRobot GetTableData_PvpShop"
        .. " GetTableData_RandomName GetTableData_ResetCopy GetTableData_SelectLogic GetTableData_Sgmatch"
        .. " GetTableData_SgmatchReward GetTableData_SignIn GetTableData_Skill GetTableData_SkillShow"
        .. " GetTableData_TaskReward GetTableData_TextPic GetTableData_Tips GetTableData_Vip"
        .. " GetTableLineNumByName GetTalkInfo GetTalkListByKey GetUIInterface HasEventParam"
        .. " IsBackgroundMusicEnable IsEffectEnable IsUIShow NewCommandRegister PlayEffect PlayEffectWithKey"
        .. " PreLoadBackgroundMusic PreLoadEffect PreLoadEffectWithKey PushEvent RemoveAllLottery"
        .. " SendMsgDecompose SendMsgGetRecommendCardGroupInfo SendMsgGm SendMsgLottery"
        .. " SendMsgSaveRecommendCardGroup SendMsgSmileRecommendCardGroup SetBackgroundMusic"
        .. " SetBackgroundMusicEnable SetBackgroundMusicVolume SetEffectEnable SetEffectsVolume"
        .. " SetUIActionDelayTime StopBackgroundMusic StopEffectWithKey UICommandRegister UIHide UIShow"
        .. " UnLoadEffect UnLoadEffectWithKey",
    Combat = "",
    GameState = "GameStateRelease GetDownloadError GetDownloaderState GetGameState InitDownloader IsResChanged"
        .. " ResDownloadAgreed StartDownloader StateChangeToCombat StateChangeToDownload StateChangeToLogin"
        .. " StateChangeToNull StateChangeToRun StopDownloader",
    TalkingData = "AccountInfo AppsFlyerChargeSuccess AppsFlyerCreateRole AppsFlyerCustomEvent AppsFlyerLogin"
        .. " ChargeRequest ChargeSuccess CreateRole CustomEvent LevelUp Login MissionBegin MissionCompleted"
        .. " MissionFailed OnUseItem Purchase",
    ZunSdk = "ZunSdk_Bind ZunSdk_CheckOngoingPurchases ZunSdk_GetInited ZunSdk_GetLogined"
        .. " ZunSdk_GetUserDataFileName ZunSdk_GetUserInfo ZunSdk_Init ZunSdk_LogOut ZunSdk_Login ZunSdk_Pay",
    Global_platform = "",
    Node = "addChild childByTag getPosition removeSelf setPosition startAction",
}

-- The player-data, account and platform functions of "Global", sorted in
-- with the others.
local function sortedWords(text)
    local words = {}
    for w in text:gmatch("%S+") do words[#words + 1] = w end
    table.sort(words)
    return table.concat(words, " ")
end
local playerNames = "AddBullHallBossCrd AddBullHallMyCrd AddBullHallMySkl AddBullHallPoolCrd AddCardToTempBuildGroup"
    .. " AddSkillToTempBuildGroup AddTemDialogue AddTemDialogueToGroup CheckIsMyFriendByGuid CheckSpecialChar"
    .. " CheckUserName ClearBullHall ClearCopyAward ClearDialogueGroup ClearMailInfo DeleteMailByMailId"
    .. " FinishBeginnerGuid FinishNewPlayerRecord GetAccountName GetActivityCount GetActivityGroupCount"
    .. " GetActivityGroupID GetActivityInfo GetActiviyReward GetAppID GetAppKey GetArenaHallData"
    .. " GetBackGroudIdByGroup GetBullHallBase GetBullHallBase1 GetBullHallBossCrd GetBullHallMyCrd"
    .. " GetBullHallMySkl GetBullHallPoolCrd GetCardGroupDetail GetCardGroupInfo GetCardIdByChipId"
    .. " GetCardInfoInCardGroup GetCardNumByID GetCardObtainStatus GetCardnNum GetChampionShipInfo"
    .. " GetChannelID GetClientIP GetClientLoginType GetComGroupId GetCopyAward GetCopyCount GetCopyEnemy"
    .. " GetCopyIDByCopyType GetCopyIDByIndex GetCopyInfo GetCopyTowerIdByIndex GetCurJoinCopy"
    .. " GetCurSystemSetting GetDailyInfo GetDailySize GetDefaultAccount GetDefaultCardGroupId"
    .. " GetDefaultSkillGroupType GetDeviceId GetDialogueIdByIndex GetDialogueSize GetDifferTime"
    .. " GetFinishBeginnerGuid GetFriendDataByGuid GetFriendInfo GetFriendInfoByGuid GetFriendMessage"
    .. " GetFriendMessageByGuid GetFriendMessageNumber GetFriendNumber GetFriendTotalNumber GetGameID"
    .. " GetGameKey GetGameUrlByKey GetHaveSensitiveWords GetItemSkillShowIdBySkillId GetJoinCount"
    .. " GetLanguageID GetLastJoinCopy GetLastOpenCopy GetLastPassedCopy GetLoginInfo GetMailIdByIndex"
    .. " GetMailInfoByMailId GetMailListCount GetMatchBaseInfo GetMatchInfo GetMaxOpenCopyStar GetMaxOpenStar"
    .. " GetMoneyType GetMyGuid GetMyRankData GetPassedCopyResetcount GetPlayerData GetPlayerName"
    .. " GetProductInfo GetProductsNum GetRankCountInPage GetRankDataByID GetRankDataInPage GetServerID"
    .. " GetServerIP GetServerListJson GetServerLoginType GetServerName GetServerPort GetSession"
    .. " GetShopBuyTimes GetShopCount GetShopItemInfoByIndex GetShopRefreshInfo GetSigninInfo"
    .. " GetSkillBuyCount GetSkillBuyTM GetSkillGroupInfo GetSkillIDInGroup GetSkillOpenLevel"
    .. " GetStageBaseInfoByCopyType GetStageCount GetStarPassedNumInStage GetStarRewardID"
    .. " GetStarRewardRecorder GetStrByDic GetStrFontByAlias GetSystemMailAffixItem GetTableTaskReward"
    .. " GetTaskInfo GetTaskRefreshTime GetTaskSize GetUin GetUserData InitCopyCard IsCardInGroup IsCopyOpen"
    .. " IsCopyPassed IsExistInStrTab IsMyFriend IsOnline IsPackageRes IsSkillEnabled IsStageOpen"
    .. " IsStagePassed IsStarPassedInStage OpenURL RemoveAllBuildCards RemoveFriendInfoByGuid"
    .. " RemoveFriendMsgByID RemoveTemDialogue RequestExchangeRateList RequestLeakOrder"
    .. " RequestPlatformServerInfo SaveNewPlayerRecord SaveUserData SendMsgArenaGiveUP SendMsgArenaSelectCard"
    .. " SendMsgArenaSelectSkill SendMsgBullReset SendMsgBullSelect SendMsgBuyPhysical"
    .. " SendMsgBuySkillCardUsage SendMsgBuyTicket SendMsgCelebrateList SendMsgCelebrateListComplete"
    .. " SendMsgCheckNew SendMsgCombatDequeue SendMsgCombatEnqueue SendMsgCombatSurrender SendMsgCompose"
    .. " SendMsgCopyOperate SendMsgDaily SendMsgDeleteCardGroup SendMsgDraftBull SendMsgExchangeGift"
    .. " SendMsgFriendAgreeChallenge SendMsgFriendChallenge SendMsgFriendChallengeCancel"
    .. " SendMsgFriendChallengeDequeue SendMsgFriendChallengeEnqueue SendMsgFriendCmd SendMsgFriendInvite"
    .. " SendMsgGetArenaInfo SendMsgGetChampionShipInfo SendMsgGetCopyTowerInfo SendMsgGetFriendList"
    .. " SendMsgGetFriendMailList SendMsgGetItemPack SendMsgGetSgmatchInfo SendMsgGetSignInInfo"
    .. " SendMsgGetTaskList SendMsgGiveUpSgmatch SendMsgGiveupChampionShip SendMsgItemChange SendMsgKeyLogin"
    .. " SendMsgLadder SendMsgLogout SendMsgMailOtherOperate SendMsgMailWriteOperate SendMsgOrderVerity"
    .. " SendMsgSaveCardGroup SendMsgSaveCopyOperate SendMsgSavePvpOperate SendMsgSaveSkillGroup"
    .. " SendMsgSetBackGround SendMsgSettingSkillShow SendMsgShopBuy SendMsgShopRefresh SendMsgShopSell"
    .. " SendMsgSignIn SendMsgSyncTime SendMsgSystemSetting SendMsgUseGoldHand SendMsgUseProp"
    .. " SendMsg_CreateRole SendMsg_Login SendMsg_Reg SetAbsoluteResPath SetAccountName"
    .. " SetAllTaskNewFlagFalse SetArenaHallData SetBullHallBase SetCardGroupInfo SetCardObtainStatus"
    .. " SetClientLoginType SetDefaultCardGroupId SetDefaultSkillGroupType SetDomainStr SetLanguageID"
    .. " SetLastJoinCopy SetLoginInfo SetMailReadStatus SetMoneyType SetOnline SetPassWd SetPlayerData"
    .. " SetPlayerName SetResUrl SetServerID SetServerIP SetServerListJson SetServerLoginType SetServerName"
    .. " SetServerPort SetSession SetShopBuyTimes SetSigninInfo SetUin StartNewPlayerCopy TaskOperate"
    .. " getBeginnerGuidBuriedPoint sendBeginnerGuidBuriedPoint"
expected.Global = sortedWords(expected.Global .. " " .. playerNames)

local cases = {}
for _, table_name in ipairs({"Global", "Combat", "GameState", "TalkingData", "ZunSdk", "Global_platform", "Node"}) do
    cases[#cases + 1] = {name = table_name, expect = expected[table_name],
                         run = function() return Harness.names(_G[table_name]) end}
end
-- A second registration sets the very same functions.
Harness.kept = Harness.kept or {push = Global.PushEvent, state = GameState.GetGameState}
cases[#cases + 1] = {name = "same functions after registering again", expect = true,
                     run = function()
                         return Global.PushEvent == Harness.kept.push and GameState.GetGameState == Harness.kept.state
                     end}
Harness.run("names", cases)

function NameCases_Init() end
