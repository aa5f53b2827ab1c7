// A fresh player model for each test: an engine on a manual clock, the
// tables the model reads ("itemskill", "level") from small texts, the events
// the handlers queue recorded with their arguments, and the reply lines
// captured from standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tab/game_table_manager.h"
#include "engine/base/object.h"
#include "engine/stage/engine.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

namespace playertest {

struct Event {
    int id;
    std::vector<std::string> args;
    bool operator==(const Event& o) const { return id == o.id && args == o.args; }
};

inline eng::Engine::Options manualClock() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>(1000000);
    return o;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGameTableManager::purgeShared();
        CPlayerData::PurgeShared();
        CPlayerCardData::PurgeShared();
        CPlayerData::SetEventSink([this](int id, const std::vector<std::string>& args) {
            events.push_back({id, args});
        });
        // Skill 11 is free (negative tenth cell), 12 is paid.
        table("itemskill",
              "INT\tINT\tINT\tINT\tINT\tINT\tINT\tINT\tINT\tINT\n"
              "11\t0\t0\t0\t0\t0\t0\t0\t0\t-1\n"
              "12\t0\t0\t0\t0\t0\t0\t0\t0\t5\n");
        table("level", "INT\tINT\n3\t0\n5\t0\n9\t0\n");
    }
    void TearDown() override {
        CPlayerData::SetEventSink(nullptr);
        CPlayerData::PurgeShared();
        CPlayerCardData::PurgeShared();
        CGameTableManager::purgeShared();
    }
    static void table(const char* name, const std::string& text) {
        CGameTableManager::SharedManager()->AnalysisTable(name, text.data(), text.size());
    }
    CPlayerData& player() { return *CPlayerData::SharedData(); }
    CPlayerCardData& cards() { return *CPlayerCardData::Shared(); }
    // Runs a handler with standard output captured; returns what it printed.
    template <class Fn>
    std::string printed(Fn fn) {
        ::testing::internal::CaptureStdout();
        const int r = fn();
        EXPECT_EQ(r, 0);
        return ::testing::internal::GetCapturedStdout();
    }
    int count(int id) const {
        int n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }

    eng::Engine engine{manualClock()};
    eng::ReleasePoolScope pool;
    std::vector<Event> events;
};

inline XNetProto::PackItem packItem(int kind, int id, int count, std::vector<int> info = {}) {
    XNetProto::PackItem item;
    item.item_key = CPlayerCardData::MakeItemKey(kind, id);
    item.count = count;
    for (int v : info) item.info_values.push_back(v);
    return item;
}

}  // namespace playertest
