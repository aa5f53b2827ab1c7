// The player model: the one picture of the logged-in player that every
// request reads its session header from and every reply handler writes.
//
// It holds the 64-bit player id and the session key, 35 integer attributes
// by PLAYER_DATA index, the name, the client version text, the server-time
// offset, the skill open levels and the feature slices. It owns one request
// operation per client message; the reply handlers (player_handlers.h) fill
// it. The owned items and decks are its companion CPlayerCardData.
//
// Lifecycle: `SharedData` creates it (the constructor runs `ResetData`); the
// start-up runs `Init` once the tables are loaded; entering the login state
// runs `ResetData`, which keeps the identity; a patch restart releases it
// with `PurgeShared`. Main thread only.
//
// Events: handlers queue events through the sink the start-up installs
// (`SetEventSink`); without one they are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/node.h"
#include "net/codec.h"
#include "net/msg_cache.h"
#include "player/player_submodels.h"

// The dungeon commands of SendMsgCopyOperate.
enum COPY_CMD : int {
    COPY_CMD_START = 0,
    COPY_CMD_STOP = 1,
    COPY_CMD_GIVEUP = 2,
    COPY_CMD_WIPEOUT = 3,
    COPY_CMD_INFO = 4,
    COPY_CMD_RESET = 9,
};

// The friend commands: what SendMsgFriendCmd sends, and the second argument
// of GED_FRIEND_OP_RESULT naming the reply it reports. 2 and 3 are the two
// answers to an invitation; the server reads the number.
enum FRIEND_CMD : int {
    FRIEND_CMD_INVITE = 0,
    FRIEND_CMD_LIST_FRIEND = 1,
    FRIEND_CMD_ACCEPT_INVITE = 2,
    FRIEND_CMD_REFUSE_INVITE = 3,
    FRIEND_CMD_DELETE = 4,
    FRIEND_CMD_LIST_INVITE = 5,
    FRIEND_CMD_RESPONSE_INVITE = 7,
    FRIEND_CMD_NEW_INVITE_NOTIFY = 8,
    FRIEND_CMD_REMOVE_NOTIFY = 9,
    FRIEND_CMD_NEW_FRIEND_NOTIFY = 10,
};

// The mail box commands of SendMsgMailOtherOperate.
enum MAIL_CMD : int {
    MAIL_CMD_LIST = 0,
    MAIL_CMD_READ = 2,
    MAIL_CMD_DELETE = 3,
};

// The shop commands; refresh appears only as an event argument.
enum SHOP_CMD : int {
    SHOP_CMD_LIST = 0,
    SHOP_CMD_BUY = 2,
    SHOP_CMD_REFRESH = 4,
};

// The prop commands: 1 buys a prop, any other value uses one.
enum PROP_CMD : int {
    PROP_CMD_BUY = 1,
};

enum TASK_CMD : int {
    TASK_CMD_COMPLETE = 0,
    TASK_CMD_UPDATE = 1,
};

// The settings of SendMsgSystemSetting; 2, 4 and values above 6 select none.
enum SETTING_CMD : int {
    SETTING_CMD_BASE = 0,
    SETTING_CMD_CARDBACK = 1,
    SETTING_CMD_DIALOGUE = 3,
    SETTING_CMD_ROLENAME = 5,
    SETTING_CMD_PORTRAIT = 6,
};

// The ladder commands: 5 asks for the win ranking.
enum LADDER_CMD : int {
    LADDER_CMD_WIN_RANK = 5,
};

// A reply's result code as events carry it; no values are named.
enum RESULT : int {};

enum PLAYER_DATA : int {
    PLAYER_DATA_LEVEL = 0,
    PLAYER_DATA_STAMINA = 4,
    PLAYER_DATA_LADDER_GROUPS = 10,
    PLAYER_DATA_SKIN = 24,
    PLAYER_DATA_GUIDE = 29,
    PLAYER_DATA_STAMINA_MAX = 31,
    PLAYER_DATA_STAMINA_SECONDS = 33,
    PLAYER_DATA_STAMINA_POINTS = 34,
    PLAYER_DATA_COUNT = 35
};

