/*
 * Parses a script of directives into a list of calls and makes them from the host's frame loop. A
 * static table pairs a name and an argument pattern with a lambda that forwards to one of the
 * game's shared objects. load() has to come first: it ties each line to a table row and checks the
 * arguments against the pattern, so the lambdas index and convert them without checks of their
 * own. frameBoundary() and eventDelivered() then walk the one list in file order and hand the
 * matching calls to run(), which masks secrets, makes the call and prints its record.
 */
#include "host/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/base/game_event_table.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/states/game_state_manager.h"
#include "engine/base/diagnostics.h"
#include "net/network_manager.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "services/leak_order_manager.h"
#include "services/platform_server_info.h"
#include "services/res_downloader.h"
#include "services/sdk_bridge.h"
#include "services/service_settings.h"
#include "services/user_data.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"

namespace {

// Accepts a string only if all of it is a number. Base 0 lets the prefix choose the base: "0x10"
// gives 16, "010" gives 8, and "12a" fails because parsing stops at the "a". out is untouched on
// failure.
bool toInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    // strtol on "" consumes nothing and leaves end at the terminator, just as a full parse does,
    // so the empty string needs its own test.
    if (s.empty() || !end || *end) return false;
    out = static_cast<int>(v);
    return true;
}

// Relies on load() having checked both the argument count and the 'n' at this position, so neither
// the index nor the text is tested again. The base must stay the same as in toInt(), or a value
// could mean one thing when checked and another when used.
int num(const std::vector<std::string>& a, std::size_t i) {
    return static_cast<int>(std::strtol(a[i].c_str(), nullptr, 0));
}

// A 64-bit id, exactly as written.
long long id64(const std::vector<std::string>& a, std::size_t i) { return std::strtoll(a[i].c_str(), nullptr, 10); }

// Only checks; the value itself is read again by id64() when the call is made. Base 10 means that
// "0x10" stops at the "x" and is refused here, unlike in toInt().
bool toInt64(const std::string& s) {
    char* end = nullptr;
    // strtoll reports a value out of range through errno but does not reset it on success, so an
    // old error would otherwise refuse a good number. With it cleared, 9223372036854775808, one
    // above the largest 64-bit value, is refused.
    errno = 0;
    std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && !*end && errno == 0;
}

// Turns an entry's outcome into the text run() prints. A bool converts to int first and so shows
// as 1 or 0; a value that may be wider than int has to go to std::to_string directly.
std::string result(int v) { return std::to_string(v); }

// These look the shared object up at the moment of the call. The table's lambdas capture nothing,
// so building the table or loading a script touches none of the game's objects.
CUserData* user() { return CUserData::shared(); }
CPlayerData* playerData() { return CPlayerData::SharedData(); }
CPlayerCardData* cards() { return CPlayerCardData::Shared(); }
CResDownloader* downloader() { return CResDownloader::shared(); }

}  // namespace

