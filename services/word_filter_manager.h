// The banned-word filter: whether a text the player typed (a name, a
// message) contains a banned word, and which. The words and the separator
// characters come from the table "filterword": column 1 of every row is a
// word, and the text of the row with id 0 is also the separator list.
//
// Candidate substrings are tested against a Bloom filter and every hit is
// confirmed against the exact words, so an innocent text is never reported.
// Matching is on bytes, as the scripts pass the texts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/base/object.h"
#include "services/bloom_filter.h"

class LoadTable;

class CWordFilterManager : public eng::Object {
public:
    static constexpr int FILTER_TABLE_ID = 27;

    // Creates the filter and loads it from the table; a filter made before
    // the table is loaded stays empty and loads on a later call.
    static CWordFilterManager* sharedWordFilterManager();
    static void purgeShared();

    // Builds the filter from a table (the shared one reads table 27).
    bool wordFilterInit(const LoadTable* table);
    bool IsLoaded() const { return m_filter != nullptr; }

    // Non-zero when `text` holds a banned word; `found` then gets the first
    // (earliest start, then shortest). 0 and `found` unchanged otherwise.
    int checkText(const std::string& text, std::string& found) const;

    const std::string& GetSeparators() const { return m_separators; }
    const BloomFilter* GetFilter() const { return m_filter.get(); }
    std::size_t GetLongestWord() const { return m_longest; }
    // The text with every separator byte removed.
    std::string Clean(const std::string& text) const;

private:
    CWordFilterManager() = default;

    std::string m_separators;
    std::unique_ptr<BloomFilter> m_filter;
    std::unordered_set<std::string> m_words;
    std::size_t m_longest = 0;
};