class CPlayerData : public eng::Node {
public:
    static constexpr int kSkillSlots = 100;
    static constexpr int kSkillShows = 100;

    static CPlayerData* SharedData();
    // The model if it exists; never creates it.
    static CPlayerData* existing();
    static void PurgeShared();

    using EventSink = std::function<void(int id, const std::vector<std::string>& args)>;
    static void SetEventSink(EventSink sink);
    static void PushEvent(int id, const std::vector<std::string>& args = {});
    // The prompt event with its text key.
    static void PushPrompt(const char* key);

    ~CPlayerData() override;

    void Init();
    void ResetData();

    // ---- identity
    std::int64_t GetPlayerId() const { return m_playerId; }
    std::int32_t GetSessionKey() const { return m_sessionKey; }
    void SetPlayerId(std::int64_t id) { m_playerId = id; }
    void SetSessionKey(std::int32_t key) { m_sessionKey = key; }
    XNetProto::session_t Session() const {
        XNetProto::session_t s;
        s.user_id = m_playerId;
        s.session_key = m_sessionKey;
        return s;
    }

    // ---- attributes
    int GetPlayerData(int index) const;
    void SetPlayerData(int index, int value);
    static int Get(int index) { return SharedData()->GetPlayerData(index); }
    static void Set(int index, int value) { SharedData()->SetPlayerData(index, value); }
    // Copies all 35 attributes when `length` is 140 bytes; 1, else 0.
    int InitPlayerData(const int* values, int length);
    void SetPlayerName(const char* name) {
        if (name) m_name = name;
    }
    const std::string& GetPlayerName() const { return m_name; }

    // ---- time and version
    const std::string& GetVersion();
    // Server time in whole seconds: the engine clock's epoch seconds plus the
    // offset of the last time sync.
    int GetCurTime() const;
    void SetServerTimeOffset(std::int32_t offset) { m_timeOffset = offset; }
    std::int32_t GetServerTimeOffset() const { return m_timeOffset; }

    // Slot i opens at the level in the first cell of line i of table "level";
    // -1 for slots the table has no line for and above 99.
    int GetSkillOpenLevel(unsigned slot) const;
    void InitSkillOpenLevel();

    // ---- requests of the owned items
    int SendMsgGetItemPack(int kind);
    int SendMsgItemChange(int key);
    int SendMsgCompose(int cardId, int arg);
    int SendMsgDecompose(int mode, int cardId);
    int SendMsgLottery(int) { return 0; }
    // A developer command line for the game server, sent as it is: whether
    // the player may run it is the server's to decide.
    int SendMsgGm(const char* text);
    int SendMsgSavePvpOperate(LADDER_CMD ladderCmd, int deckChoice);

    // ---- login and account (player_login.cpp)
    // The channel every login request names.
    static constexpr const char* kLoginChannel = "538639282";
    // The account login: the account (local double-byte text, sent as
    // UTF-8), the password kept by the local settings, the platform session
    // text and the device id. The password, the session and the device id
    // are secrets: marked, never logged.
    void SendMsgLogin(int loginType, const std::string& account, const std::string& session,
                      const std::string& deviceId, bool showWaiting);
    // The key login from the local settings' server login type, platform
    // account id and password.
    void SendMsgLoginByKey();
    int SendMsgGetPlayerData();
    // Also the network manager's keep-alive; never awaited, no indicator.
    static int SendMsgSyncTime();
    // Its reply has no handler: its arrival closes the connection.
    int SendMsgLogout();

