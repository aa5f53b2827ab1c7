#include "services/word_filter_manager.h"

#include <algorithm>

#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"

namespace {
CWordFilterManager* g_filter = nullptr;
constexpr unsigned long long EMPTY_TABLE_WORDS = 100;
}  // namespace

CWordFilterManager* CWordFilterManager::sharedWordFilterManager() {
    if (!g_filter) g_filter = new CWordFilterManager();
    if (!g_filter->IsLoaded()) {
        // The table is read by the loader thread: until it is in, nothing is
        // built and a check finds nothing.
        const LoadTable* table = CGameTableManager::SharedManager()->GetTableData(FILTER_TABLE_ID);
        if (table) g_filter->wordFilterInit(table);
    }
    return g_filter;
}

void CWordFilterManager::purgeShared() {
    if (g_filter) g_filter->release();
    g_filter = nullptr;
}

bool CWordFilterManager::wordFilterInit(const LoadTable* table) {
    if (!table) return false;
    m_separators = table->GetText(table->GetFieldDataById(0), 1);
    const int rows = table->GetRowCount();
    BloomParameters p;
    p.projectedElementCount = rows > 0 ? static_cast<unsigned long long>(rows) : EMPTY_TABLE_WORDS;
    p.falsePositiveProbability = static_cast<double>(1.0f / static_cast<float>(p.projectedElementCount));
    p.randomSeed = 1;
    p.minimumSize = 1;
    p.maximumSize = 1000000;
    p.minimumHashes = 1;
    p.maximumHashes = 1000000;
    m_filter = std::make_unique<BloomFilter>(p);
    m_filter->clear();
    m_words.clear();
    m_longest = 0;
    // Every row's column 1 is a word, the last row included. The row with
    // id 0 gives the separators too; as a word it is made of separator
    // bytes only, which no cleaned text holds, so it is never found.
    for (int line = 0; line < rows; ++line) {
        const char* text = table->GetText(table->GetFieldDataByLine(line), 1);
        const std::string word = text ? text : "";
        if (word.empty()) continue;
        m_filter->insert(word.data(), word.size());
        m_words.insert(word);
        if (word.size() > m_longest) m_longest = word.size();
    }
    return true;
}

std::string CWordFilterManager::Clean(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (m_separators.find(c) == std::string::npos) out += c;
    return out;
}

int CWordFilterManager::checkText(const std::string& text, std::string& found) const {
    if (text.empty() || !m_filter) return 0;
    const std::string clean = Clean(text);
    const std::size_t n = clean.size();
    for (std::size_t j = 0; j < n; ++j) {
        // No banned word is longer than the longest one: longer substrings
        // need no test.
        const std::size_t last = std::min(n, j + m_longest);
        for (std::size_t end = j + 1; end <= last; ++end) {
            const char* p = clean.data() + j;
            const std::size_t len = end - j;
            if (!m_filter->contains(p, len)) continue;
            std::string candidate(p, len);
            if (!m_words.count(candidate)) continue;  // a false positive of the filter
            found = std::move(candidate);
            return 1;
        }
    }
    return 0;
}
