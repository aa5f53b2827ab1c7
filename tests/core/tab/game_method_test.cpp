#include <gtest/gtest.h>

#include <string>

#include "core/tab/game_method.h"
#include "core/tab/pinyin_initials.h"

namespace {

// The generated table must keep its fixed rows and shape; a shifted or
// truncated table sorts every Chinese name under the wrong letter.
TEST(NameKeys, PinyinTableRowsAndShape) {
    const struct {
        unsigned short code;
        char letter;
    } rows[] = {
        {0x4E00, 'y'}, {0x4E01, 'd'}, {0x4E2D, 'z'}, {0x4EBA, 'r'}, {0x5927, 'd'},
        {0x56FD, 'g'}, {0x5C0F, 'x'}, {0x9F99, 'l'}, {0x9FA5, 'y'},
    };
    for (const auto& r : rows) EXPECT_EQ(CGameMethod::_matchHanzi(r.code), r.letter) << std::hex << r.code;
    ASSERT_EQ(kPinyinInitials[kPinyinInitialCount], '\0');
    for (int i = 0; i < kPinyinInitialCount; ++i) {
        char c = kPinyinInitials[i];
        ASSERT_TRUE(c >= 'a' && c <= 'z' && c != 'i' && c != 'u' && c != 'v') << i;
    }
}

// Single code points through both letter functions, including the bounds of
// the table.
TEST(NameKeys, LetterOfOneCode) {
    const struct {
        unsigned short code;
        char pinyin;
        char hanzi;
    } cases[] = {
        {'A', 'a', '#'},    {'Z', 'z', '#'},    {'b', 'b', '#'},    {'7', '7', '#'},    {' ', '#', '#'},
        {0x4DFF, '#', '#'}, {0x4E00, 'y', 'y'}, {0x9FA5, 'y', 'y'}, {0x9FA6, '#', '#'}, {0x3042, '#', '#'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGameMethod::_pinyinFirstLetter(c.code), c.pinyin) << std::hex << c.code;
        EXPECT_EQ(CGameMethod::_matchHanzi(c.code), c.hanzi) << std::hex << c.code;
    }
}

// Name keys for ASCII, Chinese and mixed names, and texts cut inside a
// sequence (player names arrive from outside; the walk must stop at the end).
TEST(NameKeys, AlphanumericFrontOfNames) {
    const struct {
        const char* name;
        std::string key;
    } cases[] = {
        {"Ab\xE4\xB8\xAD", "Abz"},                 // A b 中
        {"Player 1", "Player 1"},                  // ASCII stays as it is
        {"\xE5\xB0\x8F\xE9\xBE\x99", "xl"},        // 小龙
        {"\xE4\xB8\xAD\xE5\x9B\xBDVIP", "zgVIP"},  // 中国VIP
        {"\xE3\x81\x82", "#"},                     // U+3042 hiragana
        {"caf\xC3\xA9", "caf\xE9"},                // é is one byte of its code
        {"\xF0\x9F\x98\x80", "#"},                 // emoji, truncated to 16 bits
        {"a\xE4\xB8", "a"},                        // cut inside a sequence
        {"\xE4", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CGameMethod::GetAlphanumericFront(c.name), c.key) << c.name;
    EXPECT_EQ(CGameMethod::GetAlphanumericFront(nullptr), "");
}

// Digit filtering and key counting (non-overlapping, from the start).
TEST(NameKeys, DigitsAndKeyCounts) {
    EXPECT_EQ(CGameMethod::GetPureNumericString("a1b22-3"), "1223");
    EXPECT_EQ(CGameMethod::GetPureNumericString("none"), "");
    EXPECT_EQ(CGameMethod::GetPureNumericString(nullptr), "");
    const struct {
        const char* text;
        const char* key;
        int count;
    } cases[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "bc", 2}, {"abc", "", 0},
        {"abc", "x", 0},   {"", "a", 0},     {nullptr, "a", 0},   {"a", nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CGameMethod::GetKeyCountByString(c.text, c.key), c.count);
    EXPECT_EQ(CGameMethod::GetSelfLongitude(), 0.0);
    EXPECT_EQ(CGameMethod::GetSelfLatitude(), 0.0);
    EXPECT_EQ(CGameMethod::DistanceBetweenOrderBy(1, 2, 3, 4), 0.0);
}

}  // namespace