    // ---- friends and invitations
    void PushFriendData(const FriendData& f) { m_friends.push_back(f); }
    void ClearFriendData();
    const FriendData* GetFriendData(unsigned index) const;
    const FriendData* GetFriendDataByGuid(std::int64_t id) const;
    bool CheckIsMyFriendByGuid(std::int64_t id) const { return GetFriendDataByGuid(id) != nullptr; }
    bool IsMyFriend(const std::string& name) const;
    void RemoveFriendDataByGuid(std::int64_t id);
    int GetFriendNumber() const { return static_cast<int>(m_friends.size()); }
    void SetFriendTotalNumber(int n) { m_friendTotal = n; }
    int GetFriendTotalNumber() const { return m_friendTotal; }
    void PushFirendMessage(const FriendMessage& m) { m_friendMessages.push_back(m); }
    void ClearFriendMessage() { m_friendMessages.clear(); }
    const FriendMessage* GetFriendMessage(unsigned index) const;
    const FriendMessage* GetFriendMessageByGuid(std::int64_t id) const;
    int GetFriendMessageNumber() const { return static_cast<int>(m_friendMessages.size()); }
    void RemoveFriendMsgByID(std::int64_t id);

    // Friend commands: 1 list friends, 2 and 3 answer an invitation, 4 delete
    // a friend, 5 list invitations; any other sends nothing (0).
    int SendMsgFriendCmd(FRIEND_CMD cmd, std::int64_t id, int first, int second);
    int SendMsgGetFriendList(int first, int second) {
        return SendMsgFriendCmd(FRIEND_CMD_LIST_FRIEND, 0, first, second);
    }
    int SendMsgGetFriendMailList(int first, int second) {
        return SendMsgFriendCmd(FRIEND_CMD_LIST_INVITE, 0, first, second);
    }
    // The name is local double-byte text unless `utf8` is true.
    int SendMsgFriendInvite(FRIEND_CMD cmd, std::int64_t id, const std::string& name, bool utf8);
    int SendMsgFriendChallenge(std::int64_t friendId);
    int SendMsgFriendChallengeCancel(int serial);
    int SendMsgFriendAgreeChallenge(int serial, int answer);
    int SendMsgFriendChallengeEnqueue(int choice1, int choice2);
    int SendMsgFriendChallengeDequeue();

    // ---- mail boxes 0 to 4 by 64-bit mail id; other types are ignored
    static constexpr int kMailBoxes = 5;
    void SetMailInfoToMap(int type, std::int64_t id, const sMailData& mail);
    const sMailData* GetMailInfoByMailId(int type, std::int64_t id) const;
    std::int64_t GetMailIdByIndex(int type, unsigned index) const;
    int GetMailListCount(int type) const;
    int GetMailTypeByMailID(std::int64_t id) const;
    void DeleteMailByMailId(int type, std::int64_t id);
    void ClearMailInfo(int type);
    void SetMailReadStatus(int type, std::int64_t id);
    void PushAffixInfoToMap(int type, std::int64_t id, const std::string& content, const sAffixData& affix, int affix6);
    // Mail commands: 0 list a box (value = type, first/second = range),
    // 2 read and 3 delete the mail id; any other sends nothing (0).
    int SendMsgMailOtherOperate(MAIL_CMD cmd, std::int64_t id, int value, unsigned first, unsigned second);
    // The two texts are local double-byte text; the command is not sent.
    int SendMsgMailWriteOperate(MAIL_CMD cmd, std::int64_t to, const std::string& text1, const std::string& text2);

    // ---- shops 0 to 2 and their buy-back lists; other categories are ignored
    static constexpr int kShops = 3;
    // `part` 0 clears the shop record, 1 the buy-back list.
    void ClearShopData(int category, int part);
    const sShopGoodsInfo* GetShopInfo(int category) const;
    void AddShopInfo(int category, const sShopGoodsInfo& goods);
    void SetShopBuyTimes(int category, int goodsId, int count);
    void AddShopBuyBackInfo(int category, int id);
    int GetShopBuyBackCount(int category) const;
    // Shop commands: 0 list, 2 buy; any other sends nothing (0).
    int SendMsgShopBuy(int category, SHOP_CMD cmd, int goodsId);
    int SendMsgShopRefresh(int category, SHOP_CMD cmd);
    // Prop command 1 buys the prop, any other uses it.
    int SendMsgUseProp(PROP_CMD cmd, int propId, int value);
    int SendMsgExchangeGift(const std::string& code);
    // Asks the server to credit a paid order; not awaited.
    int SendMsgOrderVerity(const std::string& orderId);
    int SendMsgShopSell(int, SHOP_CMD, int, int, int) { return 0; }
    int SendMsgBuyPhysical() { return 0; }
    int SendMsgGetStrengh() { return 0; }

