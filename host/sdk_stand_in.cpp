/*
 * Plays the device and account SDK for a desktop run: a script is parsed into queues of answers,
 * calls arriving through the desktop Java table move answers to a pending list, and frame
 * boundaries hand those back as callbacks. Loading has to come before installing, because the set
 * of missing methods is consulted once, at install time, while the answer queues are consulted at
 * each call. At a boundary the due file writes go first and the callbacks after, so a callback can
 * already find the file.
 */
#include "host/sdk_stand_in.h"

#include <cstdlib>
#include <sstream>

#include "engine/data/file_access.h"
#include "platform/jni/desktop/desktop_java.h"
#include "platform/jni/game_sdk_entries.h"
#include "services/sdk_bridge.h"

namespace {

// The whole word must be a base-10 integer: "12" gives 12, while "12x" and an empty word fail and
// leave out untouched.
bool parseCode(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || !end || *end) return false;
    out = static_cast<int>(v);
    return true;
}

// Takes what the earlier >> reads left on the line. After "pay 0" is read from "pay 0 order ok",
// the stream holds " order ok" and the result is "order ok". Nothing left gives an empty string,
// which the callers accept as a text.
std::string restOf(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const auto start = rest.find_first_not_of(' ');
    return start == std::string::npos ? "" : rest.substr(start);
}

}  // namespace

bool SdkStandIn::load(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The comment is cut before the words are split, so a pay or userinfo text also ends at
        // the first "#".
        const auto hash = line.find('#');
        std::istringstream in(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word, a, b, c;
        if (!(in >> word)) continue;
        auto fail = [&](const char* why) {
            error = "sdk line " + std::to_string(number) + ": " + why;
            return false;
        };
        Answer ans;
        if (word == "init") {
            if (!(in >> a) || !parseCode(a, ans.code) || (in >> b)) return fail("init wants CODE");
            m_init.push_back(ans);
        } else if (word == "login") {
            if (!(in >> a >> b >> c) || !parseCode(a, ans.code)) return fail("login wants CODE ACCOUNT SESSION");
            // frameBoundary indexes texts without checking the size: two entries for a login, one
            // for a pay. Keep these pushes in step with it.
            ans.texts = {b, c};
            m_login.push_back(ans);
        } else if (word == "pay") {
            if (!(in >> a) || !parseCode(a, ans.code)) return fail("pay wants CODE TEXT");
            ans.texts = {restOf(in)};
            m_pay.push_back(ans);
        } else if (word == "userinfo") {
            int frame = 0;
            if (!(in >> a) || !parseCode(a, frame) || frame < 1) return fail("userinfo wants FRAME TEXT");
            m_writes.push_back({frame, restOf(in)});
        } else if (word == "missing") {
            if (!(in >> a >> b) || (in >> c)) return fail("missing wants CLASS METHOD");
            m_missing.insert({a, b});
        } else {
            return fail("unknown directive");
        }
    }
    return true;
}

void SdkStandIn::install(const std::string& deviceId, const std::string& ip, const std::string& storageFolder) {
    // With another kind of bridge nothing is defined and the storage folder stays unset.
    auto* java = dynamic_cast<plat::DesktopJava*>(&plat::JavaBridge::shared());
    if (!java) return;
    m_storage = storageFolder;
    setExternalStorageDirectory(storageFolder);
    const char* text = "()Ljava/lang/String;";
    if (!missing(kPlatformHandlerClass, "getDeviceId"))
        java->define(kPlatformHandlerClass, "getDeviceId", text, [deviceId](const plat::JavaArgs&) {
            return plat::JavaAnswer{0, deviceId, {}};
        });
    if (!missing(kPlatformHandlerClass, "getIPAddress"))
        java->define(kPlatformHandlerClass, "getIPAddress", text, [ip](const plat::JavaArgs&) {
            return plat::JavaAnswer{0, ip, {}};
        });
    // The handlers keep this object's address and a reference to one of its queues, so the object
    // must stay in place for as long as the table can call them. The answer is taken at the call,
    // not at install.
    auto queueFrom = [this](std::deque<Answer>& answers, char kind) {
        return [this, &answers, kind](const plat::JavaArgs&) {
            if (!answers.empty()) {
                m_pending.push_back({kind, answers.front()});
                answers.pop_front();
            }
            return plat::JavaAnswer{};
        };
    };
    if (!missing(kGameSdkClass, "init")) java->define(kGameSdkClass, "init", "()V", queueFrom(m_init, 'i'));
    if (!missing(kGameSdkClass, "login")) java->define(kGameSdkClass, "login", "()V", queueFrom(m_login, 'l'));
    if (!missing(kGameSdkClass, "pay"))
        java->define(kGameSdkClass, "pay",
                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIILjava/lang/String;Ljava/lang/String;"
                     "IILjava/lang/String;Ljava/lang/String;)V",
                     queueFrom(m_pay, 'p'));
    if (!missing(kGameSdkClass, "logout"))
        java->define(kGameSdkClass, "logout", "()V", [](const plat::JavaArgs&) { return plat::JavaAnswer{}; });
}

void SdkStandIn::frameBoundary(long frame) {
    for (const FileWrite& w : m_writes) {
        // The match is exact, so a write happens only if a boundary with that very number is run.
        if (w.frame != frame) continue;
        const std::string folder = m_storage + "/.qvsdk/.userinfo";
        eng::FileAccess::makeDirs(folder);
        eng::FileAccess::writeFile(folder + "/quilvex_user_2.3.cfg", w.text.data(), w.text.size());
    }
    // Callbacks queued during the last frame; calls they make wait for the
    // next boundary.
    std::vector<std::pair<char, Answer>> due;
    // Emptying the member first also keeps the loop valid: a callback that calls the SDK again
    // appends to m_pending, not to the vector being walked.
    due.swap(m_pending);
    for (const auto& [kind, a] : due) {
        if (kind == 'i')
            plat::sdk::InitCallback(a.code, "");
        else if (kind == 'l')
            plat::sdk::LoginCallback(a.code, "", a.texts[0], a.texts[1]);
        else
            plat::sdk::PayCallback(a.code, a.texts[0]);
    }
}
