// Our pattern functions on hostile patterns and subjects: the input is split
// at its first byte 0x01 into a pattern and a subject.
// Each of find, match, gmatch and gsub runs on ours; when ours ends within its
// budget the library's own runs too and must give the same result or error.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/script/lua_api.h"
#include "engine/script/lua_patterns.h"

namespace {

const char kProbe[] = R"(
local function ser(...)
    local t = {}
    for i = 1, select('#', ...) do t[#t + 1] = type(select(i, ...)) .. ':' .. tostring(select(i, ...)) end
    return table.concat(t, '|')
end
function probe(s, p)
    local out = {}
    for _, f in ipairs{
        function() return ser(string.find(s, p)) end,
        function() return ser(string.match(s, p, 2)) end,
        function() local t = {} for a, b in string.gmatch(s, p) do t[#t + 1] = ser(a, b) if #t > 20 then break end end return table.concat(t, ';') end,
        function() return ser(string.gsub(s, p, '<%0>', 5)) end,
    } do
        local ok, r = pcall(f)
        out[#out + 1] = tostring(ok) .. ' ' .. tostring(r)
    end
    return table.concat(out, '\n')
end
)";

lua_State* make(bool ours) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kProbe) != 0) std::abort();
    if (ours) eng::openPatternFunctions(L, 100000);  // a small budget keeps each input short
    return L;
}

std::string run(lua_State* L, const std::string& s, const std::string& p) {
    lua_getglobal(L, "probe");
    lua_pushlstring(L, s.data(), s.size());
    lua_pushlstring(L, p.data(), p.size());
    if (lua_pcall(L, 2, 1, 0) != 0) std::abort();
    std::size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    std::string out(text, n);
    lua_settop(L, 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* ours = make(true);
    static lua_State* library = make(false);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\x01');
    const std::string pattern = input.substr(0, cut);
    const std::string subject = cut == std::string::npos ? "" : input.substr(cut + 1);
    const std::string a = run(ours, subject, pattern);
    // Past the budget (or the nesting bound) the library may run for ages.
    if (a.find("pattern match stopped") != std::string::npos || a.find("pattern too complex") != std::string::npos)
        return 0;
    if (a != run(library, subject, pattern)) std::abort();
    return 0;
}