    // ---- tasks
    void PushTask(const sTaskInfoList& t) { m_tasks.push_back(t); }
    void ClearTaskList() { m_tasks.clear(); }
    const sTaskInfoList* GetTask(unsigned index) const { return index < m_tasks.size() ? &m_tasks[index] : nullptr; }
    int GetTaskSize() const { return static_cast<int>(m_tasks.size()); }
    void RemoveTask(unsigned index);
    void SetAllTaskNewFlagFalse();
    void setTaskUserRefreshTime(int t) { m_taskRefreshTimes[0] = t; }
    void setTaskSysRefreshTime(int t) { m_taskRefreshTimes[1] = t; }
    int getTaskUserRefreshTime() const { return m_taskRefreshTimes[0]; }
    int getTaskSysRefreshTime() const { return m_taskRefreshTimes[1]; }
    void SetTaskDrawCount(int n) { m_taskDrawCount = n; }
    int GetDailyCount() const { return m_dailyCount; }
    void SetDailyCount(int n) { m_dailyCount = n; }
    // Task commands: 0 complete, 1 update; any other sends nothing (0).
    int SendMsgGetTaskList();
    int SendMsgTaskOperate(TASK_CMD cmd, int taskId);

    // ---- sign-in kinds 0 and 1; other kinds are ignored
    void SetSigninInfo(int kind, const sSigninInfo& info);
    void SetSignin(int kind);
    void ClearSigninInfo(int kind);
    const sSigninInfo* GetSigninInfo(int kind) const { return kind == 0 || kind == 1 ? &m_signin[kind] : nullptr; }
    int SendMsgSignIn(int kind);
    int SendMsgGetSignInInfo(int kind);

    // ---- dailies
    void PushDaily(const sDailyInfo& d) { m_dailies.push_back(d); }
    void UpdateDaily(const sDailyInfo& d);
    const sDailyInfo* GetDaily(unsigned index) const { return index < m_dailies.size() ? &m_dailies[index] : nullptr; }
    int GetDailySize() const { return static_cast<int>(m_dailies.size()); }
    void ClearDailyList() { m_dailies.clear(); }

    // ---- activities by group id
    void PushActivity(int group, const sActivity& a) { m_activities[group].push_back(a); }
    void ClearActivity() { m_activities.clear(); }
    int GetActivityCount() const { return static_cast<int>(m_activities.size()); }
    int GetActivityGroupID(int n) const;
    int GetActivityGroupCount(int group) const;
    const sActivity* GetActivityInfo(int group, int index) const;
    int sendMsgCelebrateList();
    int sendMsgCelebrateComplete(int activityId);
    // Asks for the notice flags.
    int SendMsgCheckNew();

    // ---- cosmetic settings, dialogue groups 0 to 3, skill shows, the guide
    void SetBackGroud(int group, int id);
    int GetBackGroudIdByGroup(int group) const { return group >= 0 && group < 3 ? m_backgrounds[group] : 0; }
    void AddTemDialogue(int id) { m_tempDialogues.push_back(id); }
    void RemoveTemDialogue() { m_tempDialogues.clear(); }
    void AddTemDialogueToGroup(int group);
    void AddDialogueToGroup(int group, int id);
    void ClearDialogueGroup(int group);
    int GetDialogueSize(int group) const;
    int GetDialogueIdByIndex(int group, unsigned index) const;
    // Kept only with the skill-show table loaded, for slots 0 to 99 and
    // show ids below its row count.
    void InitItemSkillShow(unsigned slot, int showId);
    int GetItemSkillShowIdBySkillId(unsigned slot) const { return slot < kSkillShows ? m_skillShows[slot] : -1; }
    int getBeginnerGuidFinish() const { return m_guideStep; }
    int getBeginnerGuidBuriedPoint() const { return m_guideStep + m_guideCounter; }
    // A new step restarts the counter; with `send` the step goes to the server.
    void setBeginnerGuidFinish(int step, bool send);
    // Setting commands: 0 base, 1 card back, 3 dialogue (the first four
    // temporary ids), 5 role name (local double-byte text), 6 portrait; any
    // other sends nothing (0).
    int SendMsgSystemSetting(SETTING_CMD cmd, int value, const std::string& text);
    int SendMsgSetBackGround(int group, int id);
    int SendMsgGetBackGround();
    int SendMsgSettingSkillShow(int showId, bool enabled);
    int sendMsgGuide();
    // Advances the counter (999 wraps to 0) and reports step + counter.
    int sendBeginnerGuidBuriedPoint(const std::string& point);
    int queryMsgGuide() { return 0; }