// A row holds the name used in the script, the argument pattern, the secret flag and the call.
// Letter i of the pattern describes a[i], so a lambda may read only as many arguments as its
// pattern has letters, with num() for 'n' and id64() for 'N'. Change the pattern and the lambda
// together.
const std::vector<Driver::Entry>& Driver::Entries() {
    using A = std::vector<std::string>;
    // Built once, on the first use, and never changed afterwards. Call::entry keeps plain pointers
    // to these rows, which would dangle if the vector were rebuilt or grew later.
    static const std::vector<Entry> entries = {
        {"sdk.init", "", false,
         [](const A&) {
             QVSdk::init();
             // An operation without a result gives the empty string, which run() prints as "-".
             return std::string();
         }},
        {"sdk.login", "", false,
         [](const A&) {
             QVSdk::login();
             return std::string();
         }},
        {"sdk.logout", "", false,
         [](const A&) {
             QVSdk::logout();
             return std::string();
         }},
        {"sdk.inited", "", false, [](const A&) { return result(getSdkInited()); }},
        {"sdk.logined", "", false, [](const A&) { return result(getSdkLogined()); }},
        {"sdk.userinfo", "", true, [](const A&) { return getQVSdkUserInfoJson(); }},
        {"GetDefaultAccount", "", true, [](const A&) { return user()->GetDefaultAccount(); }},
        // The identity a login would give (no login reply is handled yet):
        // the player id and the session key the requests carry.
        {"SetPlayerIdentity", "Nn", true,
         [](const A& a) {
             // The id is an 'N' and goes through id64(), since num() would cut it to an int; the
             // session key is a plain 'n'.
             playerData()->SetPlayerId(id64(a, 0));
             playerData()->SetSessionKey(num(a, 1));
             return std::string();
         }},
        {"SendMsgCombatEnqueue", "nnn", false,
         [](const A& a) { return result(playerData()->SendMsgCombatEnqueue(num(a, 0), num(a, 1), num(a, 2))); }},
        {"SetServerIP", "t", false,
         [](const A& a) {
             user()->SetServerIP(a[0]);
             return std::string();
         }},
        {"SetServerPort", "t", false,
         [](const A& a) {
             user()->SetServerPort(a[0]);
             return std::string();
         }},
        {"SetServerID", "t", false,
         [](const A& a) {
             user()->SetServerID(a[0]);
             return std::string();
         }},
        {"SetServerName", "t", false,
         [](const A& a) {
             user()->SetServerName(a[0]);
             return std::string();
         }},
        {"SetUin", "t", true,
         [](const A& a) {
             user()->SetUin(a[0]);
             return std::string();
         }},
        {"SetPassWd", "t", true,
         [](const A& a) {
             user()->SetPassWd(a[0]);
             return std::string();
         }},
        {"SetSession", "t", true,
         [](const A& a) {
             user()->SetSession(a[0]);
             return std::string();
         }},
        {"SetLanguage", "t", false,
         [](const A& a) {
             user()->SetLanguage(a[0]);
             return std::string();
         }},
        {"SetLanguageIndex", "n", false,
         [](const A& a) {
             // num() gives an int and so picks the other overload of SetLanguage(). The script
             // finds rows by name alone, so the two overloads need two names.
             user()->SetLanguage(num(a, 0));
             return std::string();
         }},
        {"SaveUserData", "", false,
         [](const A&) {
             user()->SaveUserData();
             return std::string();
         }},
        // The named window as its widgets show it now, written as a layout
        // under the writable folder (the writer refuses any other place).
        {"SaveUIInterface", "tt", false,
         [](const A& a) {
             // The lookup can come back null for a window that is not there; the && then skips the
             // export and the row reports 0.
             CUIInterface* w = CUIInterfaceManager::sharedManager()->GetUIInterface(a[0]);
             return result(w &&
                           CUIDataCache::sharedDataCache()->WriteUIInterfaceData(w->ExportUIInterfaceData(), a[1]));
         }},
        // The login flow. The account login's arguments (the account, the
        // session text and the device id) stay out of every record.
        {"SendMsgLogin", "nttt", true,
         [](const A& a) {
             // The script gives four arguments; the fifth is fixed to true here. The row is marked
             // secret, so run() masks all four, the leading number included.
             playerData()->SendMsgLogin(num(a, 0), a[1], a[2], a[3], true);
             return std::string();
         }},
        {"SendMsgLoginByKey", "", false,
         [](const A&) {
             playerData()->SendMsgLoginByKey();
             return std::string();
         }},
        {"SendMsgLogout", "", false, [](const A&) { return result(playerData()->SendMsgLogout()); }},
        {"SendMsgSyncTime", "", false, [](const A&) { return result(CPlayerData::SendMsgSyncTime()); }},
        {"SendMsgGm", "t", false, [](const A& a) { return result(playerData()->SendMsgGm(a[0].c_str())); }},
        {"SendMsg_Reg", "nt", false, [](const A& a) { return result(player::SendRegUser(num(a, 0), a[1])); }},
        {"SendMsg_CreateRole", "ntn", false,
         [](const A& a) { return result(player::SendCreateRole(num(a, 0), a[1], num(a, 2))); }},
        {"ResendMsgCache", "", false,
         [](const A&) { return result(CNetworkManager::SharedManager()->ResendMsgCache()); }},
        {"GetPlayerName", "", false, [](const A&) { return playerData()->GetPlayerName(); }},
        {"GetPlayerData", "n", false, [](const A& a) { return result(playerData()->GetPlayerData(num(a, 0))); }},
        {"SendMsgGetItemPack", "n", false,
         [](const A& a) { return result(playerData()->SendMsgGetItemPack(num(a, 0))); }},
        {"SendMsgItemChange", "n", false,
         [](const A& a) { return result(playerData()->SendMsgItemChange(num(a, 0))); }},
        {"SendMsgCompose", "nn", false,
         [](const A& a) { return result(playerData()->SendMsgCompose(num(a, 0), num(a, 1))); }},
        {"SendMsgDecompose", "nn", false,
         [](const A& a) { return result(playerData()->SendMsgDecompose(num(a, 0), num(a, 1))); }},
        {"SendMsgBuySkillCardUsage", "nn", false,
         [](const A& a) { return result(cards()->SendMsgBuySkillCardUsage(num(a, 0), num(a, 1))); }},
        {"SendMsgGetCardGroup", "", false, [](const A&) { return result(cards()->SendMsgGetCardGroup()); }},
        {"SendMsgGetSkillGroup", "", false, [](const A&) { return result(cards()->SendMsgGetSkillGroup()); }},
        {"SendMsgSaveCardGroup", "ntnn", false,
         [](const A& a) { return result(cards()->SendMsgSaveCardGroup(num(a, 0), a[1], num(a, 2), num(a, 3))); }},
        {"SendMsgSaveSkillGroup", "nt", false,
         [](const A& a) { return result(cards()->SendMsgSaveSkillGroup(num(a, 0), a[1])); }},
        {"SendMsgDeleteCardGroup", "n", false,
         [](const A& a) { return result(cards()->SendMsgDeleteCardGroup(num(a, 0))); }},
        {"SendMsgGetRecommendCardGroupInfo", "", false,
         [](const A&) { return result(cards()->SendMsgGetRecommendCardGroupInfo()); }},
        {"SendMsgSmileRecommendCardGroup", "n", false,
         [](const A& a) { return result(cards()->SendMsgSmileRecommendCardGroup(num(a, 0))); }},
        {"SendMsgSaveRecommendCardGroup", "n", false,
         [](const A& a) { return result(cards()->SendMsgSaveRecommendCardGroup(num(a, 0))); }},
        {"SendMsgMailOtherOperate", "nNnnn", false,
         [](const A& a) {
             // The script gives the command as the number of its enum value. The mail id in second
             // place is the 64-bit one, hence the capital letter in "nNnnn".
             return result(playerData()->SendMsgMailOtherOperate(static_cast<MAIL_CMD>(num(a, 0)), id64(a, 1),
                                                                 num(a, 2), num(a, 3), num(a, 4)));
         }},
        {"GetMailListCount", "n", false, [](const A& a) { return result(playerData()->GetMailListCount(num(a, 0))); }},
        {"GetMailIdByIndex", "nn", false,
         [](const A& a) { return std::to_string(playerData()->GetMailIdByIndex(num(a, 0), num(a, 1))); }},
        {"GetMailTypeByMailID", "N", false,
         [](const A& a) { return result(playerData()->GetMailTypeByMailID(id64(a, 0))); }},
        {"DeleteMailByMailId", "nN", false,
         [](const A& a) {
             playerData()->DeleteMailByMailId(num(a, 0), id64(a, 1));
             return std::string();
         }},
        {"SendMsgGetFriendList", "nn", false,
         [](const A& a) { return result(playerData()->SendMsgGetFriendList(num(a, 0), num(a, 1))); }},
        {"SendMsgFriendInvite", "nNtn", false,
         [](const A& a) {
             // The pattern has no letter for a flag, so the last argument is a number: 0 is false
             // and anything else is true.
             return result(playerData()->SendMsgFriendInvite(static_cast<FRIEND_CMD>(num(a, 0)), id64(a, 1), a[2],
                                                             num(a, 3) != 0));
         }},
        {"GetFriendNumber", "", false, [](const A&) { return result(playerData()->GetFriendNumber()); }},
        {"GetFriendTotalNumber", "", false, [](const A&) { return result(playerData()->GetFriendTotalNumber()); }},
        {"SendMsgShopBuy", "nnn", false,
         [](const A& a) {
             // The command is the second argument here, not the first as in the mail, friend, task
             // and ladder rows.
             return result(playerData()->SendMsgShopBuy(num(a, 0), static_cast<SHOP_CMD>(num(a, 1)), num(a, 2)));
         }},
        {"SendMsgGetTaskList", "", false, [](const A&) { return result(playerData()->SendMsgGetTaskList()); }},
        {"SendMsgTaskOperate", "nn", false,
         [](const A& a) {
             return result(playerData()->SendMsgTaskOperate(static_cast<TASK_CMD>(num(a, 0)), num(a, 1)));
         }},
        {"GetTaskSize", "", false, [](const A&) { return result(playerData()->GetTaskSize()); }},
        {"SendMsgLadder", "nn", false,
         [](const A& a) { return result(playerData()->SendMsgLadder(static_cast<LADDER_CMD>(num(a, 0)), num(a, 1))); }},
        {"AddCardToTempBuildGroup", "nn", false,
         [](const A& a) {
             cards()->AddCardToTempBuildGroup(num(a, 0), num(a, 1));
             return std::string();
         }},
        {"AddSkillToTempBuildGroup", "n", false,
         [](const A& a) {
             cards()->AddSkillToTempBuildGroup(num(a, 0));
             return std::string();
         }},
        // Game states and the online services.
        {"ChangeGameState", "nt", false,
         [](const A& a) {
             CGameStateManager::SharedManager()->ChangeGameState(num(a, 0), a[1].c_str());
             return std::string();
         }},
        {"InitDownloader", "t", false,
         [](const A& a) {
             downloader()->Init(a[0].c_str());
             return std::string();
         }},
        {"StartDownloader", "", false,
         [](const A&) {
             downloader()->Start();
             return std::string();
         }},
        {"StopDownloader", "", false,
         [](const A&) {
             downloader()->Stop();
             return std::string();
         }},
        {"ResDownloadAgreed", "", false,
         [](const A&) {
             downloader()->ResDownloadAgreed();
             return std::string();
         }},
        {"GetDownloaderError", "", false, [](const A&) { return downloader()->GetError(); }},
        {"IsPatchReplaced", "", false, [](const A&) { return result(downloader()->IsPatchReplaced()); }},
        {"SetServerListUrl", "t", false,
         [](const A& a) {
             // Assigns the shared settings directly, so the new address is there for whatever
             // reads them after this call. In a script this directive belongs before the request
             // that needs it.
             serviceSettings().serverListUrl = a[0];
             return std::string();
         }},
        {"SetBillingUrl", "t", false,
         [](const A& a) {
             serviceSettings().billingUrl = a[0];
             return std::string();
         }},
        {"SetGameKey", "t", true,
         [](const A& a) {
             serviceSettings().gameKey = a[0];
             return std::string();
         }},
        {"RequestPlatformServerInfo", "", false,
         [](const A&) {
             CQVPlatformServerInfo::sharedInfo()->RequestPlatformServerInfo();
             return std::string();
         }},
        {"GetGameUrlByKey", "t", false,
         [](const A& a) { return CQVPlatformServerInfo::sharedInfo()->GetGameUrlByKey(a[0].c_str()); }},
        {"GetPatchResVersion", "", false,
         [](const A&) { return result(CCResPathManager::sharedManager()->GetPatchResVersion()); }},
        {"RequestLeakOrder", "", false, [](const A&) { return CLeakOrderManager::getInstance()->requestLeakOrder(); }},
    };
    return entries;
}

