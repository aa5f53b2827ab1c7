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
    int SendMsgSavePvpOperate(int ladderCmd, int deckChoice);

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
// CMsgCache, the session header from the player model, the message's own
// fields from `fill`, handed to the network manager with the waiting
// indicator unless `show` is false. Non-zero when the request was queued.
template <class Msg, class Fill>
int SendRequest(Fill&& fill, bool show = true);

int SendCache(CMsgCache* cache, bool show);

template <class Msg, class Fill>
int SendRequest(Fill&& fill, bool show) {
    auto* message = new Msg();
    auto* cache = new CMsgCache(message);
    cache->autorelease();
    message->body.session = CPlayerData::SharedData()->Session();
    fill(message->body);
    return SendCache(cache, show);
}

}  // namespace player
