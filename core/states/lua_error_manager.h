// The script error log: the texts of every source string that failed to run.
// The combat state watches its size to raise GED_LUA_ERROR. It only grows;
// nothing in the game clears it.
#pragma once

#include <deque>
#include <mutex>
#include <string>

class CLuaErrorManager {
public:
    static CLuaErrorManager* getInstance();

    void AddErrorLog(const char* text);
    int GetNum() const;
    // Null outside 0 .. GetNum()-1. The pointer stays valid until the log is cleared.
    const char* GetLog(int index) const;
    void ClearErrorLog();

private:
    CLuaErrorManager() = default;
    mutable std::mutex m_mutex;
    // A deque: adding a text never moves the ones GetLog handed out.
    std::deque<std::string> m_log;
};
