// Our pattern functions against the library's own: the same results and the
// same error texts on a table of patterns and a generated one, and a step
// budget that ends a backtracking match the library would run for ages.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/script/lua_api.h"
#include "engine/script/lua_patterns.h"

namespace {

// Serialises a call's results (or its error text) for comparison.
const char kProbe[] = R"(
local function ser(...)
    local t = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        t[#t + 1] = type(v) .. ':' .. tostring(v)
    end
    return table.concat(t, '|')
end
local replacements = {
    '<%0>', '%1%1', '%%', 'x%', 7,
    {a = 'A', ab = false, [''] = 'E'},
    function(a, b) if a == 'a' then return nil end return '[' .. tostring(a) .. tostring(b) .. ']' end,
    function() return {} end,
}
function probe(kind, s, p, init, r)
    local ok, out = pcall(function()
        if kind == 'find' then return ser(string.find(s, p, init)) end
        if kind == 'plain' then return ser(string.find(s, p, init, true)) end
        if kind == 'match' then return ser(string.match(s, p, init)) end
        if kind == 'method' then return ser(s:find(p), s:match(p)) end
        if kind == 'gmatch' then
            local t, n = {}, 0
            for a, b, c in string.gmatch(s, p) do
                t[#t + 1] = ser(a, b, c)
                n = n + 1
                if n > 50 then break end
            end
            return table.concat(t, ';')
        end
        return ser(string.gsub(s, p, replacements[r], init))
    end)
    return tostring(ok) .. ' ' .. tostring(out)
end
)";

// Holds two Lua states with the same libraries and the same probe; only one has its pattern
// functions replaced. Feeding both the same call and comparing the returned text shows a
// difference in results, result types or error wording. The states are closed by the destructor,
// so a States object must not be copied.
struct States {
    lua_State* library = luaL_newstate();
    lua_State* ours = luaL_newstate();
    States() {
        for (lua_State* L : {library, ours}) {
            luaL_openlibs(L);
            // A constructor cannot use gtest's ASSERT macros, which return early, so the failure
            // is recorded and the loop goes on. The message is on top of the stack after a failed
            // load or run.
            if (luaL_dostring(L, kProbe) != 0) ADD_FAILURE() << lua_tostring(L, -1);
        }
        // Must come after luaL_openlibs, which would otherwise put the library's functions back.
        // The probe may be loaded earlier, since it looks up string.find and the others each time
        // it runs. No budget is passed, so the default one applies.
        eng::openPatternFunctions(ours);
    }
    ~States() {
        lua_close(library);
        lua_close(ours);
    }
    // Calls probe in one state and returns its text. The pushes follow the order of the probe's
    // parameters: kind, s, p, init, r.
    static std::string run(lua_State* L, const char* kind, const std::string& s, const std::string& p, int init,
                           int r) {
        lua_getglobal(L, "probe");
        lua_pushstring(L, kind);
        // Pushed with its length, because subjects and patterns may hold zero bytes and
        // lua_pushstring would stop at the first.
        lua_pushlstring(L, s.data(), s.size());
        lua_pushlstring(L, p.data(), p.size());
        // An init of 0 stands for leaving the argument out, so a start position of 0 itself is not
        // tried. For gsub the same value is the largest number of replacements, where nil means no
        // limit.
        if (init == 0)
            lua_pushnil(L);
        else
            lua_pushinteger(L, init);
        lua_pushinteger(L, r);
        // Errors from the pattern functions are caught by the pcall inside probe and come back as
        // ordinary text beginning with "false". Ending up here means that the probe itself failed.
        if (lua_pcall(L, 5, 1, 0) != 0) return std::string("probe failed: ") + lua_tostring(L, -1);
        std::size_t n = 0;
        const char* out = lua_tolstring(L, -1, &n);
        // The characters belong to the Lua string on the stack, so they are copied before the pop
        // lets the collector free them.
        std::string result(out, n);
        lua_pop(L, 1);
        return result;
    }
    // Compares every function on one subject and pattern; false on the first difference.
    bool same(const std::string& s, const std::string& p, int init, int r) {
        // The first five kinds are matched by name in the probe, and "gsub" is what it falls
        // through to. A misspelt kind would therefore quietly run gsub.
        for (const char* kind : {"find", "plain", "match", "method", "gmatch", "gsub"}) {
            const std::string a = run(library, kind, s, p, init, r);
            const std::string b = run(ours, kind, s, p, init, r);
            EXPECT_EQ(a, b) << kind << " s=\"" << s << "\" p=\"" << p << "\" init=" << init << " r=" << r;
            // Stops after one mismatch, so a single faulty pattern does not report the same cause
            // under each of the other kinds.
            if (a != b) return false;
        }
        return true;
    }
};

TEST(LuaPatterns, TheLibrarysResultsOnATableOfPatterns) {
    States st;
    // For "o" in "hello world", which sits at 5 and 8, an init of 6 skips the first and finds the
    // second. An init of -3 starts at position 9 and finds none.
    struct Case {
        std::string s, p;
        int init;
    } cases[] = {
        {"hello world", "o", 0},
        {"hello world", "o", 6},
        {"hello world", "o", -3},
        {"hello world", "o", 100},
        {"hello world", "", 100},
        {"hello world", "", -100},
        {"hello world", "(o)(r)", 0},
        {"hello world", "()ll()", 0},
        {"hello world", "^h", 0},
        {"hello world", "^w", 0},
        {"hello world", "d$", 0},
        {"hello world", "o$x", 0},
        {"hello world", "%w+", 0},
        {"  key = value  ", "^%s*(%S+)%s*=%s*(.-)%s*$", 0},
        {"a,b,,c", "([^,]*)", 0},
        {"THE (quick) fox", "%f[%a]%a+", 0},
        {"THE (quick) fox", "%b()", 0},
        {"x = (a(b)c) y", "%b()", 0},
        {"abcabc", "(abc)%1", 0},
        {"abab", "(a)(b)%2", 0},
        {"a.b-c", "[%.%-]", 0},
        {"a]b", "[]]", 0},
        {"a^b", "[a^]+", 0},
        {"a-z", "[a-]", 0},
        {"0x1F", "%x+", 0},
        {"abc", "a-b", 0},
        {"aaab", "a-b", 0},
        {"aaab", "a*", 0},
        {"aaab", "a+b", 0},
        {"b", "a?b", 0},
        {std::string("a\0b", 3), "%z", 0},
        {std::string("a\0b", 3), std::string("a\0b", 3), 0},
        {"a+b", "a+b", 0},
        {"a+b", "a%+b", 0},
        {"\xe4\xb8\xad\xe6\x96\x87", "[\x80-\xff]+", 0},
        // Errors, as the library words them.
        {"abc", "%", 0},
        {"abc", "[a", 0},
        {"abc", "[^", 0},
        {"abc", "(a", 0},
        {"abc", "a)", 0},
        {"abc", "%1", 0},
        {"abc", "(a)%2", 0},
        {"abc", "%b", 0},
        {"abc", "%ba", 0},
        {"abc", "%f", 0},
        {"abc", "%fa", 0},
        {"abc", "((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))", 0},
    };
    for (const Case& c : cases)
        for (int r = 1; r <= 8; ++r)
            if (!st.same(c.s, c.p, c.init, r)) break;
    // Argument errors name the function.
    for (lua_State* L : {st.library, st.ours}) {
        // luaL_dostring uses the source text as the chunk name, which is why the expected message
        // quotes the script in front of the line number.
        EXPECT_NE(luaL_dostring(L, "string.find(nil, 'a')"), 0);
        EXPECT_STREQ(lua_tostring(L, -1),
                     "[string \"string.find(nil, 'a')\"]:1: bad argument #1 to 'find' "
                     "(string expected, got nil)");
        // Removes the message so that index -1 refers to the next error and the stack does not
        // grow.
        lua_pop(L, 1);
        EXPECT_NE(luaL_dostring(L, "string.gsub('a', 'a', true)"), 0);
        EXPECT_STREQ(lua_tostring(L, -1),
                     "[string \"string.gsub('a', 'a', true)\"]:1: bad argument #3 to 'gsub' "
                     "(string/function/table expected)");
        lua_pop(L, 1);
    }
}

TEST(LuaPatterns, TheLibrarysResultsOnGeneratedPatterns) {
    States st;
    // Includes unclosed brackets, stray quantifiers and a lone percent sign on purpose. Many of
    // the joined patterns are malformed, which compares the error texts as well as the matches.
    const char* atoms[] = {"a",  "b",  ".",  "%a", "%d", "%s",   "%w",     "%p",     "%u",    "%l",
                           "%x", "%c", "%z", "%A", "%S", "[ab]", "[^a]",   "[a-c]",  "[%d_]", "[]a]",
                           "(",  ")",  "()", "%1", "%2", "%b()", "%f[%w]", "%f[%W]", "^",     "$",
                           "*",  "+",  "-",  "?",  "%(", "%%",   "[",      "%"};
    // The length of 10 is given explicitly and the zero byte is added as a separate string, since
    // it would end a plain literal. That makes 11 characters to pick from.
    const std::string letters = std::string("ab1 _()A.%", 10) + std::string(1, '\0');
    // With a fixed seed the same patterns come up in each run, so a failure can be repeated. The
    // standard fixes the output of mt19937, and taking a remainder avoids the library-dependent
    // distributions.
    std::mt19937 rng(20261227);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string p;
        const std::size_t atomsInPattern = 1 + pick(6);
        for (std::size_t k = 0; k < atomsInPattern; ++k) p += atoms[pick(std::size(atoms))];
        std::string s;
        // Subjects have 0 to 13 characters. They stay short because the library's own functions
        // run here too and have no step budget to stop them.
        const std::size_t length = pick(14);
        for (std::size_t k = 0; k < length; ++k) s += letters[pick(letters.size())];
        // Gives -2 to 2, where 0 is passed on as nil.
        const int init = static_cast<int>(pick(5)) - 2;
        if (!st.same(s, p, init, 1 + static_cast<int>(pick(8)))) break;
        ++compared;
    }
    // Shows how many patterns agreed before the loop broke off at a difference.
    EXPECT_EQ(compared, 3000);
}

TEST(LuaPatterns, BacktrackingPastTheBudgetIsAScriptError) {
    States st;
    // With 60 letters and no "b", a match can only fail after the twelve repeats have tried their
    // ways of sharing the letters, more than 10 to the 13th from the first position alone. The
    // last script uses 900 optional items to nest deeply instead.
    const char* runaways[] = {
        "return string.find(string.rep('a', 60), 'a*a*a*a*a*a*a*a*a*a*a*a*b')",
        "return string.gsub(string.rep('a', 60), 'a*a*a*a*a*a*a*a*a*a*a*a*b', 'x')",
        "return string.match(string.rep('a', 60), '.-.-.-.-.-.-.-.-.-.-.-.-b')",
        "for w in string.gmatch(string.rep('a', 60), 'a*a*a*a*a*a*a*a*a*a*a*a*b') do end",
        "return ('a'):rep(60):find(('a?'):rep(900) .. 'b')",
    };
    for (const char* source : runaways) {
        SCOPED_TRACE(source);
        // Only our state runs these scripts; the library's would not return in reasonable time.
        ASSERT_NE(luaL_dostring(st.ours, source), 0);
        const std::string error = lua_tostring(st.ours, -1);
        lua_pop(st.ours, 1);
        // Either message passes, since a script may reach the nesting bound before it has used up
        // its steps.
        EXPECT_TRUE(error.find("pattern match stopped: it ran past its limit of") != std::string::npos ||
                    error.find("pattern too complex") != std::string::npos)
            << error;
    }
    // Long subjects with sound patterns stay well inside the budget.
    EXPECT_EQ(luaL_dostring(st.ours,
                            "local s = string.rep('word ', 200000); local n = select(2, s:gsub('%w+', '%0'));"
                            "assert(n == 200000); assert(s:find('^(.-)%s*$'))"),
              0)
        << lua_tostring(st.ours, -1);
}

}  // namespace
