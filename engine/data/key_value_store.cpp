/*
 * Keeps string pairs in a sorted map that mirrors a text file. Each read or write of a key first
 * calls load, which does its work once until purge resets m_loaded. Setters change the map and
 * raise m_dirty, and flush turns the whole map back into text when that flag is set. The
 * destructor flushes too, so pending changes get a last attempt at being written.
 */
#include "engine/data/key_value_store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace eng {

namespace {

// Leaves no raw tab or newline in its result, which lets the file use those two as separators. A
// key of a, tab, b is written as a, backslash, t, b.
std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        switch (ch) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += ch;
        }
    }
    return out;
}

// Reverses escape. False means a lone backslash at the end or an unknown escape; `out` may then
// hold the part decoded so far.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        char ch = s[i];
        if (ch != '\\') {
            out += ch;
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

KeyValueStore::KeyValueStore(std::string path) : m_path(std::move(path)) {
    if (m_path.empty()) m_loaded = true;
}

KeyValueStore::~KeyValueStore() { flush(); }

void KeyValueStore::load() {
    if (m_loaded) return;
    // Set before the file is touched, so a missing or unreadable file is tried once and not again
    // on every read.
    m_loaded = true;
    m_values.clear();
    Bytes data;
    if (!FileAccess::exists(m_path)) return;
    if (!FileAccess::shared().readFile(m_path, "rb", false, data)) {
        logLine("[data] Failed to read user defaults '%s'.", m_path.c_str());
        return;
    }
    std::string text(data.begin(), data.end());
    std::size_t start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a newline, end is the text size, so start moves past it and the
        // loop ends.
        start = end + 1;
        ++lineNo;
        if (line.empty()) continue;
        // The first tab splits the line, before unescaping; splitting afterwards could cut at a
        // tab that belongs to the key.
        std::size_t tab = line.find('\t');
        std::string key, value;
        if (tab == std::string::npos || !unescape(line.substr(0, tab), key) || !unescape(line.substr(tab + 1), value) ||
            key.empty()) {
            logLine("[data] Failed to read user defaults '%s': line %d is malformed, skipped.", m_path.c_str(), lineNo);
            continue;
        }
        // When a key appears on two lines, the later one wins.
        m_values[key] = value;
    }
}

bool KeyValueStore::has(const std::string& key) {
    load();
    return m_values.count(key) != 0;
}

int KeyValueStore::getInt(const std::string& key, int fallback) {
    load();
    auto it = m_values.find(key);
    // Empty text needs its own check: strtol would return 0 with end at the terminator, which
    // looks like a valid number.
    if (it == m_values.end() || it->second.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // The whole text has to be a number in int range: "12" gives 12, while "12px" stops at p and
    // gives the fallback. The INT bounds matter where long is wider than int.
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return fallback;
    return static_cast<int>(v);
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) {
    load();
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return fallback;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) {
    load();
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void KeyValueStore::setInt(const std::string& key, int value) { setString(key, std::to_string(value)); }

void KeyValueStore::setBool(const std::string& key, bool value) { setString(key, value ? "true" : "false"); }

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    // Loading first keeps the entries already in the file, because flush replaces it with the
    // map's full contents.
    load();
    auto it = m_values.find(key);
    // Storing an equal value leaves m_dirty alone, so it causes no file write.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = value;
    m_dirty = true;
}

bool KeyValueStore::flush() {
    if (!m_dirty || m_path.empty()) return true;
    std::string text;
    for (const auto& kv : m_values) text += escape(kv.first) + "\t" + escape(kv.second) + "\n";
    std::string tmp = m_path + ".tmp";
    // Owner only (the store holds the player's settings), on the disk before
    // the rename, and the rename itself on the disk after it.
    if (!FileAccess::writeFileSynced(tmp, text.data(), text.size(), 0600) || !FileAccess::rename(tmp, m_path)) {
        FileAccess::remove(tmp);
        logLine("[data] Failed to write user defaults '%s'.", m_path.c_str());
        return false;
    }
    FileAccess::syncFolderOf(m_path);
    // Cleared only after the rename has succeeded, which is what makes a later flush retry.
    m_dirty = false;
    return true;
}

void KeyValueStore::purge() {
    if (m_path.empty()) return;
    if (!flush()) return;  // keep unsaved values rather than lose them
    m_values.clear();
    m_loaded = false;
}

}  // namespace eng