    // ---- ranking pages, the arena run, the draft hall
    CPVPRank& GetPVPRank() { return m_ranking; }
    CArenaHall& GetArenaHall() { return m_arena; }
    CBullHall& GetBullHall() { return m_draft; }
    void ResetArenaInfo() { m_arena.ResetArenaHall(); }
    void PushRandCardsToArena(int index, int cardId);
    void ResetArenaRandCards();
    void InitArenaInfo(const CArenaHall& hall);
    // Ladder command 5 asks for the win ranking, any other the score ranking.
    int SendMsgLadder(LADDER_CMD cmd, int page);
    int SendMsgGetArenaInfo();
    int SendMsgBuyTicket(int value1, int value2);
    int SendMsgArenaSelectCard();
    int SendMsgArenaSelectSkill();
    int SendMsgArenaGiveUP();
    int SendMsgDraftBull() { return 0; }
    int SendMsgBullSelect(int, int, int, int) { return 0; }
    int SendMsgBullReset() { return 0; }

    // ---- the championship and the single-elimination match
    void ClearChampionShipData() { m_championship.Reset(); }
    void AddChampionShipInfo(const sChampionShip& c) { m_championship = c; }
    const sChampionShip& GetChampionShipInfo() const { return m_championship; }
    void SetMatchBaseInfo(const sMatchBaseInfo& b) { m_matchBase = b; }
    const sMatchBaseInfo& GetMatchBaseInfo() const { return m_matchBase; }
    void InitMatchRound(int n) { m_matchRounds.assign(n > 0 ? n : 0, {}); }
    void PushMatchInfo(int round, const sMatchInfoEachRound& info);
    const sMatchInfoEachRound* GetMatchInfo(int round, int index) const;
    int GetMatchRoundCount() const { return static_cast<int>(m_matchRounds.size()); }
    int SendMsgGetChampionShipInfo();
    int SendMsgGiveupChampionShip();
    int SendMsgGetSgmatchInfo(int matchType);
    int SendMsgGiveUpSgmatch(int matchType);