// Reads the script line by line and stops at the first bad one, with its number in error. Good
// lines are appended to m_calls, so calls due at the same moment run in file order, and loading a
// second text adds to the first.
bool Driver::load(const std::string& text, std::string& error) {
    // The known event names are collected up front so that a misspelt event is refused at load;
    // otherwise its directive would simply never run.
    std::vector<std::string> events;
    for (const sCommandStub& s : GetStandardCommandStub()) events.push_back(s.name);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++number;
        // The first '#' cuts the line wherever it stands, even inside a word: "SendMsgGm a#b"
        // passes just "a". An argument therefore can't contain one.
        const auto hash = line.find('#');
        std::istringstream in(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word, when, name;
        if (!(in >> word)) continue;
        // Gives back false so that a check can set the message and leave load() in one statement.
        auto fail = [&](const std::string& why) {
            error = "drive line " + std::to_string(number) + ": " + why;
            return false;
        };
        Call call;
        // All three words are read before the first is judged. A lone "foo" is thus told what the
        // line should look like, while "foo 1 sdk.init" is told that the directive is unknown.
        if (!(in >> when >> name)) return fail("wants at FRAME ENTRY or on EVENT ENTRY");
        if (word == "at") {
            int frame = 0;
            // Frames count from 1; 0 is what a Call holds when it waits for an event instead.
            if (!toInt(when, frame) || frame < 1) return fail("at wants a frame from 1");
            call.frame = frame;
        } else if (word == "on") {
            // EVENT=ARG: only when the event's first argument is ARG.
            const auto eq = when.find('=');
            // Splits at the first '=', so "on E=a=b" waits for the argument "a=b". "on E=" asks
            // for an empty first argument, which is why hasEventArg is kept apart from the text:
            // an empty eventArg alone could not tell this from no condition.
            if (eq != std::string::npos) {
                call.eventArg = when.substr(eq + 1);
                call.hasEventArg = true;
                // Leaves just the event's name for the lookup below; eventArg has to be copied out
                // before this cut.
                when.resize(eq);
            }
            bool known = false;
            for (const std::string& e : events) known = known || e == when;
            if (!known) return fail("no event '" + when + "'");
            call.event = when;
        } else {
            return fail("unknown directive '" + word + "'");
        }
        // Runs through the whole table, so if two rows ever had the same name the later one would
        // be used.
        for (const Entry& e : Entries())
            if (name == e.name) call.entry = &e;
        if (!call.entry) return fail("no entry '" + name + "'");
        // Arguments are split at white space and there is no quoting, so a text argument is a
        // single word and can't be empty.
        std::string arg;
        while (in >> arg) call.args.push_back(arg);
        // The pattern's length is the exact number of arguments: "ntn" takes three, and two or
        // four refuse the line.
        const std::string kinds = call.entry->args;
        if (call.args.size() != kinds.size())
            return fail(name + " wants " + std::to_string(kinds.size()) + " arguments");
        // Only the numeric letters are checked; 't' accepts any word. The parsed value in v is
        // dropped, because the arguments are stored as text and converted at each call.
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            int v;
            if (kinds[i] == 'n' && !toInt(call.args[i], v))
                return fail(name + ": argument " + std::to_string(i + 1) + " is not a number");
            if (kinds[i] == 'N' && !toInt64(call.args[i]))
                return fail(name + ": argument " + std::to_string(i + 1) + " is not a 64-bit number");
        }
        m_calls.push_back(std::move(call));
    }
    return true;
}

