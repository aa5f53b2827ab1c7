#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/jni/desktop/desktop_java.h"
#include "platform/jni/java_bridge.h"
#include "platform/jni/native_entries.h"
#include "platform/testing/platform_scope.h"

namespace {

const std::string CLS = "com/quilvex/PlatformHandler";
const std::string SIG = "(Ljava/lang/String;)[Ljava/lang/String;";

// A method the desktop table lacks must not be called and must answer empty
// values; a defined one receives the arguments in order.
TEST(DesktopJava, MissingMethodsAnswerEmptyDefinedOnesRun) {
    plat::DesktopJava java;
    EXPECT_FALSE(java.hasStatic(CLS, "getFileInDir", SIG));
    EXPECT_TRUE(java.callStaticStringArray(CLS, "getFileInDir", SIG, {std::string("x")}).empty());
    EXPECT_EQ(java.callStaticString(CLS, "getDeviceId", "()Ljava/lang/String;", {}), "");
    EXPECT_EQ(java.callStaticInt(CLS, "playEffect", "(Ljava/lang/String;Z)I", {}), 0);
    plat::JavaArgs seen;
    java.define(CLS, "getFileInDir", SIG, [&](const plat::JavaArgs& args) {
        seen = args;
        plat::JavaAnswer a;
        a.texts = {"a.png", "b.png"};
        return a;
    });
    EXPECT_TRUE(java.hasStatic(CLS, "getFileInDir", SIG));
    EXPECT_FALSE(java.hasStatic(CLS, "getFileInDir", "()V"));  // the signature is part of the key
    auto files = java.callStaticStringArray(CLS, "getFileInDir", SIG, {std::string("res/"), 3, true});
    EXPECT_EQ(files, (std::vector<std::string>{"a.png", "b.png"}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::get<std::string>(seen[0]), "res/");
    EXPECT_EQ(std::get<int>(seen[1]), 3);
    EXPECT_TRUE(std::get<bool>(seen[2]));
}

// The recording bridge logs every call with its arguments, answers canned
// values, and a method made missing is neither recorded nor answered.
TEST(RecordingJava, RecordsCallsAndHonoursMissing) {
    plat::RecordingJava java;
    plat::JavaAnswer id;
    id.text = "dev-1";
    java.setAnswer(CLS, "getDeviceId", "()Ljava/lang/String;", id);
    EXPECT_EQ(java.callStaticString(CLS, "getDeviceId", "()Ljava/lang/String;", {}), "dev-1");
    java.callStaticVoid("com/quilvex/sdk/GameSDK", "login", "()V", {});
    java.setMissing(CLS, "getIPAddress", "()Ljava/lang/String;");
    EXPECT_FALSE(java.hasStatic(CLS, "getIPAddress", "()Ljava/lang/String;"));
    EXPECT_EQ(java.callStaticString(CLS, "getIPAddress", "()Ljava/lang/String;", {}), "");
    ASSERT_EQ(java.calls().size(), 2u);
    EXPECT_EQ(java.calls()[1].method, "login");
    EXPECT_EQ(java.callsTo("getDeviceId").size(), 1u);
}

// Loading the library hands the machine to the bridge first, then to the
// analytics receiver, and answers JNI 1.4; the installed bridge is the shared one.
TEST(NativeEntries, OnLoadHandsTheMachineOverInOrder) {
    auto* fakeVm = reinterpret_cast<JavaVM*>(0x1234);
    std::vector<std::string> order;
    plat::setAnalyticsVmReceiver([&](void* vm) {
        order.push_back(plat::JavaBridge::javaVM() == vm ? "analytics after bridge" : "analytics first");
    });
    EXPECT_EQ(JNI_OnLoad(fakeVm, nullptr), 0x00010004);
    EXPECT_EQ(plat::JavaBridge::javaVM(), static_cast<void*>(fakeVm));
    EXPECT_EQ(order, std::vector<std::string>{"analytics after bridge"});
    plat::setAnalyticsVmReceiver(nullptr);
    EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), 0x00010004);  // no receiver: still fine
    auto* rec = new plat::RecordingJava();
    plat::testing::PlatformScope platform{std::unique_ptr<plat::JavaBridge>(rec)};
    EXPECT_EQ(&plat::JavaBridge::shared(), rec);
}

// Device answers default to the desktop values and opened pages are recorded.
TEST(Device, DesktopDefaultsAndRecordedUrls) {
    plat::testing::PlatformScope platform;
    plat::Device& d = plat::Device::shared();
    EXPECT_EQ(d.languageCode(), "en");
    EXPECT_EQ(d.deviceId(), "desktop");
    EXPECT_EQ(d.ipAddress(), "127.0.0.1");
    EXPECT_FALSE(d.isTablet());
    d.openUrl("http://127.0.0.1/help");
    EXPECT_EQ(d.openedUrls(), std::vector<std::string>{"http://127.0.0.1/help"});
}

}  // namespace
