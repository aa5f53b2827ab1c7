/*
 * Reads the game's table files, parses them and hands out tables and rows by id or name. Init
 * reads the files on the calling thread, parses the low ids at once and leaves the other texts in
 * LoaderState. AsyncInit passes that state to a loader thread, and JoinLoadedTables or
 * WaitTablesLoaded later moves the parsed tables into m_tables. Two atomic flags, claimed and
 * tablesLoaded, hand the state from one side to the other. The map of ids to names has a mutex of
 * its own.
 */
#include "core/tab/game_table_manager.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/data/file_access.h"

namespace {

// The position is the table id: "str" at index 3 is table 3. Inserting or reordering names would
// shift the ids that other code uses as numbers.
const char* const kTableNames[] = {
    "ui",
    "logicScript",
    "audio",
    "str",
    "card_str",
    "story_str",
    "strFont",
    "prompt",
    "roundconfig",
    "buff",
    "skill",
    "card",
    "select",
    "aitarget",
    "aideploy",
    "targetselect",
    "TextPic",
    "talk",
    "cardSkill",
    "countcard",
    "skilltarget",
    "itemskill",
    "level",
    "selectlogic",
    "skillShow",
    "buffShow",
    "playercombat",
    "filterword",
    "itemhero",
    "taskmain",
    "taskaward",
    "copy",
    "reset_copy",
    "copyaward",
    "cardrace",
    "signin",
    "copyplan",
    "face",
    "tips",
    "carddeployai",
    "strength",
    "vip",
    "shop",
    "name",
    "gold_hand",
    "rank",
    "rankawardmonth",
    "rankawardweek",
    "draftbull",
    "itemdialogue",
    "itembackground",
    "itemcardback",
    "itembase",
    "combatSceneShow",
    "item_gift_box",
    "item_skill_show",
    "arenaaward",
    "newplayer_sign",
    "card_bubbling",
    "copytalk",
    "cardaction",
    "random_name",
    "charge",
    "card_voice",
    "celebrate",
    "championaward",
    "language",
    "product",
    "sgmatch",
    "sgmatch_reward",
    "itemticket",
    "deck_intro",
    "pvp_group",
    "pvp_reward",
    "pvprobot",
    "guild_sound",
};
constexpr int kGameTableCount = 76;
static_assert(sizeof kTableNames / sizeof kTableNames[0] == kGameTableCount, "the game has 76 tables");

std::map<int, std::string>& tableMap() {
    // A function-local static: built once, whichever thread asks first.
    static std::map<int, std::string> map = [] {
        std::map<int, std::string> m;
        for (int i = 0; i < kGameTableCount; ++i) m.emplace(i, kTableNames[i]);
        return m;
    }();
    return map;
}

std::mutex& tableMapMutex() {
    static std::mutex m;
    return m;
}

CGameTableManager* g_shared = nullptr;

TabBox openErrorBox(const std::string& name) {
    char text[128];
    std::snprintf(text, sizeof text, "Open Table %s Error!!!", name.c_str());
    return {TabBox::MESSAGE, text, "Error", 0};
}

// Copies the name into the caller's storage, because the map may change once the lock is gone. The
// returned pointer lasts only as long as that storage stays unchanged.
const char* nameOf(int id, std::string& storage) {
    std::lock_guard<std::mutex> lock(tableMapMutex());
    auto& m = tableMap();
    auto found = m.find(id);
    storage = found == m.end() ? "UnknowTable" : found->second;
    return storage.c_str();
}

}  // namespace

// Shared by the manager and the loader's closure. The maps and boxes have no lock: the manager
// fills pendingTables before the loader starts, the side that wins the claim owns everything until
// tablesLoaded is set, and the manager owns it again afterwards.
struct CGameTableManager::LoaderState {
    struct Pending {
        std::string name;
        bool present = false;  // false when the file is missing
        eng::Bytes text;       // with the terminating zero byte
    };
    std::map<int, Pending> pendingTables;
    std::map<int, std::unique_ptr<LoadTable>> loaderTables;
    std::vector<TabBox> boxes;

    std::atomic<bool> claimed{false};
    std::atomic<bool> tablesLoaded{false};
    std::mutex mutex;
    std::condition_variable done;
};

CGameTableManager* CGameTableManager::SharedManager() {
    if (!g_shared) g_shared = new CGameTableManager();
    return g_shared;
}

