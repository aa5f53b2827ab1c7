// The script loader on hostile input: the input runs as script text, as a
// precompiled chunk (refused), or as a file or module name handed to
// require, dofile and loadfile (names outside the resources refused). Every
// call is bounded by a small instruction limit, so runaway text ends too.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"

namespace {

eng::LuaRuntime& runtime() {
    static std::unique_ptr<eng::LuaRuntime> rt = [] {
        eng::setLogSink([](const std::string&) {});
        eng::setBoxSink([](const eng::BoxRecord&) {});
        const std::string dir = "/tmp/fuzz_scripts_" + std::to_string(getpid());
        eng::FileAccess::makeDirs(dir + "/lib");
        const std::string mod = "return { answer = 42 }";
        eng::FileAccess::writeFile(dir + "/lib/util.lua", mod.data(), mod.size());
        const std::string chunk = std::string("\033LuaQ\0\1\4\10\4\10\0", 12);
        eng::FileAccess::writeFile(dir + "/binary.lua", chunk.data(), chunk.size());
        eng::FileAccess::shared().setResourceRoot(dir);
        eng::LuaHooks hooks;
        hooks.instructionLimit = 200000;
        return eng::LuaRuntime::create(hooks);
    }();
    return *rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::LuaRuntime& rt = runtime();
    lua_State* L = rt.state();
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: rt.doBuffer(rest.data(), rest.size(), "fuzz"); break;
        case 1: {
            const std::string chunk = std::string("\033Lua", 4) + rest;
            rt.doBuffer(chunk.data(), chunk.size(), "fuzz");
            break;
        }
        default: {
            lua_pushlstring(L, rest.data(), rest.size());
            lua_setglobal(L, "fuzz_name");
            rt.runString(data[0] % 4 == 2 ? "pcall(require, fuzz_name); pcall(loadfile, fuzz_name)"
                                          : "pcall(dofile, fuzz_name); pcall(loadstring, fuzz_name)");
            break;
        }
    }
    lua_settop(L, 0);
    // Scripts may leave globals behind; keep the state small between inputs.
    if ((data[0] & 0xf0) == 0xf0) rt.collectMemory();
    return 0;
}
