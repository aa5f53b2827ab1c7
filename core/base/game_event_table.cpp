/*
 * Expands the standard event list into table entries named by their identifier's text; only
 * GED_LOGIN_STATE_NEXT is marked repeatable.
 */
#include "core/base/game_event_table.h"

std::vector<sCommandStub> GetStandardCommandStub() {
    std::vector<sCommandStub> stubs;
    stubs.reserve(GAME_STANDARD_EVENT_COUNT);
#define GAME_EVENT_STUB(id, name) stubs.push_back(sCommandStub{id, #name, false, (id) == GED_LOGIN_STATE_NEXT, {}});
    GAME_STANDARD_EVENTS(GAME_EVENT_STUB)
#undef GAME_EVENT_STUB
    return stubs;
}