    // ---- dungeon progress (player_copy.cpp)
    // The stop request's outcome for any reported outcome but a win.
    static constexpr std::int32_t kCopyStopLost = 512;
    // Builds the stage list and the stage maps from table "copy" (cell 1
    // stage id, 3 copy type, 7 star level, 14 required copy). Record i of the
    // stage list carries row i's stage id; the list is addressed by stage id
    // as position, and ids beyond the list are skipped. A copy type's enemy
    // slot is slot (type mod 7), created up to that slot when missing.
    void InitCopyData();
    void InitCopyStage();
    void AddCopyToStage(int stageId, int copyId, int star);
    void AddCopyToStageToCopyType(int copyType, int stageId, int copyId, int star);
    sCopyEnemy* GetEnemyByEnemyId(int stageId, int copyType);
    sCopyStage* GetCopyStageA(unsigned stageIndex);
    sCopyEnemy* GetCopyEnemy(unsigned stageIndex, unsigned copyType);
    void PushCopyInfo(int copyId, int flag);
    sCopyEnemy::Entry* GetCopyInfo(unsigned stageIndex, unsigned copyType, unsigned star);
    void AddPassedCopy(int copyId, int joinCount, int resetCount);
    void UpdateCopyStagePassStatus();
    int GetStageCount() const { return static_cast<int>(m_stagesById.size()); }
    const CCopyStage* GetCopyStage(int stageId) const;
    int GetCopyCount(int stageId, int star) const;
    int GetCopyIDByIndex(int stageId, int star, int index) const;
    int GetStarPassedNumInStage(int stageId, int star) const;
    bool IsStarPassedInStage(int stageId, int star) const;
    bool IsStagePassed(int stageId) const;
    bool IsStageOpen(int stageId) const;
    int GetMaxOpenStar(int stageId) const;
    int GetMaxOpenCopyStar(int copyId) const;
    int GetStageCountByCopyType(int copyType) const;
    void GetStageMaxMinByCopyType(int copyType, int& maximum, int& minimum) const;
    int GetCopyIDByCopyType(int copyType, int stageId, int star, int index) const;
    bool IsCopyPassed(int copyId) const { return m_passedCopies.count(copyId) != 0; }
    bool IsCopyOpen(int copyId) const;
    int GetJoinCount(int copyId) const;
    int GetPassedCopyResetcount(int copyId) const;
    int GetLastPassedCopy() const;
    // Fixed at its first call after Init or ResetData.
    int GetLastJoinCopy();
    // The last joined copy as stored: -1 until something sets it.
    int GetCurJoinCopy() const { return m_lastJoinCopy; }
    void SetLastJoinCopy(int copyId) { m_lastJoinCopy = copyId; }
    int GetLastOpenCopy();
    int GetStarRewardID(const char* name) const;
    int GetStarRewardRecorder(int index) const;
    void PushStarRewardRecorder(int value) { m_starRewardRecorder.push_back(value); }
    void ClearStarRewardRecorder() { m_starRewardRecorder.clear(); }
    int GetStarRewardNum(int) const { return static_cast<int>(m_starRewardIds.size()); }
    int GetCopyTowerIdByIndex(int index) const { return index >= 0 && index < 3 ? m_towerIds[index] : -1; }
    void SetCopyTowerIds(const std::int32_t* ids, int count);
    // Always 0; a command without a message sends nothing.
    int SendMsgCopyOperate(COPY_CMD cmd, int a, int b);
    int SendMsgSaveCopyOperate(COPY_CMD cmd, int deckChoice);
    int SendMsgGetCopyTowerInfo(int refresh);
    AwardData& GetAwardData() { return m_award; }

    // ---- local battle set-up (copy_setup.cpp)
    // Deck choice: low 16 bits the deck slot, high 16 bits the skill group.
    void InitCopyCard(int deckChoice, int copyId);
    void StartNewPlayerCopy(int copyId);
    void InitCopyCardPlan(bool ownSide, int planId, int deckChoice);
    void InitCopyCardPlan_SelfCardPool(int deckSlot);
    void InitCopyCardPlan_SelfCmdSill(int skillGroupId);
    void InitCombatSkins(bool ownSide, int planId, int skillGroupId);
    int GetMyStageIdBySkillGroup(int skillGroupId);

    // ---- server-driven battles (combat_handlers.cpp)
    // Command 1 leaves the queue, 11 surrenders, 13 asks for the snapshot of
    // (round, state); any other sends nothing.
    int SendMsgCombat(int command, int round, int state);
    // Each value cut to its low 8 bits.
    int SendMsgCombatEnqueue(int kind, int a, int b);

    // ---- a few slice values other parts read
    int GetCurrentCopyId() const { return m_currentCopyId; }
    void SetCurrentCopyId(int id) { m_currentCopyId = id; }
    int GetGuideStep() const { return m_guideStep; }
    int GetBackgroundId(int group) const { return group >= 0 && group < 3 ? m_backgrounds[group] : -1; }
    int GetSkillShowId(int index) const { return index >= 0 && index < kSkillShows ? m_skillShows[index] : -1; }
    int GetTaskRefreshTime(int which) const { return which >= 0 && which < 2 ? m_taskRefreshTimes[which] : -1; }
    int GetTaskDrawCount() const { return m_taskDrawCount; }
    int GetServerBattleId() const { return m_serverBattleId; }
    void SetServerBattleId(int id) { m_serverBattleId = id; }
    int GetGuideCounter() const { return m_guideCounter; }

private:
    CPlayerData();

