/*
 * Runs each input through both cleaning modes and compares the results with a table. Each byte of
 * an invalid sequence becomes its own U+FFFD in either mode. The modes part on a tab, which TYPED
 * drops and XML keeps, and on noncharacters, which only XML replaces.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/utf8_clean.h"

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(CleanUtf8, InvalidSequencesAndForbiddenCharacters) {
    // The nul case passes its length, 3, because a string built from the literal alone would end
    // at the zero byte.
    struct Case {
        const char* name;
        std::string in;
        std::string typed;
        std::string xml;
    } cases[] = {
        {"valid text kept", "a \xE4\xB8\xAD \xF0\x9F\x98\x80", "a \xE4\xB8\xAD \xF0\x9F\x98\x80",
         "a \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {"gbk bytes", "\xD6\xD0\xCE\xC4", R + R + R + R, R + R + R + R},
        {"stray continuation",
         "a\x80"
         "b",
         "a" + R + "b", "a" + R + "b"},
        {"cut short at the end", "a\xE4\xB8", "a" + R + R, "a" + R + R},
        {"overlong slash", "\xC0\xAF", R + R, R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R, R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, R + R + R + R},
        {"controls", std::string("a\x01\x1b\tb\x7f", 6), "ab\x7f", "a" + R + R + "\tb\x7f"},
        {"nul", std::string("a\0b", 3), "ab", "a" + R + "b"},
        {"newline kept", "a\nb\r", "a\nb", "a\nb\r"},
        {"noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBE\xEF\xBF\xBF", R + R},
    };
    for (const Case& c : cases) {
        // Names the failing row in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::cleanUtf8(c.in, eng::TextClean::TYPED), c.typed);
        EXPECT_EQ(eng::cleanUtf8(c.in, eng::TextClean::XML), c.xml);
        // Cleaning what was cleaned changes nothing.
        EXPECT_EQ(eng::cleanUtf8(c.xml, eng::TextClean::XML), c.xml);
    }
}

}  // namespace
