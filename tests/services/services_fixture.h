// A fresh process picture for the services: a temporary writable folder, an
// engine whose user-default store lives in it, a recording Java side that
// answers the device id and IP, the events the services queue, and every
// singleton of the services released before and after.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/main_queue.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "platform/device/device.h"
#include "platform/jni/desktop/desktop_java.h"
#include "services/sdk_bridge.h"
#include "services/services_hooks.h"
#include "services/user_data.h"
#include "services/user_document.h"

namespace servicestest {

struct Event {
    int id;
    std::vector<std::string> args;
    bool operator==(const Event& o) const { return id == o.id && args == o.args; }
};

// mkdtemp writes the chosen name over the six X's, so the template has to be a writable array and
// not a literal. The result ends in a slash because callers append file names to it directly; a
// failure gives an empty string, which SetUp turns into a failed assertion.
inline std::string makeTempDir() {
    char tmpl[] = "/tmp/services_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? std::string(d) + "/" : std::string();
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        previousWritable = eng::FileAccess::shared().writableFolder();
        eng::FileAccess::shared().setWritableFolder(dir);
        releaseAll();
        startEngine();
        auto rec = std::make_unique<plat::RecordingJava>();
        // The bridge takes ownership on the next line, so this raw pointer is a borrowed view for
        // setting answers and reading calls. It must not be used once TearDown has installed the
        // previous bridge.
        java = rec.get();
        previousJava = plat::JavaBridge::install(std::move(rec));
        setDeviceId("device-A");
        java->setAnswer(kPlatformHandlerClass, "getIPAddress", "()Ljava/lang/String;", {0, "10.0.0.5", {}});
        ServicesHooks::get().pushEvent = [this](int id, const std::vector<std::string>& args) {
            events.push_back({id, args});
        };
        // Reads the member at each call, so a test can switch the flag halfway and the next
        // callback sees it.
        ServicesHooks::get().gameInited = [this] { return gameInited; };
        plat::Device::shared().reset();
    }
    void TearDown() override {
        releaseAll();
        // Both hooks capture this fixture; putting back the defaults keeps later code from calling
        // into a destroyed object.
        ServicesHooks::get() = ServicesHooks();
        eng::MainQueue::shared().clear();
        plat::JavaBridge::install(std::move(previousJava));
        engine.reset();
        eng::FileAccess::shared().setWritableFolder(previousWritable);
        plat::Device::shared().reset();
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    static void releaseAll() {
        CUserData::purgeShared();
        CUserDocument::Purge();
        sdk_testing::Reset();
    }
    // A new process on the same folder: the engine (and its store) anew.
    void startEngine() {
        // Destroys the old engine before the new store is built on the same file; assignment alone
        // would let the two overlap.
        engine.reset();
        eng::Engine::Options o;
        o.clock = std::make_unique<eng::ManualClock>();
        o.store = std::make_unique<eng::KeyValueStore>(dir + "user_defaults.txt");
        engine = std::make_unique<eng::Engine>(std::move(o));
    }
    // Acts out a restart: singletons, engine and store are rebuilt, while the folder, the
    // recording Java side and the events gathered so far stay.
    void nextRun() {
        releaseAll();
        startEngine();
    }
    void setDeviceId(const std::string& id) {
        java->setAnswer(kPlatformHandlerClass, "getDeviceId", "()Ljava/lang/String;", {0, id, {}});
    }
    static std::string readFile(const std::string& path) {
        std::string out;
        CUserDocument::ReadWholeFile(path, out);
        return out;
    }
    static void writeFile(const std::string& path, const std::string& text) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(eng::FileAccess::writeFile(path, text.data(), text.size()));
    }

    std::string dir;
    std::string previousWritable;
    std::unique_ptr<eng::Engine> engine;
    plat::RecordingJava* java = nullptr;
    std::unique_ptr<plat::JavaBridge> previousJava;
    std::vector<Event> events;
    bool gameInited = false;
};

}  // namespace servicestest
