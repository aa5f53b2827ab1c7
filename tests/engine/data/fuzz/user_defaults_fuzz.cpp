// The user-default store reading a damaged or hostile file, then reading,
// changing and writing it back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/diagnostics.h"
#include "engine/data/key_value_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    // In memory where the system has it: every flush syncs to the disk.
    static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/fuzz_user_defaults_" + std::to_string(getpid()) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        eng::KeyValueStore store(path);
        for (const char* key : {"IsFirstInit", "Account", "BgMusicEnable", "", "a\tb"}) {
            store.getInt(key, 3);
            store.getBool(key, true);
            store.getString(key);
            store.has(key);
        }
        store.setString("Account", std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
        store.flush();
    }
    // What was written reads back.
    eng::KeyValueStore again(path);
    again.getString("Account");
    return 0;
}