void CGameTableManager::purgeShared() {
    if (g_shared) {
        CGameTableManager* m = g_shared;
        // Cleared first, so a SharedManager call during the release would not return the object
        // being released.
        g_shared = nullptr;
        m->release();
    }
}

const std::map<int, std::string>& CGameTableManager::GetTableMap() { return tableMap(); }

int CGameTableManager::GetTableIDByName(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> lock(tableMapMutex());
    for (const auto& [id, entry] : tableMap())
        if (entry == name) return id;
    return -1;
}

void CGameTableManager::ForgetAddedTables() {
    std::lock_guard<std::mutex> lock(tableMapMutex());
    auto& m = tableMap();
    // The built-in ids 0 to 75 stay; everything from 76 up was added at run time and goes.
    m.erase(m.lower_bound(kGameTableCount), m.end());
}

CGameTableManager::CGameTableManager() : m_loader(std::make_shared<LoaderState>()) {}

CGameTableManager::~CGameTableManager() {
    // The loader keeps its own reference to its state, so it may still be
    // running; its tables are dropped with the state when it is done.
    m_tables.clear();
}

void CGameTableManager::Init() {
    std::vector<std::pair<int, std::string>> entries;
    {
        std::lock_guard<std::mutex> lock(tableMapMutex());
        // Copied so that the mutex is free during the reads. ReadTable can reach nameOf, which
        // locks the same non-recursive mutex and would deadlock if it were still held.
        entries.assign(tableMap().begin(), tableMap().end());
    }
    for (const auto& [id, name] : entries) ReadTable(id, name.c_str(), id <= kLastImmediateTable);
}

void CGameTableManager::ReadTable(int id, const char* name, bool immediate) {
    if (!name) return;
    std::string file = std::string(name) + ".tab";
    eng::Bytes bytes;
    bool present = eng::FileAccess::shared().readFile(file, "rt", true, bytes);
    // After the loader has begun its pending texts are its own: parse here.
    if (immediate || m_loaderStarted) {
        // The buffer ends with an added zero byte that is not part of the text, so 101 bytes give
        // a length of 100.
        std::size_t length = present && !bytes.empty() ? bytes.size() - 1 : 0;
        AnalysisTable(id, present ? reinterpret_cast<const char*>(bytes.data()) : nullptr, length);
        return;
    }
    // The file has already been read at this point; only the parsing is left to the loader.
    auto& pending = m_loader->pendingTables[id];
    pending.name = name;
    pending.present = present;
    pending.text = std::move(bytes);
}

void CGameTableManager::AnalysisTable(int id, const char* text, std::size_t length) {
    std::string name;
    nameOf(id, name);
    auto table = std::make_unique<LoadTable>();
    // A failed parse shows a box, yet the table object is still stored, so GetTableData returns a
    // table for this id and not null.
    if (!table->ReadFileFromText(name.c_str(), text, length)) ShowTabBox(openErrorBox(name));
    m_tables.emplace(id, std::move(table));  // an id keeps its first table
}

bool CGameTableManager::AnalysisTable(const char* name, const char* text, std::size_t length) {
    if (!name) {
        eng::logLine("CGameTableManager::AnalysisTable: a table needs a name");
        return false;
    }
    auto table = std::make_unique<LoadTable>();
    // Unlike the overload by id, a failure here registers neither the name nor the table.
    if (!table->ReadFileFromText(name, text, length)) {
        ShowTabBox(openErrorBox(name));
        return false;
    }
    int id = GetTableIDByName(name);
    if (id < 0) {
        std::lock_guard<std::mutex> lock(tableMapMutex());
        auto& m = tableMap();
        // The size is the next free id because ids run from 0 without gaps: the first added table
        // gets 76. ForgetAddedTables keeps this true by cutting only the tail.
        id = static_cast<int>(m.size());
        m.emplace(id, name);
    }
    // If the id already has a table, that one stays, the new one is dropped and the result is
    // still true.
    m_tables.emplace(id, std::move(table));
    return true;
}