// The arguments are marked as secret before the call, since the operation may itself write them to
// a log. The result can be marked only once it exists, but still before it is printed.
void Driver::run(long frame, const Call& call) {
    // What a secret entry takes and gives stays out of every record.
    if (call.entry->secret)
        for (const std::string& a : call.args) eng::markSecret(a);
    const std::string out = call.entry->call(call.args);
    if (call.entry->secret) eng::markSecret(out);
    std::string args;
    // Each secret argument becomes its own "***", so the record still shows how many there were:
    // two give "***, ***".
    for (std::size_t i = 0; i < call.args.size(); ++i)
        args += (i ? ", " : "") + (call.entry->secret ? "***" : call.args[i]);
    // A secret row prints "***" even when its result is empty; elsewhere an empty result prints
    // "-", as in "DRIVE frame 3 sdk.init() = -".
    std::printf("DRIVE frame %ld %s(%s) = %s\n", frame, call.entry->name, args.c_str(),
                call.entry->secret ? "***" : (out.empty() ? "-" : out.c_str()));
    // Gets the record out at once, even when stdout is a pipe or file and the process ends
    // abruptly later.
    std::fflush(stdout);
}

// The frame has to match exactly, so the host must pass every number in turn: a skipped frame
// loses its calls, and a repeated one makes them again. Calls that wait for an event are told
// apart by their event name.
void Driver::frameBoundary(long frame) {
    for (const Call& c : m_calls)
        if (c.event.empty() && c.frame == frame) run(frame, c);
}

// Nothing is marked as done, so a directive runs again at each delivery. The list is only read
// here, so an operation that delivers another event while it runs may enter this method again.
void Driver::eventDelivered(long frame, const std::string& name, const std::vector<std::string>& args) {
    for (const Call& c : m_calls) {
        if (c.event.empty() || c.event != name) continue;
        // Compares text, not numbers: "on E=1" does not answer to an argument "01". An event
        // without arguments never meets such a condition.
        if (c.hasEventArg && (args.empty() || args[0] != c.eventArg)) continue;
        run(frame, c);
    }
}