    std::int32_t m_sessionKey = -1;
    std::int64_t m_playerId = 0;
    std::int32_t m_attributes[PLAYER_DATA_COUNT] = {};
    std::string m_name;
    std::vector<sCopyStage> m_stageList;
    std::vector<std::int32_t> m_starRewardRecorder;
    std::string m_version;
    std::map<int, CCopyStage> m_stagesById;
    std::map<int, CCopyObj> m_passedCopies;
    std::int32_t m_lastJoinCopy = -1;
    std::map<std::string, int> m_starRewardIds;
    std::map<int, std::map<int, CCopyStage>> m_stagesByType;
    std::int32_t m_taskRefreshTimes[2] = {0, 0};
    std::vector<sTaskInfoList> m_tasks;
    std::int32_t m_dailyCount = 0;
    std::int32_t m_taskDrawCount = 0;
    AwardData m_award;
    std::vector<FriendData> m_friends;
    std::vector<FriendMessage> m_friendMessages;
    std::int32_t m_friendTotal = 0;
    std::map<std::int64_t, sMailData> m_mailBoxes[5];
    sSigninInfo m_signin[2];
    sShopGoodsInfo m_shops[3];
    std::vector<std::int32_t> m_buyBack[3];
    std::int32_t m_timeOffset = 0;
    CPVPRank m_ranking;
    CArenaHall m_arena;
    CBullHall m_draft;
    sChampionShip m_championship;
    std::vector<sDailyInfo> m_dailies;
    std::vector<std::int32_t> m_tempDialogues;
    std::vector<std::int32_t> m_dialogueGroups[4];
    std::int32_t m_skillShows[kSkillShows];
    std::int32_t m_currentCopyId = -1;
    std::int32_t m_serverBattleId = -1;
    std::int32_t m_guideStep = 1;
    std::int32_t m_guideCounter = 0;
    std::int32_t m_skillOpenLevels[kSkillSlots];
    std::int32_t m_towerIds[3] = {-1, -1, -1};
    std::map<int, std::vector<sActivity>> m_activities;
    sMatchBaseInfo m_matchBase;
    std::vector<std::vector<sMatchInfoEachRound>> m_matchRounds;
    std::int32_t m_backgrounds[3] = {-1, -1, -1};
};

namespace player {

// The request pattern: a new message of type Msg wrapped in an autoreleased
// CMsgCache, the session header from the player model (for the messages that
// have one: the login and registration requests obtain it instead), the
// message's own fields from `fill`, handed to the network manager with the
// waiting indicator unless `show` is false. Non-zero when the request was
// queued.
template <class Msg, class Fill>
int SendRequest(Fill&& fill, bool show = true);

int SendCache(CMsgCache* cache, bool show);

template <class Body, class = void>
struct HasSession : std::false_type {};
template <class Body>
struct HasSession<Body, std::void_t<decltype(std::declval<Body&>().session)>> : std::true_type {};

template <class Msg, class Fill>
int SendRequest(Fill&& fill, bool show) {
    auto* message = new Msg();
    auto* cache = new CMsgCache(message);
    cache->autorelease();
    if constexpr (HasSession<decltype(message->body)>::value)
        message->body.session = CPlayerData::SharedData()->Session();
    fill(message->body);
    return SendCache(cache, show);
}

// The two account requests the login screens build: registration of an
// account (the name local double-byte text) and creation of its role (the
// role name local double-byte text), both with the local settings' password
// and the login channel. Non-zero when queued.
int SendRegUser(int loginType, const std::string& name);
int SendCreateRole(int loginType, const std::string& roleName, int choice);

}  // namespace player
