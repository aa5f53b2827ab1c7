#include <gtest/gtest.h>

#include <string>

#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "script/script_text.h"

namespace {

std::string g_seen;

int takeText(eng::ScriptCall& c) {
    std::string utf8;
    // Argument 2, since the colon call passes TextProbe itself as argument 1.
    g_seen = script::utf8FromScript(c, 2, utf8) ? utf8 : "<none>";
    return 0;
}

int giveText(eng::ScriptCall& c) {
    script::pushAsScriptText(c, "\xE4\xBD\xA0\xE5\xA5\xBD");  // "ni hao" in UTF-8
    return 1;
}

const eng::ScriptFn kFns[] = {
    {"TextProbe", "Take", "CTextProbe", "Take", "Ts", takeText},
    {"TextProbe", "Give", "CTextProbe", "Give", "T", giveText},
};

// The converting functions take GBK from the scripts and hand GBK back; the
// native side sees UTF-8.
TEST(ScriptText, GbkInAndOut) {
    auto rt = eng::LuaRuntime::create({});
    lua_State* L = rt->state();
    tolua_open(L);
    tolua_usertype(L, "TextProbe");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "TextProbe", "TextProbe", "", nullptr);
    tolua_beginmodule(L, "TextProbe");
    eng::addScriptFns(L, kFns);
    tolua_endmodule(L);
    tolua_endmodule(L);

    // Lua's decimal escapes 196 227 186 195 are the bytes C4 E3 BA C3, the GBK form of the text.
    ASSERT_EQ(rt->runString("TextProbe:Take('\\196\\227\\186\\195')"), 0);
    EXPECT_EQ(g_seen, "\xE4\xBD\xA0\xE5\xA5\xBD");
    ASSERT_EQ(rt->runString("TextProbe:Take(nil)"), 0);
    EXPECT_EQ(g_seen, "<none>");
    ASSERT_EQ(rt->runString("back = TextProbe:Give()"), 0);
    lua_getglobal(L, "back");
    EXPECT_STREQ(lua_tostring(L, -1), "\xC4\xE3\xBA\xC3");
    lua_pop(L, 1);
}

}  // namespace
