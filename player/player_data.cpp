/*
 * Creates and releases the single player model, resets and fills its basic values, and sends the
 * plain item and deck requests. SharedData builds the model on first use, and its constructor runs
 * ResetData, which also resets the companion card data. Init comes later, because it reads the
 * game tables to build the dungeon indexes and skill levels. Each request only fills its own
 * fields; player::SendRequest adds the session header, and SendCache passes the message to the
 * network manager. Events leave through one sink that is kept apart from the model, so it survives
 * PurgeShared.
 */
#include "player/player_data.h"

#include <cstdio>
#include <cstring>

#include "core/tab/game_table_manager.h"
#include "engine/stage/engine.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"
#include "player/player_card_data.h"

namespace {

CPlayerData* g_player = nullptr;

// A function-local static is built at its first use, so a sink can be installed or asked for at
// any point of start-up.
CPlayerData::EventSink& eventSink() {
    static CPlayerData::EventSink sink;
    return sink;
}

constexpr int kPromptEvent = 205;  // GED_SHOW_PROMPT

}  // namespace

CPlayerData* CPlayerData::SharedData() {
    // The pointer is set only after the constructor returns. Nothing that ResetData runs may call
    // SharedData, or it would start constructing a second model, and so on without end.
    if (!g_player) g_player = new CPlayerData();
    return g_player;
}

CPlayerData* CPlayerData::existing() { return g_player; }

void CPlayerData::PurgeShared() {
    CPlayerData* p = g_player;
    // Cleared before the release, so code run during destruction sees no model through existing().
    g_player = nullptr;
    if (p) p->release();
}

void CPlayerData::SetEventSink(EventSink sink) { eventSink() = std::move(sink); }

void CPlayerData::PushEvent(int id, const std::vector<std::string>& args) {
    if (eventSink()) eventSink()(id, args);
}

void CPlayerData::PushPrompt(const char* key) { PushEvent(kPromptEvent, {key}); }

CPlayerData::CPlayerData() {
    // Set here because ResetData leaves these levels alone: they come from a table, not from the
    // login.
    for (auto& level : m_skillOpenLevels) level = -1;
    ResetData();
}

CPlayerData::~CPlayerData() = default;

void CPlayerData::Init() {
    m_passedCopies.clear();
    m_lastJoinCopy = -1;
    m_arena.Reset();
    m_draft.Reset();
    m_ranking.Reset();
    InitCopyData();
    InitSkillOpenLevel();
}

// Besides the identity, the stage indexes and skill open levels built by Init stay, so a new login
// needs no second table pass.
void CPlayerData::ResetData() {
    CPlayerCardData::Shared()->ResetData();
    m_dailyCount = 0;
    m_friendTotal = 0;
    m_tasks.clear();
    for (auto& box : m_mailBoxes) box.clear();
    for (auto& s : m_signin) s.Reset();
    m_arena.Reset();
    m_draft.Reset();
    m_ranking.Reset();
    m_passedCopies.clear();
    m_lastJoinCopy = -1;
    m_currentCopyId = -1;
    for (auto& a : m_attributes) a = 0;
    m_attributes[PLAYER_DATA_LEVEL] = 1;
    for (auto& s : m_shops) s.Reset();
    for (auto& b : m_buyBack) b.clear();
    for (auto& b : m_backgrounds) b = -1;
    m_championship.Reset();
    m_timeOffset = 0;
    m_tempDialogues.clear();
    for (auto& g : m_dialogueGroups) g.clear();
    for (auto& s : m_skillShows) s = -1;
    for (auto& t : m_towerIds) t = -1;
    m_guideStep = 1;
    m_version.clear();
    m_matchRounds.clear();
}

int CPlayerData::GetPlayerData(int index) const {
    if (index < 0 || index >= PLAYER_DATA_COUNT) return -1;
    return m_attributes[index];
}

void CPlayerData::SetPlayerData(int index, int value) {
    if (index < 0 || index >= PLAYER_DATA_COUNT) return;
    m_attributes[index] = value;
}

// The length is in bytes, not elements: 35 attributes of 4 bytes make 140, and passing 35 is
// refused. A wrong size changes nothing, so the attributes are never half replaced.
int CPlayerData::InitPlayerData(const int* values, int length) {
    if (!values || length != static_cast<int>(sizeof m_attributes)) return 0;
    std::memcpy(m_attributes, values, sizeof m_attributes);
    return 1;
}

const std::string& CPlayerData::GetVersion() {
    if (m_version.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%x.%x.%x.%x", 1, 0, 6, 0);
        m_version = text;
    }
    return m_version;
}

// Between syncs the time runs on the local clock; after ResetData the offset is 0 until the next
// sync.
int CPlayerData::GetCurTime() const { return static_cast<int>(eng::engine().clock().epochSeconds() + m_timeOffset); }

int CPlayerData::GetSkillOpenLevel(unsigned slot) const {
    // A negative slot passed as unsigned becomes a huge number and is refused here too.
    if (slot >= static_cast<unsigned>(kSkillSlots)) return -1;
    return m_skillOpenLevels[slot];
}

void CPlayerData::InitSkillOpenLevel() {
    // Levels of an earlier run go first, so a missing table or line leaves -1: with 60 lines,
    // slots 60 to 99 stay at -1.
    for (auto& level : m_skillOpenLevels) level = -1;
    CGameTableManager* tables = CGameTableManager::SharedManager();
    const LoadTable* table = tables->GetTableData("level");
    if (!table) return;
    const int rows = table->GetRowCount();
    for (int i = 0; i < rows && i < kSkillSlots; ++i) {
        const TabEleData* row = table->GetFieldDataByLine(i);
        if (row) m_skillOpenLevels[i] = table->GetInt(row, 0);
    }
}

// ------------------------------------------------------------- requests

namespace player {

// Kept out of the SendRequest template so that the header does not need the network manager.
int SendCache(CMsgCache* cache, bool show) { return CNetworkManager::SharedManager()->SendMessage(cache, show); }

}  // namespace player

int CPlayerData::SendMsgGetItemPack(int kind) {
    return player::SendRequest<PktCS_Get_Item_Pack>([&](auto& b) { b.item_kind = kind; });
}

int CPlayerData::SendMsgItemChange(int key) {
    return player::SendRequest<PktCS_Item_Change>([&](auto& b) { b.item_key = key; });
}

int CPlayerData::SendMsgCompose(int cardId, int arg) {
    return player::SendRequest<PktCS_Compose_Hero_Card>([&](auto& b) {
        b.card_id = cardId;
        b.compose_arg = arg;
    });
}

int CPlayerData::SendMsgDecompose(int mode, int cardId) {
    return player::SendRequest<PktCS_Decompose_Hero_Card>([&](auto& b) {
        // Only the low 8 bits are sent: a mode of 256 would arrive as 0.
        b.mode = static_cast<std::uint8_t>(mode);
        b.card_id = cardId;
    });
}

int CPlayerData::SendMsgGm(const char* text) {
    return player::SendRequest<PktCS_Debug>([&](auto& b) { b.command.copy_from(text ? text : ""); });
}

// The ladder command is ignored; only the deck choice is sent.
int CPlayerData::SendMsgSavePvpOperate(LADDER_CMD, int deckChoice) {
    return player::SendRequest<PktCS_Save_Ladder_Card_Group_Index>([&](auto& b) { b.ladder_groups = deckChoice; });
}
