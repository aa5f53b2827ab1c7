// The user-default store: small settings kept between runs (first-start flag,
// audio switches, language, the new-player record).
//
// Values are kept as text and read back as int, bool or string; a key that is
// missing or holds text of another kind reads as the caller's default. With a
// file path the store loads the file on first use and writes it on `flush`
// (to a temporary file that then replaces the old one, so a crash while
// writing never leaves half a file). Without a path it lives in memory only.
//
// File format, one entry per line: key, a tab, value; backslash escapes
// "\\", "\t", "\n" and "\r" in both. Lines that do not parse are skipped with
// a log line, and the rest of the file still loads.
#pragma once

#include <map>
#include <string>

namespace eng {

class KeyValueStore {
public:
    // An empty path keeps the values in memory only.
    explicit KeyValueStore(std::string path = "");
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int getInt(const std::string& key, int fallback = 0);
    bool getBool(const std::string& key, bool fallback = false);
    std::string getString(const std::string& key, const std::string& fallback = "");
    bool has(const std::string& key);

    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // Writes pending changes; false when the file could not be written (the
    // values stay in memory and the next flush tries again).
    bool flush();
    // Writes pending changes and drops the loaded values; the next read loads
    // the file again. A memory-only store keeps its values.
    void purge();

    const std::string& path() const { return m_path; }

private:
    void load();

    std::string m_path;
    std::map<std::string, std::string> m_values;
    bool m_loaded = false;
    bool m_dirty = false;
};

}  // namespace eng
