#include "host/driver.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/base/game_event_table.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "services/sdk_bridge.h"
#include "services/user_data.h"

namespace {

bool toInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (s.empty() || !end || *end) return false;
    out = static_cast<int>(v);
    return true;
}

int num(const std::vector<std::string>& a, std::size_t i) { return std::atoi(a[i].c_str()); }

std::string result(int v) { return std::to_string(v); }

CUserData* user() { return CUserData::shared(); }
CPlayerData* playerData() { return CPlayerData::SharedData(); }
CPlayerCardData* cards() { return CPlayerCardData::Shared(); }

// Entries whose arguments are all numbers.
bool numeric(const char* name) {
    const std::string n = name;
    return n.rfind("SendMsg", 0) == 0 || n == "AddCardToTempBuildGroup" || n == "AddSkillToTempBuildGroup" ||
           n == "SetLanguageIndex";
}

}  // namespace

const std::vector<Driver::Entry>& Driver::Entries() {
    using A = std::vector<std::string>;
    static const std::vector<Entry> entries = {
        {"sdk.init", 0, false, [](const A&) { QVSdk::init(); return std::string(); }},
        {"sdk.login", 0, false, [](const A&) { QVSdk::login(); return std::string(); }},
        {"sdk.logout", 0, false, [](const A&) { QVSdk::logout(); return std::string(); }},
        {"sdk.inited", 0, false, [](const A&) { return result(getSdkInited()); }},
        {"sdk.logined", 0, false, [](const A&) { return result(getSdkLogined()); }},
        {"sdk.userinfo", 0, true, [](const A&) { return getQVSdkUserInfoJson(); }},
        {"GetDefaultAccount", 0, true, [](const A&) { return user()->GetDefaultAccount(); }},
        {"SetServerIP", 1, false, [](const A& a) { user()->SetServerIP(a[0]); return std::string(); }},
        {"SetServerPort", 1, false, [](const A& a) { user()->SetServerPort(a[0]); return std::string(); }},
        {"SetServerID", 1, false, [](const A& a) { user()->SetServerID(a[0]); return std::string(); }},
        {"SetServerName", 1, false, [](const A& a) { user()->SetServerName(a[0]); return std::string(); }},
        {"SetUin", 1, true, [](const A& a) { user()->SetUin(a[0]); return std::string(); }},
        {"SetPassWd", 1, true, [](const A& a) { user()->SetPassWd(a[0]); return std::string(); }},
        {"SetSession", 1, true, [](const A& a) { user()->SetSession(a[0]); return std::string(); }},
        {"SetLanguage", 1, false, [](const A& a) { user()->SetLanguage(a[0]); return std::string(); }},
        {"SetLanguageIndex", 1, false, [](const A& a) { user()->SetLanguage(num(a, 0)); return std::string(); }},
        {"SaveUserData", 0, false, [](const A&) { user()->SaveUserData(); return std::string(); }},
        {"SendMsgGetItemPack", 1, false, [](const A& a) { return result(playerData()->SendMsgGetItemPack(num(a, 0))); }},
        {"SendMsgItemChange", 1, false, [](const A& a) { return result(playerData()->SendMsgItemChange(num(a, 0))); }},
        {"SendMsgCompose", 2, false, [](const A& a) { return result(playerData()->SendMsgCompose(num(a, 0), num(a, 1))); }},
        {"SendMsgDecompose", 2, false,
         [](const A& a) { return result(playerData()->SendMsgDecompose(num(a, 0), num(a, 1))); }},
        {"SendMsgBuySkillCardUsage", 2, false,
         [](const A& a) { return result(cards()->SendMsgBuySkillCardUsage(num(a, 0), num(a, 1))); }},
        {"SendMsgGetCardGroup", 0, false, [](const A&) { return result(cards()->SendMsgGetCardGroup()); }},
        {"SendMsgGetSkillGroup", 0, false, [](const A&) { return result(cards()->SendMsgGetSkillGroup()); }},
        {"SendMsgSaveCardGroup", 4, false,
         [](const A& a) { return result(cards()->SendMsgSaveCardGroup(num(a, 0), a[1], num(a, 2), num(a, 3))); }},
        {"SendMsgSaveSkillGroup", 2, false,
         [](const A& a) { return result(cards()->SendMsgSaveSkillGroup(num(a, 0), a[1])); }},
        {"SendMsgDeleteCardGroup", 1, false,
         [](const A& a) { return result(cards()->SendMsgDeleteCardGroup(num(a, 0))); }},
        {"SendMsgGetRecommendCardGroupInfo", 0, false,
         [](const A&) { return result(cards()->SendMsgGetRecommendCardGroupInfo()); }},
        {"SendMsgSmileRecommendCardGroup", 1, false,
         [](const A& a) { return result(cards()->SendMsgSmileRecommendCardGroup(num(a, 0))); }},
        {"SendMsgSaveRecommendCardGroup", 1, false,
         [](const A& a) { return result(cards()->SendMsgSaveRecommendCardGroup(num(a, 0))); }},
        {"AddCardToTempBuildGroup", 2, false,
         [](const A& a) { cards()->AddCardToTempBuildGroup(num(a, 0), num(a, 1)); return std::string(); }},
        {"AddSkillToTempBuildGroup", 1, false,
         [](const A& a) { cards()->AddSkillToTempBuildGroup(num(a, 0)); return std::string(); }},
    };
    return entries;
}

