/*
 * Checks that a text given to markSecret becomes *** at each place it occurs in a line, while a
 * secret missing its last letter and a marked text that is too short stay readable.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/diagnostics.h"

namespace {

TEST(Secrets, MarkedTextsNeverSurviveInARecord) {
    eng::markSecret("hunter2-session");
    eng::markSecret("pw");  // too short to tell from ordinary text: not hidden
    struct Case {
        const char* line;
        const char* written;
    };
    const Case cases[] = {
        {"login(\"ann\", \"hunter2-session\")", "login(\"ann\", \"***\")"},
        {"hunter2-session hunter2-session", "*** ***"},
        {"hunter2-sessio", "hunter2-sessio"},
        {"pw is fine", "pw is fine"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::withoutSecrets(c.line), c.written) << c.line;
}

}  // namespace
