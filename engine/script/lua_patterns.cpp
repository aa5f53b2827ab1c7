/*
 * Replaces find, match, gmatch and gsub in Lua's string table with versions that count matching
 * steps and raise a Lua error once a call has used up its budget. An entry function prepares a
 * Matcher and tries start positions from left to right. The matcher walks the pattern in a loop
 * and calls itself for captures and repetitions; a null result sends the caller on to its next
 * alternative. Captures and depth are reset before each start position, while the step budget runs
 * on across all of them.
 */
#include "engine/script/lua_patterns.h"

#include <cctype>
#include <cstring>

#include "engine/script/lua_api.h"

// Lua raises its errors by a long jump through these functions: they hold no
// object with a destructor, only plain state and the library's own buffer.

namespace eng {

namespace {

constexpr int kMaxCaptures = 32;  // as the library allows
constexpr int kMaxDepth = 1000;   // nested matching calls before "pattern too complex"
// Both markers are negative, so they cannot be mistaken for a real capture length, which is 0 or
// more.
constexpr long kCapUnfinished = -1;
constexpr long kCapPosition = -2;
constexpr char kEscape = '%';
const char kSpecials[] = "^$*+?.([%-";

struct Capture {
    const char* init;
    long len;
};

// Capture entries at or above level are leftovers and must not be read; lowering level is all it
// takes to drop a capture.
struct Matcher {
    const char* srcInit;  // the subject
    const char* srcEnd;   // one past its end
    lua_State* L;
    int level;         // captures open or closed so far
    int depth;         // nested match calls now running
    long long steps;   // steps left in this call
    long long budget;  // the call's whole budget, for the message
    Capture capture[kMaxCaptures];
};

// The calls' fixed allowance travels as the functions' first upvalue.
long long allowance(lua_State* L) { return static_cast<long long>(lua_tonumber(L, lua_upvalueindex(1))); }

// The budget grows with the subject: at 10 steps per byte, a fixed allowance of 1000 and a subject
// of 50 bytes would give 1500 steps.
void prepare(Matcher& m, lua_State* L, const char* s, std::size_t len, long long fixed) {
    m.srcInit = s;
    m.srcEnd = s + len;
    m.L = L;
    m.level = 0;
    m.depth = 0;
    const long long perByte = static_cast<long long>(len) * kPatternStepsPerByte;
    m.budget = fixed + perByte;
    m.steps = m.budget;
}

void step(Matcher& m) {
    // Exactly budget steps pass: with a budget of 3, the fourth call raises the error. The
    // reported figure is capped because %d takes an int.
    if (--m.steps < 0)
        luaL_error(m.L, "pattern match stopped: it ran past its limit of %d steps",
                   static_cast<int>(m.budget > 2000000000LL ? 2000000000LL : m.budget));
}

// The byte at `s`, or the terminating NUL a Lua string carries at its end.
int at(const Matcher& m, const char* s) { return s < m.srcEnd ? static_cast<unsigned char>(*s) : 0; }

// Turns the digit of a back reference into an index, '1' to 0. A '0' becomes -1 and is refused,
// and so is a capture that is still open, as in (a%1).
int checkCapture(Matcher& m, int l) {
    l -= '1';
    if (l < 0 || l >= m.level || m.capture[l].len == kCapUnfinished) return luaL_error(m.L, "invalid capture index");
    return l;
}

int captureToClose(Matcher& m) {
    int level = m.level;
    // Searches from the newest capture down, so a ')' closes the innermost open one: in ((a)b) the
    // first ')' closes the second capture.
    for (level--; level >= 0; level--)
        if (m.capture[level].len == kCapUnfinished) return level;
    return luaL_error(m.L, "invalid pattern capture");
}

// One past the single-character class at `p` (a letter, an escape or a set).
const char* classEnd(Matcher& m, const char* p) {
    switch (*p++) {
        case kEscape:
            if (*p == '\0') luaL_error(m.L, "malformed pattern (ends with '%%')");
            return p + 1;
        case '[':
            if (*p == '^') p++;
            do {  // the first character of a set may be ']'
                if (*p == '\0') luaL_error(m.L, "malformed pattern (missing ']')");
                // Steps over the character after an escape, so %] does not close the set. The NUL
                // test keeps p on the terminator, where the next round reports the missing
                // bracket.
                if (*(p++) == kEscape && *p != '\0') p++;
            } while (*p != ']');
            return p + 1;
        default: return p;
    }
}

bool matchClass(int c, int cl) {
    bool res;
    // Folding the case lets %A share the test of %a; the upper-case letter then negates the result
    // at the end. A character that names no class, as in %., stands for itself.
    switch (std::tolower(cl)) {
        case 'a': res = std::isalpha(c); break;
        case 'c': res = std::iscntrl(c); break;
        case 'd': res = std::isdigit(c); break;
        case 'l': res = std::islower(c); break;
        case 'p': res = std::ispunct(c); break;
        case 's': res = std::isspace(c); break;
        case 'u': res = std::isupper(c); break;
        case 'w': res = std::isalnum(c); break;
        case 'x': res = std::isxdigit(c); break;
        case 'z': res = c == 0; break;
        default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// `p` at the set's '[', `ec` at its closing ']'.
bool matchSet(int c, const char* p, const char* ec) {
    // The answer for a member of the set: true normally, false after a leading '^'. Falling out of
    // the loop gives the opposite.
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (matchClass(c, static_cast<unsigned char>(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // A range needs an end before the closing bracket, so the '-' in [a-] is an ordinary
            // member. For [a-f], p now stands on f and p - 2 on a.
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
        } else if (static_cast<unsigned char>(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

// Expects ep as classEnd returned it for p, which puts a set's closing bracket at ep - 1.
bool singleMatch(int c, const char* p, const char* ep) {
    switch (*p) {
        case '.': return true;
        case kEscape: return matchClass(c, static_cast<unsigned char>(*(p + 1)));
        case '[': return matchSet(c, p, ep - 1);
        default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* match(Matcher& m, const char* s, const char* p);

const char* matchBalance(Matcher& m, const char* s, const char* p) {
    if (*p == '\0' || *(p + 1) == '\0') luaL_error(m.L, "unbalanced pattern");
    // At the end of the subject this compares against 0, which cannot equal the opening character,
    // as a NUL there was refused above.
    if (at(m, s) != static_cast<unsigned char>(*p)) return nullptr;
    const char b = *p;
    const char e = *(p + 1);
    int open = 1;
    while (++s < m.srcEnd) {
        step(m);
        // The closing character is tested first, so two equal delimiters end at the next
        // occurrence instead of nesting. For %b() on "(a(b)c)d", open goes 1, 2, 1, 0 and the
        // match ends after the seventh byte.
        if (*s == e) {
            if (--open == 0) return s + 1;
        } else if (*s == b) {
            open++;
        }
    }
    return nullptr;
}

// Takes the longest run, then gives back one character at a time until the rest of the pattern
// matches. For a*ab on "aaab" the run of 3 leaves "b" and fails; the run of 2 leaves "ab" and
// succeeds.
const char* maxExpand(Matcher& m, const char* s, const char* p, const char* ep) {
    long i = 0;
    while (s + i < m.srcEnd && singleMatch(static_cast<unsigned char>(s[i]), p, ep)) {
        step(m);
        i++;
    }
    while (i >= 0) {  // the longest run first, one shorter after each failure
        if (const char* res = match(m, s + i, ep + 1)) return res;
        i--;
    }
    return nullptr;
}

const char* minExpand(Matcher& m, const char* s, const char* p, const char* ep) {
    for (;;) {
        // Tries the rest of the pattern before taking another character, so the shortest run wins.
        // The steps are counted inside match.
        if (const char* res = match(m, s, ep + 1)) return res;
        if (s < m.srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* startCapture(Matcher& m, const char* s, const char* p, long what) {
    if (m.level >= kMaxCaptures) luaL_error(m.L, "too many captures");
    // The slot is filled and level raised before matching goes on, because the rest of the pattern
    // may close this capture or refer back to it.
    m.capture[m.level].init = s;
    m.capture[m.level].len = what;
    m.level++;
    const char* res = match(m, s, p);
    if (!res) m.level--;  // undo the capture
    return res;
}

const char* endCapture(Matcher& m, const char* s, const char* p) {
    const int l = captureToClose(m);
    m.capture[l].len = s - m.capture[l].init;
    const char* res = match(m, s, p);
    // Opens the capture again, so that another attempt further up, such as a shorter run, can
    // close it at a different place.
    if (!res) m.capture[l].len = kCapUnfinished;
    return res;
}

const char* matchCapture(Matcher& m, const char* s, int l) {
    l = checkCapture(m, l);
    // A position capture has the length -2, which becomes a huge unsigned value; the size test
    // below then fails and the reference does not match.
    const std::size_t len = static_cast<std::size_t>(m.capture[l].len);
    if (static_cast<std::size_t>(m.srcEnd - s) >= len && std::memcmp(m.capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Where the match of pattern `p` from subject position `s` ends, or null.
const char* matchHere(Matcher& m, const char* s, const char* p) {
    // Items with a single way to go on are handled in this loop without nesting, so long runs of
    // plain characters do not use up the depth limit. Each turn costs a step.
    for (;;) {
        step(m);
        switch (*p) {
            case '(':
                if (*(p + 1) == ')') return startCapture(m, s, p + 2, kCapPosition);
                return startCapture(m, s, p + 1, kCapUnfinished);
            case ')': return endCapture(m, s, p + 1);
            case '\0': return s;
            // An end anchor only as the last pattern character; elsewhere '$' falls through to be
            // matched as itself.
            case '$':
                if (*(p + 1) == '\0') return s == m.srcEnd ? s : nullptr;
                break;
            case kEscape:
                if (*(p + 1) == 'b') {
                    s = matchBalance(m, s, p + 2);
                    if (!s) return nullptr;
                    // Past the escape, the 'b' and the two delimiters.
                    p += 4;
                    continue;
                }
                if (*(p + 1) == 'f') {
                    p += 2;
                    if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
                    const char* ep = classEnd(m, p);
                    // A frontier needs the previous byte outside the set and the current one
                    // inside, with 0 standing in at both ends of the subject. In "1ab", %f[%a]
                    // matches before a but not before b.
                    const int previous = s == m.srcInit ? 0 : static_cast<unsigned char>(*(s - 1));
                    if (matchSet(previous, p, ep - 1) || !matchSet(at(m, s), p, ep - 1)) return nullptr;
                    p = ep;
                    continue;
                }
                if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                    s = matchCapture(m, s, static_cast<unsigned char>(*(p + 1)));
                    if (!s) return nullptr;
                    p += 2;
                    continue;
                }
                break;
            default: break;
        }
        // A single-character class, with its repetition if any.
        const char* ep = classEnd(m, p);
        // Worked out before the suffix is looked at, as '?', '+' and a plain item all depend on
        // it; '*' and '-' make their own tests.
        const bool one = s < m.srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep);
        switch (*ep) {
            case '?': {
                // Taking the character is tried first; if the rest then fails, the loop goes on
                // from the same s without it.
                if (one)
                    if (const char* res = match(m, s + 1, ep + 1)) return res;
                p = ep + 1;
                continue;
            }
            case '*': return maxExpand(m, s, p, ep);
            // One character is required here, and the rest is handled like '*'.
            case '+': return one ? maxExpand(m, s + 1, p, ep) : nullptr;
            case '-': return minExpand(m, s, p, ep);
            default:
                if (!one) return nullptr;
                s++;
                p = ep;
                continue;
        }
    }
}

const char* match(Matcher& m, const char* s, const char* p) {
    // Nested calls use C stack, so this limit raises a Lua error before deep patterns can exhaust
    // it. Depth drops again on return and so counts just the calls still running.
    if (++m.depth > kMaxDepth) luaL_error(m.L, "pattern too complex");
    const char* res = matchHere(m, s, p);
    m.depth--;
    return res;
}

// A plain search of `s2` (l2 bytes) in `s1` (l1 bytes).
const char* findPlain(const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
    // Also keeps l2 - 1 below from wrapping round.
    if (l2 == 0) return s1;
    if (l2 > l1) return nullptr;
    // The last offset at which s2 still fits: 3 for 5 bytes searched for 2. Bounding memchr by it
    // keeps the comparison inside s1.
    const char* last = s1 + (l1 - l2);
    for (const char* at1 = s1; at1 <= last; ++at1) {
        at1 = static_cast<const char*>(std::memchr(at1, *s2, static_cast<std::size_t>(last - at1) + 1));
        if (!at1) return nullptr;
        if (std::memcmp(at1 + 1, s2 + 1, l2 - 1) == 0) return at1;
    }
    return nullptr;
}

void pushOneCapture(Matcher& m, int i, const char* s, const char* e) {
    if (i >= m.level) {
        if (i == 0)  // no captures: the whole match
            lua_pushlstring(m.L, s, static_cast<std::size_t>(e - s));
        else
            luaL_error(m.L, "invalid capture index");
        return;
    }
    const long l = m.capture[i].len;
    if (l == kCapUnfinished) luaL_error(m.L, "unfinished capture");
    // The 1-based position: a () that stands 2 bytes into the subject gives 3.
    if (l == kCapPosition)
        lua_pushinteger(m.L, m.capture[i].init - m.srcInit + 1);
    else
        lua_pushlstring(m.L, m.capture[i].init, static_cast<std::size_t>(l));
}

int pushCaptures(Matcher& m, const char* s, const char* e) {
    // Without captures the whole match is the one value, unless s is null: find passes null
    // because it has already pushed the positions.
    const int n = (m.level == 0 && s) ? 1 : m.level;
    luaL_checkstack(m.L, n, "too many captures");
    for (int i = 0; i < n; i++) pushOneCapture(m, i, s, e);
    return n;
}

// A relative string position: negative counts from the end.
lua_Integer relative(lua_Integer pos, std::size_t len) {
    // For a 5-byte string, -1 becomes 5, while -7 becomes -1 and is cut to 0.
    if (pos < 0) pos += static_cast<lua_Integer>(len) + 1;
    return pos >= 0 ? pos : 0;
}

int findOrMatch(lua_State* L, bool find) {
    std::size_t l1 = 0, l2 = 0;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    // From here on init is an offset from 0 to l1. Position 0, or one too far before the start,
    // arrives as -1 and is raised to 0.
    lua_Integer init = relative(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<std::size_t>(init) > l1)
        init = static_cast<lua_Integer>(l1);
    // With the plain flag, or no special characters in the pattern, the search skips the matcher
    // and spends no steps.
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* s2 = findPlain(s + init, l1 - static_cast<std::size_t>(init), p, l2);
        if (s2) {
            lua_pushinteger(L, s2 - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(s2 - s) + static_cast<lua_Integer>(l2));
            return 2;
        }
    } else {
        Matcher m;
        prepare(m, L, s, l1, allowance(L));
        const bool anchor = *p == '^';
        if (anchor) p++;
        const char* s1 = s + init;
        // The last round starts at srcEnd itself, where an empty match is still possible. An
        // anchored pattern gets one round.
        do {
            m.level = 0;
            m.depth = 0;
            if (const char* res = match(m, s1, p)) {
                if (find) {
                    // res is one past the match, so res - s is already the 1-based last position:
                    // a match over offsets 2 and 3 gives 3 and 4.
                    lua_pushinteger(L, s1 - s + 1);
                    lua_pushinteger(L, res - s);
                    return pushCaptures(m, nullptr, nullptr) + 2;
                }
                return pushCaptures(m, s1, res);
            }
            step(m);
        } while (s1++ < m.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int strFind(lua_State* L) { return findOrMatch(L, true); }
int strMatch(lua_State* L) { return findOrMatch(L, false); }

// Upvalues: the allowance, the subject, the pattern and the offset to go on from. A '^' is not an
// anchor here, and every call starts with a fresh budget.
int gmatchNext(lua_State* L) {
    std::size_t ls = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(2), &ls);
    const char* p = lua_tostring(L, lua_upvalueindex(3));
    Matcher m;
    prepare(m, L, s, ls, allowance(L));
    for (const char* src = s + lua_tointeger(L, lua_upvalueindex(4)); src <= m.srcEnd; src++) {
        m.level = 0;
        m.depth = 0;
        if (const char* e = match(m, src, p)) {
            lua_Integer next = e - s;
            // Without this an empty match would be found again without end. One at the end of the
            // subject stores length + 1, so the next call skips the loop and returns nothing,
            // which ends the iteration.
            if (e == src) next++;  // an empty match: on by at least one
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(4));
            return pushCaptures(m, src, e);
        }
        step(m);
    }
    return 0;
}

int strGmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    // Puts the allowance below the two strings, so it becomes upvalue 1 of the iterator too, where
    // allowance() reads it.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchNext, 4);
    return 1;
}

void addReplacementText(Matcher& m, luaL_Buffer* b, const char* s, const char* e) {
    std::size_t l = 0;
    const char* news = lua_tolstring(m.L, 3, &l);
    for (std::size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            luaL_addchar(b, news[i]);
            continue;
        }
        i++;  // the character after the escape
        if (!std::isdigit(static_cast<unsigned char>(news[i]))) {
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        } else {
            // Without captures, %1 gives the whole match, like %0: for the match "ab", "<%1>" adds
            // "<ab>".
            pushOneCapture(m, news[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

// The buffer may keep pieces on the Lua stack, so the function and table cases must leave exactly
// one value on top for luaL_addvalue to take.
void addReplacement(Matcher& m, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = m.L;
    switch (lua_type(L, 3)) {
        case LUA_TNUMBER:
        case LUA_TSTRING: addReplacementText(m, b, s, e); return;
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int n = pushCaptures(m, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            // The table key is the first capture, or the whole match when the pattern has none.
            pushOneCapture(m, 0, s, e);
            lua_gettable(L, 3);
            break;
        default: break;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: the original text stays
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int strGsub(lua_State* L) {
    std::size_t srcl = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    // The default covers the largest possible count: 3 bytes allow 4 empty matches, one before
    // each byte and one at the end.
    const int maxN = luaL_optint(L, 4, static_cast<int>(srcl + 1));
    const bool anchor = *p == '^';
    if (anchor) p++;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    Matcher m;
    prepare(m, L, src, srcl, allowance(L));
    int n = 0;
    while (n < maxN) {
        m.level = 0;
        m.depth = 0;
        const char* e = match(m, src, p);
        if (e) {
            n++;
            addReplacement(m, &b, src, e);
        }
        // After an empty match one byte is copied and the search moves on. Replacing the empty
        // pattern in "ab" with "-" gives "-a-b-" and a count of 3.
        if (e && e > src) {
            src = e;
        } else if (src < m.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
        step(m);
    }
    // Copies what remains when the count limit or the anchor ended the loop early.
    luaL_addlstring(&b, src, static_cast<std::size_t>(m.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

}  // namespace

void openPatternFunctions(lua_State* L, long long stepsPerCall) {
    // The string library has to be open already; without its table nothing is installed. As the
    // fields are replaced in that same table, method calls such as s:find(p) reach the new
    // functions too.
    lua_getglobal(L, LUA_STRLIBNAME);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg functions[] = {
        {"find", strFind}, {"match", strMatch}, {"gmatch", strGmatch}, {"gsub", strGsub}, {nullptr, nullptr}};
    for (const luaL_Reg* f = functions; f->name; ++f) {
        // Zero or a negative allowance selects the default. Each function carries its own copy as
        // an upvalue.
        lua_pushnumber(L, static_cast<lua_Number>(stepsPerCall > 0 ? stepsPerCall : kPatternStepsPerCall));
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -2, f->name);
    }
    lua_pop(L, 1);
}

}  // namespace eng