bool Driver::load(const std::string& text, std::string& error) {
    std::vector<std::string> events;
    for (const sCommandStub& s : GetStandardCommandStub()) events.push_back(s.name);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto hash = line.find('#');
        std::istringstream in(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word, when, name;
        if (!(in >> word)) continue;
        auto fail = [&](const std::string& why) {
            error = "drive line " + std::to_string(number) + ": " + why;
            return false;
        };
        Call call;
        if (!(in >> when >> name)) return fail("wants at FRAME ENTRY or on EVENT ENTRY");
        if (word == "at") {
            int frame = 0;
            if (!toInt(when, frame) || frame < 1) return fail("at wants a frame from 1");
            call.frame = frame;
        } else if (word == "on") {
            bool known = false;
            for (const std::string& e : events) known = known || e == when;
            if (!known) return fail("no event '" + when + "'");
            call.event = when;
        } else {
            return fail("unknown directive '" + word + "'");
        }
        for (const Entry& e : Entries())
            if (name == e.name) call.entry = &e;
        if (!call.entry) return fail("no entry '" + name + "'");
        std::string arg;
        while (in >> arg) call.args.push_back(arg);
        if (static_cast<int>(call.args.size()) != call.entry->args)
            return fail(name + " wants " + std::to_string(call.entry->args) + " arguments");
        if (numeric(call.entry->name)) {
            for (const std::string& a : call.args) {
                int v;
                bool isText = std::string(call.entry->name) == "SendMsgSaveCardGroup" && &a == &call.args[1];
                isText = isText || (std::string(call.entry->name) == "SendMsgSaveSkillGroup" && &a == &call.args[1]);
                if (!isText && !toInt(a, v)) return fail(name + " wants numbers");
            }
        }
        m_calls.push_back(std::move(call));
    }
    return true;
}

void Driver::run(long frame, const Call& call) {
    const std::string out = call.entry->call(call.args);
    std::string args;
    for (std::size_t i = 0; i < call.args.size(); ++i) args += (i ? ", " : "") + (call.entry->secret ? "***" : call.args[i]);
    std::printf("DRIVE frame %ld %s(%s) = %s\n", frame, call.entry->name, args.c_str(),
                call.entry->secret ? "***" : (out.empty() ? "-" : out.c_str()));
    std::fflush(stdout);
}

void Driver::frameBoundary(long frame) {
    for (const Call& c : m_calls)
        if (c.event.empty() && c.frame == frame) run(frame, c);
}

void Driver::eventDelivered(long frame, const std::string& name) {
    for (const Call& c : m_calls)
        if (!c.event.empty() && c.event == name) run(frame, c);
}
