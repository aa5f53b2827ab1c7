// Property lists (the XML form) read into a nested value: dictionaries,
// arrays, strings, numbers and booleans. Reading is safe from any thread;
// a malformed document gives false and no value.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Kind { NONE, STRING, INTEGER, REAL, BOOL, DICT, ARRAY, DATA };

    Kind kind() const { return m_kind; }
    bool isDict() const { return m_kind == Kind::DICT; }

    // Typed reads with the value a missing or mistyped entry gives: 0, false
    // or the empty text. Numbers read from any numeric kind or their text.
    int asInt() const;
    float asFloat() const;
    bool asBool() const;
    const std::string& asString() const { return m_text; }

    // Dictionary entries; null when absent or this is no dictionary.
    const PlistValue* find(const std::string& key) const;
    const std::map<std::string, PlistValue>& entries() const { return m_dict; }
    const std::vector<PlistValue>& items() const { return m_array; }

    // Convenience reads of a dictionary entry.
    int intAt(const std::string& key) const;
    float floatAt(const std::string& key) const;
    bool boolAt(const std::string& key) const;
    std::string stringAt(const std::string& key) const;

    // Parses a document whose root is a dictionary or an array.
    static bool parse(const unsigned char* data, std::size_t size, PlistValue& out);

private:
    friend struct PlistBuilder;
    Kind m_kind = Kind::NONE;
    std::string m_text;  // strings, numbers as written, base64 of data
    bool m_bool = false;
    std::map<std::string, PlistValue> m_dict;
    std::vector<PlistValue> m_array;
};

}  // namespace eng
