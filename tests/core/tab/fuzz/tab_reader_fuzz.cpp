// Feeds arbitrary bytes to the table reader (as an exactly-sized buffer with
// no spare byte), reads every cell through the checked accessors, builds the
// text dictionaries over the result, and computes name keys of the bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/tab/game_method.h"
#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "engine/base/diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogSink([](const std::string&) {});
        eng::setBoxSink([](const eng::BoxRecord&) {});
        return true;
    }();
    (void)quiet;

    char* exact = new char[size ? size : 1];
    if (size) std::memcpy(exact, data, size);
    LoadTable table;
    table.ReadFileFromBuffer("fuzz", exact, size);
    std::size_t sum = 0;
    for (int r = 0; const TabEleData* row = table.GetFieldDataByLine(r); ++r)
        for (int c = 0; c <= table.GetColumnCount(); ++c)
            sum += std::strlen(table.GetText(row, c)) + static_cast<std::size_t>(table.GetInt(row, c));

    CGameTableManager tables;
    for (int id : {3, 6, 7, 17, 18, 28}) tables.AnalysisTable(id, reinterpret_cast<const char*>(data), size);
    CGameTableDataPool pool(&tables);
    pool.Init();
    pool.Init_After();
    if (const char* text = pool.GetStrByDic("key")) sum += std::strlen(text);

    std::string zeroTerminated(reinterpret_cast<const char*>(data), size);
    sum += CGameMethod::GetAlphanumericFront(zeroTerminated.c_str()).size();
    return sum == 0xFFFFFFFF ? 1 : 0;
}
