-- The names registered in every class table, against the lists of the
-- functions built so far. The start-up runs this after each registration
-- (the first start-up and every patch restart).
local expected = {
    Global = "AddDelayGroupCommand AllUIHide AnalysisTable ClearDelayGroupCommand GameQuit GetAnalyseStrByDic"
        .. " GetBufferMD5 GetCardCount GetCardIndexById GetCardInfo GetCardInfoTableNum GetCardSortIndex"
        .. " GetClientVer GetContentScaleFactor GetDevicePlatform GetEventParam GetGameRunTime"
        .. " GetHighAndLowBit GetInt32Bit GetItemIDByCardID GetLocalTime GetLottery GetLotteryNum"
        .. " GetResendCount GetSmileRecommendCardGroupById GetStageInfor GetTableDataByLineIndex"
        .. " GetTableDataByName GetTableDataByType GetTableData_Buff GetTableData_BuffShow"
        .. " GetTableData_CardAction GetTableData_CardBubbling GetTableData_CardDeployAI"
        .. " GetTableData_CardInfo GetTableData_CardRace GetTableData_CardSkill GetTableData_CardVoice"
        .. " GetTableData_Championaward GetTableData_Charge GetTableData_CombatSceneShow GetTableData_Copy"
        .. " GetTableData_CopyAwardBase GetTableData_CopyAwardItem GetTableData_CopyBase"
        .. " GetTableData_CopyDesc GetTableData_CopyEnemy GetTableData_CopyJoin GetTableData_CopyPlace"
        .. " GetTableData_CopyPlan GetTableData_CopyTalk GetTableData_DeckIntro GetTableData_FriendHead"
        .. " GetTableData_GetArenaAward GetTableData_GetDraftbullCount GetTableData_GetDraftbullOnTurn"
        .. " GetTableData_GetGoldHand GetTableData_GetItemBase GetTableData_GetItemCardBack"
        .. " GetTableData_GetItemDialogue GetTableData_GetItemGiftBox GetTableData_GetItemSkillShow"
        .. " GetTableData_GetItemStage GetTableData_GetMonthPrize GetTableData_GetMonthPrizeCount"
        .. " GetTableData_GetPvpGroup GetTableData_GetRandName GetTableData_GetRankTitle"
        .. " GetTableData_GetWeekPrize GetTableData_GetWeekPrizeCount GetTableData_GuildSound"
        .. " GetTableData_ItemSkill GetTableData_ItemTicket GetTableData_Itemhero GetTableData_Language"
        .. " GetTableData_Level GetTableData_LevelGetSkill GetTableData_NewPlayerSignIn"
        .. " GetTableData_Physical GetTableData_Product GetTableData_Prompt GetTableData_PvpRobot"
        .. " GetTableData_PvpShop GetTableData_RandomName GetTableData_ResetCopy GetTableData_SelectLogic"
        .. " GetTableData_Sgmatch GetTableData_SgmatchReward GetTableData_SignIn GetTableData_Skill"
        .. " GetTableData_SkillShow GetTableData_TaskReward GetTableData_TextPic GetTableData_Tips"
        .. " GetTableData_Vip GetTableLineNumByName GetTalkInfo GetTalkListByKey GetTargetBusinessPlatform"
        .. " GetUIInterface GetUINodeScreenRect GetUIRootLayer GetUIScaleFactor GetUrlDecode GetUrlEncode"
        .. " GetWideCountFromUtf8 HasEventParam HideWebView IsBackgroundMusicEnable IsDebugModel"
        .. " IsEffectEnable IsNeedResendMsg IsResUpdataEnable IsUIShow NeedShowBlackCurtain"
        .. " NewCommandRegister PlayEffect PlayEffectWithKey PreLoadBackgroundMusic PreLoadEffect"
        .. " PreLoadEffectWithKey PushEvent ReleaseUnusedRes RemoveAllLottery ResendMsgCache"
        .. " SendClientUrlRequest SendMsgDecompose SendMsgGetRecommendCardGroupInfo SendMsgGm SendMsgLottery"
        .. " SendMsgSaveRecommendCardGroup SendMsgSmileRecommendCardGroup SetAckFinishEvent"
        .. " SetBackgroundMusic SetBackgroundMusicEnable SetBackgroundMusicVolume SetConnectMode"
        .. " SetDisconnectPromptShow SetEffectEnable SetEffectsVolume SetFreeUnusedUIInterval"
        .. " SetUIActionDelayTime ShowMessageBox ShowWebView StopBackgroundMusic StopEffectWithKey"
        .. " TestCombatPvp Trace UICommandRegister UIHide UIListFadeIn UIListFadeOut UIListShiftIn"
        .. " UIListShiftOut UINodeFadeIn UINodeFadeOut UIShow UnLoadEffect UnLoadEffectWithKey gettimeofday",
    Combat = "AddCmdSkillTarget AddCmdSkillTargetPos AddInitCard AddInitSkill AnalysisEffectSelectParam Begin"
        .. " CancelDeployCard CardBlink CheckAiDelayDeploy CheckBlink CheckFreezed ClearCmdSkillSelect"
        .. " CloseSchedule ClrCmdSkillTarget ComputerDeployCard ComputerUseCmdSkill DeployCard End GetAreaCardNum"
        .. " GetCardTabID GetCmdHP GetCmdSP GetCmdSkill GetCmdSkillCostSp GetCmdSkillItemID"
        .. " GetCmdSkillManualSelectNum GetCmdSkillNum GetCmdSkillSelectableTargetPos GetCmdSkillSelected"
        .. " GetCmdSkillSelectedTargetNum GetCmdSkillValidCount GetCombatCopyID GetCombatResult GetCombatSkins"
        .. " GetCombatType GetCompetitorInfo GetCurRoundDeployLeaderShip GetDeployCard GetDeployCardCount"
        .. " GetDeployNum GetEnemyCamp GetHostCamp GetNPCID GetObjectArea GetObjectAttack GetObjectBlinkPos"
        .. " GetObjectBuffId GetObjectBuffNum GetObjectCamp GetObjectDeployFlag GetObjectHP GetObjectID"
        .. " GetObjectMaxHP GetObjectOldArea GetObjectOldPos GetObjectPos GetObjectTabHP GetObjectTabLeaderShip"
        .. " GetObjectType GetRecordBatchEntryNum GetRecordBatchNum GetRecordBuffofEntrySkill GetRecordEffect"
        .. " GetRecordEffectofEntrySkill GetRecordEntryBuff GetRecordEntrySkill GetRecordEntryType"
        .. " GetRecordEntryVictim GetRecordKillList GetRecordQueueIdList GetRound GetRoundDeployNum"
        .. " GetSkillShowId GetSkillUsePos GetStateID GetStateTimer GetStubObjByCampPos GetUrgentFlag"
        .. " InitRoundConfig IsCmdSkillDisabled IsCmdSkillId IsDeployCard IsEnd OperationDone RecordClear"
        .. " RedeployCard SendMsgCombatReqAllInfo SetCmdSkillSelected SetCombatType SetSchedule"
        .. " SetStateChangeTimer SkillEnd SkillRun TestAutoSelectTarget TestBlink TestCancelDeployCard"
        .. " TestCmdSkillSelect TestDeployCard TestRedeployCard TestSelectTarget TestSkillRun",
    GameState = "GameStateRelease GetDownloadError GetDownloaderState GetGameState InitDownloader IsResChanged"
        .. " ResDownloadAgreed StartDownloader StateChangeToCombat StateChangeToDownload StateChangeToLogin"
        .. " StateChangeToNull StateChangeToRun StopDownloader",
    TalkingData = "AccountInfo AppsFlyerChargeSuccess AppsFlyerCreateRole AppsFlyerCustomEvent AppsFlyerLogin"
        .. " ChargeRequest ChargeSuccess CreateRole CustomEvent LevelUp Login MissionBegin MissionCompleted"
        .. " MissionFailed OnUseItem Purchase",
    ZunSdk = "ZunSdk_Bind ZunSdk_CheckOngoingPurchases ZunSdk_GetInited ZunSdk_GetLogined"
        .. " ZunSdk_GetUserDataFileName ZunSdk_GetUserInfo ZunSdk_Init ZunSdk_LogOut ZunSdk_Login ZunSdk_Pay",
    Global_platform = "",
    CUIInterface = "CreateNewInterface GetExclusiveLevel GetName GetOpacity GetUINodeByName IsDragLocked SetDragLock"
        .. " SetExclusiveLevel SetOpacity",
    CUINode = "CheckContainsByWorldPos GetDebugName GetDeviceConvertPos GetName GetOpacity GetOriginPos"
        .. " GetParentRelativePos GetSize IsEnable RectContainsPoint SetColor SetDebugName SetEnable"
        .. " SetEvent SetOpacity SetOriginPos SetPriority SetSize SetViewCut SetViewCutRect",
    CUICustom = "GetTouchPos",
    CUISkeleton = "GetActionMaxTime InitWithFile PlayAction ResetAction SetActionLoop SetCurrActionFrame SetFlip"
        .. " StopAction",
    CUIText = "AddScriptFunctionOnLength DetachWithIME GetColor GetDockType GetFont GetKeyBoardNotificationInfo"
        .. " GetText GetTextDockType IsReadOnly SetBlinkLabelColor SetColor SetColorPlaceHolder"
        .. " SetDimensions SetDockType SetFont SetIMEKeyBoardType SetInputCountLimit SetInputMask"
        .. " SetMultiLineEnable SetMultiTextWidth SetPlaceHolder SetReadOnly SetText SetTextDockType"
        .. " SetTextFont",
    CUIText_BMFont = "GetText SetFont SetKerning SetScaleSize SetText",
    CUITexture = "CreateProgressTimer GetProgress GetProgressTimer GetTextrueName SetColor SetDrawRect SetFlipX"
        .. " SetFlipY SetProgress SetProgressType SetTextrueName SetTextrueNameAsync SetTextrueNameWithPath"
        .. " SetTextrueNameWithPathAsync SetUseShaderProgram",
    CUISpriteButton = "GetDisableImageName GetNormalImageName GetSelelctImageName GetTounchPos SetDisableImage"
        .. " SetFlipX SetFlipY SetNormalImage SetSelectImage SetSelected",
    CUIList = "AddItemWithUIFileAt AddListItemWithUIFile AddSharedItemAfter AddSharedItemWithUIFile"
        .. " BeginAddItemAt ClearFlag DragEndAnimation GenTagAndPosOnInit GetCurDragItem GetDockType"
        .. " GetItemByTag GetItemCount GetItemDist GetItemIndexByTag GetItemPosition GetListItem"
        .. " GetListItemTotalNum GetListType GetLoadLeft GetLoadRight GetMaxColumnNum GetMenuPos"
        .. " GetPushAlignment GetTouchPos GetTurnPageThreShold GetUIMenu GetVisibleRang GetVisibleTag1"
        .. " HasListFilled MoveListItemToViewTop RecoverPos RemoveAllItem RemoveItem RemoveItemByTag"
        .. " RemoveSharedItem SetDockType SetFlag SetGestureHorizontalEnable SetGestureVerticalEnable"
        .. " SetIndicatingDragThreshold SetIndicatingFreshThreshold SetItemDist SetListType SetMaxColumnNum"
        .. " SetMaxLoadItemAndStep SetMenuPos SetPushAlignment SetTurnPageThreShold SetViewCut"
        .. " SetfixMoveSpeed ShowListAtColumn UpdateAllItemPos",
    CUIEffect = "ResetSystem SetEffectByFile StopSystem",
    CUIActionBtn = "GetDragPos GetTextureName IsDragEnable SetDragEnable SetTexture",
    CUINotePad = "AddNewNote ClearAllNotes GetFont GetFontSize GetLineNumAndSize GetNote GetNoteNum"
        .. " GetNoteOffset GetText SetFont SetFontSize SetIndicatingDragThreshold SetIndicatingFreshThreshold"
        .. " SetNoteOffset SetOverDragEnable SetText SetTextAlignment SetTextLineWidth SetViewCut",
    CUIFloatPad = "AddNewNote ClearAllNotes GetFloatSpeed GetFontName GetFontSize GetNoteInterval GetNoteNum"
        .. " GetNoteOffset IsAbleToAddNewNote SetFloatSpeed SetFontName SetFontSize SetNoteInterval"
        .. " SetNoteOffset",
    CUISliderBar = "GetBtnTextureName GetCapTextureName GetProgress SetBtnTextureName SetCapTextureName SetProgress",
    CUIMapLayer = "createObj",
    CUIUVAnimation = "GetTextrueName SetFlipX SetMaskTextureName SetTextrueName",
    CUIHeatDisturbSprite = "GetTextrueName SetFlipX SetTextrueName",
    CUIFlowBall = "GetProgress SetProgress",
    CUISpine = "AddAnimation ClearSkeletonAnimation SetAnimation SetSkin SetSpineWithFile",
    CUIMenu = "",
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
-- The class tables, then the UI usertypes in the order they are declared.
local tables = {"Global", "Combat", "GameState", "TalkingData", "ZunSdk", "Global_platform", "Node",
                "CUIInterface", "CUINode", "CUITexture", "CUISpriteButton", "CUIText", "CUIList", "CUIEffect",
                "CUISkeleton", "CUICustom", "CUIActionBtn", "CUINotePad", "CUIFloatPad", "CUISliderBar",
                "CUIMapLayer", "CUIUVAnimation", "CUIHeatDisturbSprite", "CUIFlowBall", "CUISpine", "CUIMenu",
                "CUIText_BMFont"}
for _, table_name in ipairs(tables) do
    cases[#cases + 1] = {name = table_name, expect = expected[table_name],
                         run = function() return Harness.names(_G[table_name]) end}
end
-- The UI usertypes' methods together, as registered.
cases[#cases + 1] = {name = "UI methods in all", expect = 207,
                     run = function()
                         local n = 0
                         for _, table_name in ipairs(tables) do
                             if table_name:sub(1, 3) == "CUI" then
                                 for _ in Harness.names(_G[table_name]):gmatch("%S+") do n = n + 1 end
                             end
                         end
                         return n
                     end}
-- A second registration sets the very same functions.
Harness.kept = Harness.kept or {push = Global.PushEvent, state = GameState.GetGameState}
cases[#cases + 1] = {name = "same functions after registering again", expect = true,
                     run = function()
                         return Global.PushEvent == Harness.kept.push and GameState.GetGameState == Harness.kept.state
                     end}
Harness.run("names", cases)

function NameCases_Init() end
