/*
 * Calls the functions and usertypes offered to scripts on a live interpreter and compares what
 * comes back with fixed expectations. The fixture builds an engine, installs the game wiring and
 * initialises the script system before a test, then purges the script system and drops the engine
 * after it. Many checks take one path: a Lua expression runs under pcall, its results become one
 * text in a global, and C++ reads that text back. Others fetch the C++ object behind a script
 * global and inspect its state, or put a recorder in place of the Java bridge or the event hook.
 * Script globals live until teardown, so a chunk can set one that later calls in the same test
 * use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "core/app/game_wiring.h"
#include "core/events/game_event_system.h"
#include "core/states/script_system.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/script/lua_api.h"
#include "engine/script/script_fn.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "net/network_manager.h"
#include "core/base/game_event_table.h"
#include "engine/testing/frame_pump.h"
#include "platform/jni/desktop/desktop_java.h"
#include "services/client_url_request.h"
#include "services/services_hooks.h"
#include "services/thread_pool.h"
#include "tests/services/http_peer.h"
#include "script/combat_functions.h"
#include "script/engine_ex_functions.h"
#include "script/event_functions.h"
#include "script/ui_functions.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"
#include "engine/scene/action/spline.h"
#include "engine/scene/node.h"
#include "engine/scene/spine/spine_node.h"
#include "ui/actions/ui_actions.h"

namespace {

// The Combat table, the event and utility functions of Global and the
// engine-extension usertypes on a real interpreter, with the demo's files
// as the resources.
struct ScriptRows : ::testing::Test {
    // Built anew in SetUp and released in TearDown after the skeleton cache and the script system,
    // so neither is purged with the engine already gone.
    std::unique_ptr<eng::Engine> engine;
    void SetUp() override {
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        // Script paths such as 'skeleton/DemoDancer.sdp' are relative to this folder, so the root
        // is set before the wiring and the script system start.
        eng::FileAccess::shared().setResourceRoot(std::string(GAME_SOURCE_DIR) + "/demo");
        InstallGameWiring();
        CScriptSystem::SharedManager()->Init();
        CGameEventSystem* bus = CGameEventSystem::SharedManager();
        // TearDown clears only the callbacks of the bus, so its event table can still be loaded
        // from an earlier test. A negative id for a known name means the table is not there yet,
        // and only then is Init called.
        if (bus->GetEventIDByName("GED_SHOW_MAIL") < 0) bus->Init();
    }
    void TearDown() override {
        // Callbacks go first, while the interpreter and the engine they may refer to still exist.
        // The engine is the last object released.
        CGameEventSystem::SharedManager()->ClearCallBackList();
        CSkeletonDataCache::purgeSharedCache();
        CScriptSystem::purgeShared();
        engine.reset();
        eng::FileAccess::shared().setResourceRoot("");
    }

    // The results of a call, each shown by tostring and joined by blanks, or
    // "error: <message>" without the chunk and line in front.
    static std::string results(const std::string& call) {
        // The call is pasted after "return", so it must be an expression list, not several
        // statements. pack keeps the count from select('#'), so nil results are not lost: a call
        // returning 3 and nil gives "3 nil". r[1] is the success flag of pcall, which is why the
        // results start at 2. A call without results and one returning a single empty text both
        // give "". In the error branch the concatenation keeps just the first of the two values
        // gsub returns.
        const std::string code =
            "local function pack(...) return {n = select('#', ...), ...} end "
            "local r = pack(pcall(function() return " +
            call +
            " end)) local out = {} if not r[1] then rowsOut = 'error: ' .. tostring(r[2]):gsub('^[^\\n]-:%d+: ', '', "
            "1) "
            "return end for i = 2, r.n do out[#out + 1] = tostring(r[i]) end "
            "rowsOut = table.concat(out, ' ')";
        // Errors raised by the call itself are caught by pcall inside the chunk, so this branch is
        // for a chunk that does not compile or fails outside it. Leaving here also keeps a rowsOut
        // from an earlier call from being taken as the answer.
        if (!CScriptSystem::SharedManager()->DoString(code.c_str())) return "<chunk failed>";
        lua_State* L = CScriptSystem::LuaState();
        lua_getglobal(L, "rowsOut");
        // The text belongs to Lua and is only sure to stay valid while its value is on the stack,
        // so it is copied before the pop.
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return out;
    }
};

// The word the standard error uses for a parameter kind. Object kinds do not come through here:
// their error names the usertype written in the signature.
const char* typeWord(char kind) {
    switch (kind) {
        case 'n': return "Number";
        case 's': return "String";
        case 'b': return "Bool";
        default: return "?";
    }
}

// A Lua literal that passes the check for a kind, used to fill the parameters in front of the one
// under test. An object kind falls to the default, since nil passes as an object.
const char* validValue(char kind) {
    switch (kind) {
        case 'n': return "1";
        case 's': return "'a'";
        case 'b': return "true";
        default: return "nil";
    }
}

// Every row added: the dot form fails at Param 1 naming the class table (a
// method given something else than its object, its usertype); the
// last required parameter missing (where nil does not pass) and of a wrong
// kind each raise the standard error with the row's class and method; rows
// that check nothing raise nothing.
TEST_F(ScriptRows, EveryRowChecksItsArguments) {
    // A copy of the Combat rows, so that the other tables can be appended and one loop can cover
    // them all.
    std::vector<eng::ScriptFn> rows = script::combatFunctions();
    for (const eng::ScriptFn& f : script::eventFunctions()) rows.push_back(f);
    for (const script::FunctionSet& set : script::engineExFunctions())
        for (std::size_t i = 0; i < set.count; ++i) rows.push_back(set.fns[i]);
    for (const eng::ScriptFn& f : script::widgetKindMethods()) rows.push_back(f);
    // The total is 279 rows, of which 101 are the Combat ones. Adding or removing a row in any
    // table fails here until the matching number is changed, so a new row cannot slip past
    // unnoticed.
    ASSERT_EQ(rows.size(), 101u + 15u + 24u + 54u + 52u + 19u + 14u);

    int unchecked = 0;
    for (const eng::ScriptFn& f : rows) {
        // Names the row in any failure below; without it a failed expectation in this loop would
        // not tell which of the rows it came from.
        SCOPED_TRACE(std::string(f.owner) + "." + f.name);
        // The error names the class and method of the row, while the call uses its owner and
        // script name. The two pairs may differ, so both are built separately.
        const std::string prefix = std::string("error: ToLua Error '") + f.cls + "::" + f.method + "' Param ";
        const std::string callee = std::string(f.owner) + "." + f.name;
        // The first letter of the signature tells how argument 1 is checked: X means the row
        // checks nothing, T means the class table, and other letters mean an object of the owner's
        // usertype.
        const char first = f.sig[0];
        // Rows that check nothing must accept both no arguments and tables of the wrong kind
        // without an error or a visible result. They are counted, so that a row turned to X by
        // mistake shows up in the total after the loop.
        if (first == 'X') {
            ++unchecked;
            EXPECT_EQ(results(callee + "()"), "");
            EXPECT_EQ(results(callee + "({}, {}, {})"), "");
            continue;
        }
        // Argument 1: the class table (colon form) or an object (nil passes).
        const std::string self = first == 'T' ? f.owner : "nil";
        // The dot form without the class table, or something else than an
        // object of the usertype.
        EXPECT_EQ(results(callee + (first == 'T' ? "()" : "({})")), prefix + "1 is not " + f.owner + ".");
        // The required parameters: the kinds before the first optional one,
        // an object kind "u(Type)" standing for one parameter named Type.
        std::vector<std::pair<char, std::string>> required;
        // A signature "Tnu(CCNode)s?n" would give Number, CCNode and String, and stop at the
        // question mark. The last required argument is then number 4, the call becomes
        // Owner.Name(Owner, 1, nil, {}), and the expected error ends in "4 is not String.".
        for (const char* p = f.sig + 1; *p && *p != '?'; ++p) {
            if (*p == 'u' && p[1] == '(') {
                // The type name runs from behind "u(" up to the closing parenthesis, which has to
                // be present. Leaving p on that parenthesis lets the loop's own step move on to
                // the next kind.
                const char* end = std::strchr(p, ')');
                required.emplace_back('u', std::string(p + 2, end));
                p = end;
            } else {
                required.emplace_back(*p, typeWord(*p));
            }
        }
        // With no required parameter only the check of argument 1 remains, and that has been
        // tested above. The lines below also need a non-empty list for back().
        if (required.empty()) continue;
        // One is added because argument 1, the class table or object, is not in the list but is
        // counted by the error message.
        const std::size_t last = required.size() + 1;  // its argument position
        std::string before = self;
        // Stops before the last parameter, so everything in front of it is valid and the error can
        // only come from the last one.
        for (std::size_t i = 0; i + 1 < required.size(); ++i)
            before += std::string(", ") + validValue(required[i].first);
        const std::string error = prefix + std::to_string(last) + " is not " + required.back().second + ".";
        // An empty table is neither a number, a text, a boolean nor an object of a usertype, so
        // one wrong value serves for all the kinds.
        EXPECT_EQ(results(callee + "(" + before + ", {})"), error);
        // Leaving the argument out is tried for numbers alone, since a missing argument reads as
        // nil and nil is no number.
        if (required.back().first == 'n') {
            EXPECT_EQ(results(callee + "(" + before + ")"), error);
        }
    }
    EXPECT_EQ(unchecked, 2);  // Trace and SkillRun
    // Trace is registered under its script name with its own method.
    EXPECT_EQ(results("Global.Trace()"), "");
}

// The Combat rows in the order they are registered.
TEST_F(ScriptRows, CombatRowsInRegistrationOrder) {
    // The names stand in the exact order of the registration table. A row that is moved, renamed
    // or inserted there needs the same change here.
    const char* const order[] = {"Begin",
                                 "End",
                                 "SetStateChangeTimer",
                                 "GetStateTimer",
                                 "GetRound",
                                 "GetCmdHP",
                                 "GetCmdSP",
                                 "GetHostCamp",
                                 "GetEnemyCamp",
                                 "GetCmdSkill",
                                 "GetCmdSkillNum",
                                 "GetCmdSkillSelected",
                                 "AddCmdSkillTarget",
                                 "AddCmdSkillTargetPos",
                                 "ClrCmdSkillTarget",
                                 "SetCmdSkillSelected",
                                 "ClearCmdSkillSelect",
                                 "TestCmdSkillSelect",
                                 "IsCmdSkillDisabled",
                                 "ComputerUseCmdSkill",
                                 "GetCmdSkillValidCount",
                                 "GetCmdSkillCostSp",
                                 "GetObjectCamp",
                                 "GetAreaCardNum",
                                 "GetObjectBuffNum",
                                 "GetObjectBuffId",
                                 "GetObjectType",
                                 "GetRecordQueueIdList",
                                 "GetRecordBatchNum",
                                 "GetRecordBatchEntryNum",
                                 "GetRecordEntryType",
                                 "GetRecordEntryVictim",
                                 "GetRecordEntrySkill",
                                 "GetRecordEntryBuff",
                                 "GetRecordEffect",
                                 "GetRecordEffectofEntrySkill",
                                 "GetRecordBuffofEntrySkill",
                                 "GetRecordKillList",
                                 "RecordClear",
                                 "GetObjectID",
                                 "GetObjectHP",
                                 "GetObjectMaxHP",
                                 "GetObjectTabHP",
                                 "GetObjectTabLeaderShip",
                                 "GetObjectAttack",
                                 "GetCardTabID",
                                 "GetStateID",
                                 "GetNPCID",
                                 "GetObjectPos",
                                 "GetObjectOldPos",
                                 "GetObjectArea",
                                 "GetObjectOldArea",
                                 "GetObjectBlinkPos",
                                 "DeployCard",
                                 "TestDeployCard",
                                 "TestCancelDeployCard",
                                 "CancelDeployCard",
                                 "TestRedeployCard",
                                 "RedeployCard",
                                 "GetDeployNum",
                                 "GetRoundDeployNum",
                                 "IsDeployCard",
                                 "GetDeployCard",
                                 "GetDeployCardCount",
                                 "GetUrgentFlag",
                                 "GetObjectDeployFlag",
                                 "ComputerDeployCard",
                                 "SetSchedule",
                                 "CloseSchedule",
                                 "AddInitCard",
                                 "AddInitSkill",
                                 "OperationDone",
                                 "TestSkillRun",
                                 "SkillRun",
                                 "SkillEnd",
                                 "IsEnd",
                                 "GetCombatResult",
                                 "GetCombatType",
                                 "SetCombatType",
                                 "InitRoundConfig",
                                 "TestSelectTarget",
                                 "TestAutoSelectTarget",
                                 "GetCmdSkillSelectableTargetPos",
                                 "GetCmdSkillManualSelectNum",
                                 "GetCmdSkillSelectedTargetNum",
                                 "CheckBlink",
                                 "TestBlink",
                                 "CardBlink",
                                 "AnalysisEffectSelectParam",
                                 "CheckFreezed",
                                 "CheckAiDelayDeploy",
                                 "GetCombatCopyID",
                                 "GetCmdSkillItemID",
                                 "GetCombatSkins",
                                 "IsCmdSkillId",
                                 "GetSkillShowId",
                                 "GetSkillUsePos",
                                 "GetCompetitorInfo",
                                 "SendMsgCombatReqAllInfo",
                                 "GetCurRoundDeployLeaderShip",
                                 "GetStubObjByCampPos"};
    const std::vector<eng::ScriptFn>& rows = script::combatFunctions();
    // Stops the test when the lengths differ, because the loop below indexes both lists with the
    // same i and would otherwise read past the end of the shorter one.
    ASSERT_EQ(rows.size(), sizeof order / sizeof *order);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_STREQ(rows[i].name, order[i]) << i;
}

// GetHighAndLowBit splits a 32-bit integer into a signed upper and an unsigned lower half: 3 *
// 65536 + 25 gives 3 and 25. -7.9 is first truncated to -7, whose halves are -1 and 65536 - 7 =
// 65529. In the wide count the three ASCII letters count one each and the two three-byte
// characters two each, so nine bytes give 7. Decoding leaves an incomplete escape such as "%4" as
// it stands.
TEST_F(ScriptRows, UtilityFunctions) {
    const struct {
        // Pasted into a Lua chunk by results, so a doubled backslash here reaches Lua as one and
        // is read there as a decimal byte escape.
        const char* call;
        // Several return values appear in one text parted by blanks, as in "3 25" for the upper
        // and lower half.
        const char* want;
    } cases[] = {
        {"Global:GetBufferMD5('')", "D41D8CD98F00B204E9800998ECF8427E"},
        {"Global:GetBufferMD5(nil)", ""},
        {"Global:GetUrlEncode(' ~')", "+~"},
        {"Global:GetUrlEncode('a/b')", "a%2Fb"},
        {"Global:GetUrlDecode('%41+')", "A "},
        {"Global:GetUrlDecode('%4')", "%4"},
        {"Global:GetUrlDecode('%')", "%"},
        {"Global:GetWideCountFromUtf8('abc\\228\\184\\128\\228\\184\\128')", "7"},
        {"Global:GetHighAndLowBit(3 * 65536 + 25)", "3 25"},
        {"Global:GetHighAndLowBit(-1)", "-1 65535"},
        // Numbers from a script: a text that reads as one, and truncation.
        {"Global:GetHighAndLowBit('12')", "0 12"},
        {"Global:GetHighAndLowBit(7.9)", "0 7"},
        {"Global:GetHighAndLowBit(-7.9)", "-1 65529"},
        {"Global:TestCombatPvp(0)", "0"},
        {"Global:TestCombatPvp(31)", "1"},
        {"Global:TestCombatPvp(5)", "0"},
        {"Global:TestCombatPvp(257)", "1"},
        {"Global:TestCombatPvp(10)", "1"},
        {"Global:GetDevicePlatform()", "2"},
        {"Global:GetTargetBusinessPlatform()", "1"},
        {"Global:Trace('anything', 1)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(results(c.call), c.want) << c.call;
}

// Dictionary texts with arguments: our own formatter takes one text per
// conversion and never reads or writes beyond them.
TEST_F(ScriptRows, DictionaryTextsWithArguments) {
    // Conversions beyond the last text print nothing, so "%s%s%s%n%d" with two texts gives just
    // "ab". The letter of a conversion, its width and its precision have no effect: "%5.2s" prints
    // "x" without padding. "%%" prints one percent sign and uses up no text, and a lone percent
    // sign at the end is dropped.
    const struct {
        const char* format;
        std::vector<std::string> texts;
        const char* want;
    } cases[] = {
        {"%s%s%s%n%d", {"a", "b"}, "ab"}, {"%d of %s", {"3", "7"}, "3 of 7"}, {"100%% %5.2s!", {"x"}, "100% x!"},
        {"end %", {"x"}, "end "},         {"%p%x%f", {"1", "2", "3"}, "123"},
    };
    for (const auto& c : cases) EXPECT_EQ(script::formatWithTexts(c.format, c.texts), c.want) << c.format;
    // Cut at 511 bytes, never inside a two-byte character.
    const std::string wide = script::formatWithTexts("%s", {std::string(510, 'a') + "\xB0\xA1"});
    // The input is 512 bytes long. A plain cut at 511 would keep the first byte of the two-byte
    // character and lose the second, so the whole character goes and 510 bytes remain.
    EXPECT_EQ(wide, std::string(510, 'a'));
    // With single-byte characters there is nothing to split, so the full 511 bytes are used.
    EXPECT_EQ(script::formatWithTexts("%s", {std::string(600, 'a')}).size(), 511u);

    // A key no table has is its own format; it has no companion text.
    EXPECT_EQ(results("Global:GetAnalyseStrByDic('%s-%s', 'a')"), "a- nil");
    // Seven texts are still accepted: the one conversion takes the first and the others are
    // ignored. The call with eight below marks the upper limit.
    EXPECT_EQ(results("Global:GetAnalyseStrByDic('%s', 'a', 'b', 'c', 'd', 'e', 'f', 'g')"), "a nil");
    // No text or eight texts give the empty text.
    EXPECT_EQ(results("Global:GetAnalyseStrByDic('%s')"), " nil");
    EXPECT_EQ(results("Global:GetAnalyseStrByDic('%s', 1, 2, 3, 4, 5, 6, 7, 8)"), " nil");
}

// Arming for the last awaited reply: with none awaited the arming is cleared
// and nothing is queued.
TEST_F(ScriptRows, AckFinishEventWithoutAwaitedReply) {
    CNetworkManager* net = CNetworkManager::SharedManager();
    // The arming is only dropped when no reply is awaited, so the test stops if the shared manager
    // is already waiting for one.
    ASSERT_FALSE(net->IsWaitingAckMsg());
    EXPECT_EQ(results("Global:SetAckFinishEvent('GED_ENTER_GAME', 'a')"), "");
    // -1 stands for no armed event. The arguments must be gone as well, so that 'a' is not left
    // over for a later arming.
    EXPECT_EQ(net->AckFinishEvent(), -1);
    EXPECT_TRUE(net->AckFinishArgs().empty());
    EXPECT_EQ(results("Global:SetConnectMode(1)"), "");
    EXPECT_EQ(net->GetConnectMode(), 1);
    // The fixture's teardown does not touch the network manager, so the mode is set to 0 here and
    // the 1 does not carry over into later tests.
    EXPECT_EQ(results("Global:SetConnectMode(0)"), "");
}

// The page view: the integers reach the Java side as C, D, A, B; only web
// addresses are passed on.
TEST_F(ScriptRows, WebViewPassesOnlyWebAddresses) {
    // Ownership of the recorder moves into the bridge, so a plain pointer is kept for reading its
    // calls. install hands back the bridge that was there before, which has to be put back at the
    // end.
    auto recording = std::make_unique<plat::RecordingJava>();
    plat::RecordingJava* java = recording.get();
    std::unique_ptr<plat::JavaBridge> previous = plat::JavaBridge::install(std::move(recording));
    eng::testing::LogCapture log;
    EXPECT_EQ(results("Global:ShowWebView(1, 2, 3, 4, 'https://127.0.0.1/page')"), "");
    EXPECT_EQ(results("Global:ShowWebView(1, 2, 3, 4, 'javascript:alert(1)')"), "");
    EXPECT_EQ(results("Global:ShowWebView(1, 2, 3, 4, 'file:///etc/passwd')"), "");
    EXPECT_EQ(results("Global:HideWebView()"), "");
    // A copy, taken before the old bridge is put back, because the recorder may not outlive that
    // step. Putting the bridge back ahead of the assertions means that a failing one cannot leave
    // the recorder installed.
    const std::vector<plat::RecordingJava::Call> calls = java->calls();
    plat::JavaBridge::install(std::move(previous));
    // Four script calls leave two records: the https page and the hiding. The javascript and file
    // addresses must not reach the Java side at all.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "showWebPage");
    ASSERT_EQ(calls[0].args.size(), 5u);
    // The script passes A = 1, B = 2, C = 3 and D = 4, so the order C, D, A, B arrives as 3, 4, 1,
    // 2. Four different values make any swap visible.
    const int want[] = {3, 4, 1, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::get<int>(calls[0].args[static_cast<std::size_t>(i)]), want[i]) << i;
    EXPECT_EQ(std::get<std::string>(calls[0].args[4]), "https://127.0.0.1/page");
    EXPECT_EQ(calls[1].method, "hideWebPage");
    // The capture began before the first call, and its two lines match the number of refused
    // addresses.
    EXPECT_EQ(log.lines().size(), 2u);
}

// Script URL requests answer by tag: a page, an error page, a refused port
// and an address that is no web address.
TEST_F(ScriptRows, UrlRequestsAnswerByTag) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    eng::testing::FramePump pump(*engine);
    engine->stage().startLoop();
    std::vector<std::pair<int, std::string>> events;
    // The hook is shared by the whole process, so the old one is kept to be put back. The
    // replacement holds a reference to the local events list and must not stay installed once this
    // test returns.
    const auto previous = ServicesHooks::get().pushEvent;
    ServicesHooks::get().pushEvent = [&events](int id, const std::vector<std::string>& args) {
        events.emplace_back(id, args.empty() ? "" : args[0]);
    };
    // Five statements in one chunk, which is why DoString is used directly: results accepts only
    // an expression. The last request has nil as its tag.
    const std::string calls =
        "Global:SendClientUrlRequest('" + peer.url("/status/200?body=abc") + "', 't1') Global:SendClientUrlRequest('" +
        peer.url("/status/404") +
        "', 't2') Global:SendClientUrlRequest('http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) +
        "/', 't3') Global:SendClientUrlRequest('file:///etc/hostname', 't4') "
        "Global:SendClientUrlRequest('http://127.0.0.1/', nil)";
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(calls.c_str()));
    // Read before the first pump step, while the requests are still pending. Four of the five
    // calls count: the file address is taken and answered later as failed, while the one without a
    // tag makes no request.
    EXPECT_EQ(CClientUrlRequest::getInstance()->GetRequestCount(), 4u);
    // A limit of ten seconds keeps a lost answer from hanging the test; the comparison at the end
    // then fails with whatever has arrived.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events.size() < 4 && std::chrono::steady_clock::now() < end) {
        pump.step();
        // The short pause gives other threads time to work on the requests between two frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The old hook returns before the request objects, their manager and the thread pool are
    // purged, so nothing raised during the purge can be added to the list under test.
    ServicesHooks::get().pushEvent = previous;
    CClientUrlRequest::purgeInstance();
    CQVUrlRequestManager::PurgeRequestManager();
    CThreadPool::purge();
    // Comparing whole lists checks the order too: the answers must come as t1 to t4, the order of
    // the requests. Status 404 counts as failed, just like the refused port and the file address.
    EXPECT_EQ(events, (std::vector<std::pair<int, std::string>>{{GED_CLIENT_URL_REQUEST_FINISHED, "t1"},
                                                                {GED_CLIENT_URL_REQUEST_FAILED, "t2"},
                                                                {GED_CLIENT_URL_REQUEST_FAILED, "t3"},
                                                                {GED_CLIENT_URL_REQUEST_FAILED, "t4"}}));
}

TEST_F(ScriptRows, SkeletonUsertypes) {
    // A file that cannot be loaded gives a total time of 0 instead of an error, and naming an
    // unknown animation for a key frame passes silently.
    EXPECT_EQ(results("CSkeletonKeyFrameData:GetAnimTotalTime('skeleton/DemoDancer.sdp')"), "1");
    EXPECT_EQ(results("CSkeletonKeyFrameData:GetAnimTotalTime('skeleton/Missing.sdp')"), "0");
    EXPECT_EQ(results("CSkeletonKeyFrameData:SetKeyFrameAnim('skeleton/DemoDancer.sdp', 'nope', 0, 'x.png')"), "");

    ASSERT_EQ(results("CSkeletonNodeAction:create('skeleton/DemoDancer.sdp', 'body', false) ~= nil"), "true");
    // The action is kept in the global act, so that both the C++ lookup and the later script calls
    // reach the same object.
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "act = CSkeletonNodeAction:create('skeleton/DemoDancer.sdp', 'body', true) act:setTimes(2.7) "
        "act:setMaxDuration(3) act:SetFlip(true, false) act:setTargetInitAnchor(1, 2) "
        "act:setTargetInitData(1, 2, 3, 4)"));
    lua_State* L = CScriptSystem::LuaState();
    lua_getglobal(L, "act");
    // The interpreter hands out an untyped pointer. It is read as the common base first, and the
    // dynamic_cast then yields null if the object is of another type.
    auto* action = dynamic_cast<CSkeletonNodeAction*>(static_cast<eng::Object*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    ASSERT_NE(action, nullptr);
    // The count is an integer, so the 2.7 from the script is truncated to 2 and not rounded to 3.
    EXPECT_EQ(action->maxTimes(), 2);
    EXPECT_TRUE(action->loop());
    EXPECT_TRUE(action->relativeMode());
    // Neither the count of 2 nor the maximum duration of 3 changes the reported time, which stays
    // the total time of the file. Both sides go through results, so two texts formatted alike are
    // compared.
    EXPECT_EQ(results("act:getActionTime()"),
              results("CSkeletonKeyFrameData:GetAnimTotalTime('skeleton/DemoDancer.sdp')"));
    // A file that cannot be loaded: an action without keyframes.
    EXPECT_EQ(results("CSkeletonNodeAction:create('skeleton/Missing.sdp', 'body', false):getActionTime()"), "0");
    // Methods on no object do nothing.
    EXPECT_EQ(results("CSkeletonNodeAction.getActionTime(nil)"), "");

    EXPECT_EQ(results("CSkeletonSprite:create('skeleton/DemoDancer.sdp', false, true) ~= nil"), "true");
    // A sprite is made even when its file is missing, unlike CCSpine:create, which returns nil in
    // that case.
    EXPECT_EQ(results("CSkeletonSprite:create('skeleton/Missing.sdp') ~= nil"), "true");
}

// The object a global names, as the engine type it was made as.
template <class T>
T* globalObject(const char* name) {
    // The pointer is used after the pop, which works because the global still refers to the
    // object. The caller gets no ownership, and null if the object is not a T.
    lua_State* L = CScriptSystem::LuaState();
    lua_getglobal(L, name);
    void* p = tolua_tousertype(L, -1, nullptr);
    lua_pop(L, 1);
    return dynamic_cast<T*>(static_cast<eng::Object*>(p));
}

TEST_F(ScriptRows, SplineMovesReadTheirPointsInPairs) {
    // Three full pairs, then a lone number: three points.
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "to = SplineMove:create(1, 0.25, 1, 2, 3, 4, 5, 6, 7) "
        "by = SplineMoveBy:create(1, 0, 10, 20, 'x', 30) "
        "rom = CatmullRomMove:create(2) "
        "long = CatmullRomMove:create(1, 1,1, 2,2, 3,3, 4,4, 5,5, 6,6, 7,7, 8,8, 9,9, 10,10, 11,11)"));
    auto* to = globalObject<eng::SplineMove>("to");
    ASSERT_NE(to, nullptr);
    // Has to stop the test on a wrong count, since the lines below read the element at index 2.
    ASSERT_EQ(to->points().size(), 3u);
    EXPECT_EQ(to->points()[2].x, 5);
    EXPECT_EQ(to->points()[2].y, 6);
    EXPECT_EQ(to->tension(), 0.25f);
    EXPECT_EQ(to->duration(), 1);
    auto* by = globalObject<eng::SplineMoveBy>("by");
    ASSERT_NE(by, nullptr);
    EXPECT_EQ(by->points().size(), 1u);  // the pair with a text ends the list
    auto* longer = globalObject<eng::CatmullRomMove>("long");
    ASSERT_NE(longer, nullptr);
    // Eleven pairs were given and ten are kept, so ten points are the limit and further pairs are
    // dropped.
    EXPECT_EQ(longer->points().size(), 10u);
    // This create takes no tension: its points follow the duration directly, and the tension is
    // the fixed one of the class.
    EXPECT_EQ(longer->tension(), eng::CatmullRomMove::TENSION);

    // A Catmull-Rom move with only its duration has no points: it runs its
    // time out and leaves the node where it was.
    auto* rom = globalObject<eng::CatmullRomMove>("rom");
    ASSERT_NE(rom, nullptr);
    EXPECT_TRUE(rom->points().empty());
    eng::Ref<eng::Node> node(eng::Node::create());
    // A position away from the origin, so that a move wrongly putting the node at 0, 0 would be
    // noticed.
    node->setPosition(eng::Point(7, 9));
    rom->start(node.get());
    // Thirty steps of 0.1 make 3 seconds against a duration of 2, enough of a margin that rounding
    // cannot leave the move unfinished.
    for (int i = 0; i < 30; ++i) rom->step(0.1f);
    EXPECT_TRUE(rom->isDone());
    EXPECT_EQ(node->position().x, 7);
    EXPECT_EQ(node->position().y, 9);
}

TEST_F(ScriptRows, ExtraActionUsertypes) {
    // One of the three addAction calls passes nil, which is skipped without an error, so the
    // sequence holds two actions.
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "seq = CCSequenceEx:create() seq:addAction(CCRemoveChild:create(5, 0.5)) seq:addAction(nil) "
        "seq:addAction(CCTimeRolling:create(1, 0, 10)) "
        "rep = CCRepeatForeverEx:create(CCExecuteScriptFunction:create('rowsRuns = (rowsRuns or 0) + 1'), 0.5) "
        "roll = CCRepeatRoll:create(3, 100, 2, -50, 50)"));
    auto* seq = globalObject<CCSequenceEx>("seq");
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->count(), 2u);
    auto* rep = globalObject<CCRepeatForeverEx>("rep");
    ASSERT_NE(rep, nullptr);
    // The repeat holds its inner action under a general type, so the cast proves that it is the
    // script action that was passed in. Its text is compared as stored; the repeat itself is not
    // run here.
    auto* run = dynamic_cast<CCExecuteScriptFunction*>(rep->instantAction());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->script(), "rowsRuns = (rowsRuns or 0) + 1");
    EXPECT_NE(globalObject<CCRepeatRoll>("roll"), nullptr);
    // No instant action: nothing made and nothing returned.
    EXPECT_EQ(results("select('#', CCRepeatForeverEx:create(nil, 1))"), "0");
    // The removal is an instant action to the scripts.
    EXPECT_EQ(results("tolua.type(CCRemoveChild:create(1, 0))"), "CCRemoveChild");
}

TEST_F(ScriptRows, SpineNodeFromScripts) {
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "sp = CCSpine:create('spine/DemoSpine.json', 'spine/DemoSpine.atlas', 1)"));
    auto* spine = globalObject<eng::SpineNode>("sp");
    ASSERT_NE(spine, nullptr);
    // The loop number truncates: 1.9 loops, 2 does not.
    EXPECT_EQ(results("sp:setAnimation('wave', 1.9)"), "1");
    // Stops the test if track 0 has no entry, because the following lines read through this
    // pointer.
    ASSERT_NE(spine->current(0), nullptr);
    EXPECT_TRUE(spine->current(0)->loop);
    EXPECT_EQ(results("sp:setAnimation('wave', 2)"), "1");
    EXPECT_FALSE(spine->current(0)->loop);
    // The added animation goes behind the running one: the queue of track 0 grows to one, while
    // 'wave' stays current.
    EXPECT_EQ(results("sp:addAnimation('jump', 1, 0.25)"), "0.5");
    EXPECT_EQ(spine->queued(0), 1u);
    // No such animation, or no name: no entry, 0; the track as it was.
    EXPECT_EQ(results("sp:setAnimation('nope', 1)"), "0");
    EXPECT_EQ(results("sp:setAnimation(nil, 1)"), "0");
    // Still 'wave' after a queued animation and two failed calls, so a failing setAnimation does
    // not clear or replace the running entry.
    EXPECT_EQ(spine->current(0)->animation, "wave");
    // Without an object the method returns nothing at all, which shows as an empty text, in
    // contrast to the 0 for an unknown animation.
    EXPECT_EQ(results("CCSpine.setAnimation(nil, 'wave', 1)"), "");
    // Missing files: no node.
    EXPECT_EQ(results("CCSpine:create('spine/Missing.json', 'spine/DemoSpine.atlas', 1)"), "nil");
}

}  // namespace
