// The game's 76 data tables, by id and by name.
//
// Each table is a tab table (core/tab/tab.h) read from "<name>.tab" through
// the engine's file access. `Init` reads every file; tables 0 to 20, which
// the start-up itself needs (windows, logic scripts, sound keys, texts, the
// combat rules), are parsed at once, the others are kept as raw text.
// `AsyncInit` then parses that text on one loader thread while the main
// thread goes on with the start-up.
//
// Threads: the loader works only on a state block of its own (the pending
// texts, the tables it makes, the boxes it holds back), shared with the
// manager, so releasing the manager early never pulls memory from under it.
// It publishes its work by setting the loaded flag (release); the main
// thread reads the flag (acquire) and only then moves the loader's tables
// into the table set (`JoinLoadedTables`). Until then a table above 20 is not
// found. The loader never raises a box: a refused table or an unknown column
// type is recorded and shown by the main thread when it joins.
//
// If the main thread comes to wait before the loader thread has begun, it
// does the loader's work itself (whoever claims it first does it, once), so
// the wait cannot hang when the thread was slow to start or never ran.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "core/tab/tab.h"
#include "engine/base/object.h"

class CGameTableManager : public eng::Object {
public:
    // Tables up to this id are parsed at once by `Init`.
    static constexpr int kLastImmediateTable = 20;

    static CGameTableManager* SharedManager();
    static void purgeShared();

    // The table list: id to name, the 76 game tables plus the names scripts
    // added. Read and extended on the main thread only.
    static const std::map<int, std::string>& GetTableMap();
    // Id of the first entry with exactly this name; -1 for null or absent.
    static int GetTableIDByName(const char* name);
    // Drops the names scripts added, leaving the 76 game tables. A patch
    // restart keeps them (the restart reads them again); the application's
    // end does not, so an application started later in the process knows
    // only the game's tables.
    static void ForgetAddedTables();

    CGameTableManager();
    ~CGameTableManager() override;

    // Reads every table of the list (ids up to 20 parsed at once).
    void Init();
    void ReadTable(int id, const char* name, bool immediate);
    // Parses a text into the table of `id` (kept unless the id has one).
    // A refused text shows "Open Table %s Error!!!" and files an empty table.
    void AnalysisTable(int id, const char* text, std::size_t length);
    // A script's own table: a new name gets the next free id (76 onward).
    // Returns false when the text is refused (nothing is filed then).
    bool AnalysisTable(const char* name, const char* text, std::size_t length);

    // Starts the loader thread for the pending tables; when it cannot start,
    // does the work at once. Once per manager.
    void AsyncInit();
    // The loader's flag (acquire).
    bool IsTablesLoaded() const;
    // Moves the loader's tables in and shows the boxes it held back; true
    // once done, false while the loader is still at work.
    bool JoinLoadedTables();
    // Blocks until the loader is done, then joins.
    void WaitTablesLoaded();

    LoadTable* GetTableData(int id) const;
    LoadTable* GetTableData(const char* name) const;
    const TabEleData* GetTableDataById(int tableId, int rowId) const;
    const TabEleData* GetTableDataById(const char* tableName, int rowId) const;
    const TabEleData* GetTableDataByIndex(int tableId, int index) const;
    const TabEleData* GetTableDataByIndex(const char* tableName, int index) const;

private:
    struct LoaderState;
    static void runLoader(const std::shared_ptr<LoaderState>& state);

    std::map<int, std::unique_ptr<LoadTable>> m_tables;
    std::shared_ptr<LoaderState> m_loader;
    bool m_loaderStarted = false;
    bool m_joined = false;
};
