/*
 * Keeps error texts in a mutex-guarded list that is appended at the back, read by index and
 * emptied as a whole.
 */
#include "core/states/lua_error_manager.h"

CLuaErrorManager* CLuaErrorManager::getInstance() {
    // Allocated on first use and never deleted, so no destructor runs on the log at exit.
    static CLuaErrorManager* instance = new CLuaErrorManager();
    return instance;
}

void CLuaErrorManager::AddErrorLog(const char* text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.emplace_back(text ? text : "");
}

int CLuaErrorManager::GetNum() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_log.size());
}

const char* CLuaErrorManager::GetLog(int index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_log.size())) return nullptr;
    return m_log[static_cast<std::size_t>(index)].c_str();
}

void CLuaErrorManager::ClearErrorLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}
