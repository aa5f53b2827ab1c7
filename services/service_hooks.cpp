/*
 * Gives the services one shared set of replaceable functions and one of settings, both built on
 * first use. Each static call tries the installed function first and otherwise falls back to the
 * game's own system or a fixed value.
 */
#include "services/service_hooks.h"

#include <ctime>

#include "core/events/game_event_system.h"
#include "core/tab/game_table_data_pool.h"

namespace {
const char kDefaultClientVersion[] = "1.0.6.0";
}

CServiceHooks& CServiceHooks::get() {
    static CServiceHooks hooks;
    return hooks;
}

// Assigns over the same object, so references from `get` stay valid but see the defaults.
void CServiceHooks::reset() { get() = CServiceHooks(); }

void CServiceHooks::push(int id, const std::vector<std::string>& args) {
    CServiceHooks& h = get();
    if (h.pushEvent) {
        h.pushEvent(id, args);
        return;
    }
    CGameEventSystem::SharedManager()->PushCommand(id, args);
}

std::string CServiceHooks::dictionaryText(const char* key) {
    if (!key) return std::string();
    CServiceHooks& h = get();
    const char* text = h.dictionary ? h.dictionary(key) : CGameTableDataPool::SharedPool()->GetStrByDic(key);
    // A key without text comes back as itself, so a missing entry shows up on screen. An installed
    // dictionary that returns null also ends here; the table pool is not asked as well.
    return text ? std::string(text) : std::string(key);
}

std::string CServiceHooks::version() {
    CServiceHooks& h = get();
    return h.clientVersion ? h.clientVersion() : std::string(kDefaultClientVersion);
}

CServiceSettings& CServiceSettings::get() {
    static CServiceSettings settings;
    return settings;
}

void CServiceSettings::reset() { get() = CServiceSettings(); }