void CGameTableManager::runLoader(const std::shared_ptr<LoaderState>& state) {
    // The exchange returns the old value, so exactly one caller gets past this line. The other
    // returns at once, without waiting for the tables.
    if (state->claimed.exchange(true)) return;  // the other side does it
    for (auto& [id, pending] : state->pendingTables) {
        // A missing file leaves no table and no box on this path, so its id gives null from
        // GetTableData, whereas the immediate path stores a table even then.
        if (!pending.present) continue;
        auto table = std::make_unique<LoadTable>();
        // Boxes are collected because this may run off the main thread; JoinLoadedTables shows
        // them.
        table->SetDeferBoxes(true);
        std::size_t length = pending.text.empty() ? 0 : pending.text.size() - 1;
        bool ok =
            table->ReadFileFromText(pending.name.c_str(), reinterpret_cast<const char*>(pending.text.data()), length);
        for (auto& box : table->TakeDeferredBoxes()) state->boxes.push_back(std::move(box));
        if (!ok) state->boxes.push_back(openErrorBox(pending.name));
        state->loaderTables.emplace(id, std::move(table));
        // Frees each text as soon as it is parsed, so the raw texts do not all stay in memory
        // until the map is cleared.
        eng::Bytes().swap(pending.text);
    }
    state->pendingTables.clear();
    {
        // The flag is set under the mutex so that a waiter cannot test it, miss the notification
        // and then sleep for good.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->tablesLoaded.store(true, std::memory_order_release);
    }
    state->done.notify_all();
}

void CGameTableManager::AsyncInit() {
    if (m_loaderStarted) return;
    // From here on ReadTable parses directly and leaves pendingTables alone, which the loader may
    // be walking.
    m_loaderStarted = true;
    std::shared_ptr<LoaderState> state = m_loader;
    // The closure holds the state and not the manager, so the manager may be destroyed while the
    // thread runs. If no thread starts, the parsing happens right here, and joining is still a
    // separate step.
    if (!eng::ThreadLauncher::start([state] { runLoader(state); })) runLoader(state);
}

bool CGameTableManager::IsTablesLoaded() const { return m_loader->tablesLoaded.load(std::memory_order_acquire); }

bool CGameTableManager::JoinLoadedTables() {
    if (m_joined) return true;
    if (!IsTablesLoaded()) return false;
    // A table already stored under the id wins; the loader's copy is then destroyed by the clear.
    for (auto& [id, table] : m_loader->loaderTables) m_tables.emplace(id, std::move(table));
    m_loader->loaderTables.clear();
    std::vector<TabBox> boxes;
    // The boxes are taken out and m_joined is set before any box is shown, so a nested call made
    // while one is showing finds the join finished.
    boxes.swap(m_loader->boxes);
    m_joined = true;
    for (const auto& box : boxes) ShowTabBox(box);
    return true;
}

void CGameTableManager::WaitTablesLoaded() {
    if (!m_loaderStarted) AsyncInit();
    // Not begun yet (slow thread, or queued for the main thread): do it here.
    runLoader(m_loader);
    {
        std::unique_lock<std::mutex> lock(m_loader->mutex);
        // The predicate returns at once when the tables are already loaded, and it also guards
        // against spurious wake-ups.
        m_loader->done.wait(lock, [this] { return m_loader->tablesLoaded.load(std::memory_order_acquire); });
    }
    JoinLoadedTables();
}

LoadTable* CGameTableManager::GetTableData(int id) const {
    // Tables still with the loader are not searched, so their ids give null until the join.
    auto found = m_tables.find(id);
    return found == m_tables.end() ? nullptr : found->second.get();
}

// An unknown or null name becomes id -1, which matches no table and gives null.
LoadTable* CGameTableManager::GetTableData(const char* name) const { return GetTableData(GetTableIDByName(name)); }

const TabEleData* CGameTableManager::GetTableDataById(int tableId, int rowId) const {
    LoadTable* t = GetTableData(tableId);
    return t ? t->GetFieldDataById(rowId) : nullptr;
}

const TabEleData* CGameTableManager::GetTableDataById(const char* tableName, int rowId) const {
    return GetTableDataById(GetTableIDByName(tableName), rowId);
}

const TabEleData* CGameTableManager::GetTableDataByIndex(int tableId, int index) const {
    LoadTable* t = GetTableData(tableId);
    // The index is the line position, while GetTableDataById looks for a row by its id.
    return t ? t->GetFieldDataByLine(index) : nullptr;
}

const TabEleData* CGameTableManager::GetTableDataByIndex(const char* tableName, int index) const {
    return GetTableDataByIndex(GetTableIDByName(tableName), index);
}
