// The dungeon requests as the test game server decodes them.
#include "tests/player/wire_fixture.h"

namespace playertest {
namespace {

// The base set-up runs first because this override replaces it. Player 5 with session key 6 then
// belongs to each request the tests send. The first test can check the id in the decoded text, but
// the key is printed there as <hidden>, so its value is not compared.
class DungeonWire : public WireTest {
protected:
    void SetUp() override {
        WireTest::SetUp();
        player().SetPlayerId(5);
        player().SetSessionKey(6);
    }
};

// Guards against a command sending the wrong message or field, and against
// the stop's outcome being anything but 0 (won) or 512.
TEST_F(DungeonWire, CopyCommandsAsTheServerDecodesThem) {
    // The scenario sets a time limit and no reply rules, so the test looks at what arrives and
    // needs no answers.
    testserver::Scenario scenario;
    std::string error;
    ASSERT_TRUE(testserver::parseScenario("limit time 20\n", scenario, error)) << error;
    testserver::TestGameServer server(scenario);
    ASSERT_TRUE(server.start(error)) << error;
    net->SetServerAddress("127.0.0.1", std::to_string(server.port()));

    const std::string session = "session={user_id=5, session_key=<hidden>}";
    // All three stop cases expect this same record: empty lists, no damage, and an owner of -1
    // rather than player 5.
    const std::string record =
        "record={killed_cards=[], cmd_skills=[], cmd_damage=0, owner={user_id=-1, session_key=<hidden>}, extra=-1}";
    // An id of 0 marks a case that must send nothing. Card groups are printed in decimal: 0x10002
    // is 65536 + 2 = 65538, and 0x30004 is 3 * 65536 + 4 = 196612.
    const struct {
        const char* name;
        // Must yield 0 in each case. The deck and tower calls return 1 here, so their lambdas
        // subtract 1.
        std::function<int()> send;
        int id;
        std::string fields;
    } cases[] = {
        {"start", [&] { return player().SendMsgCopyOperate(COPY_CMD_START, 3, 0x10002); }, 35,
         session + ", copy_id=3, card_group=65538"},
        {"stop won", [&] { return player().SendMsgCopyOperate(COPY_CMD_STOP, 3, 1); }, 37,
         "outcome=0, " + session + ", copy_id=3, " + record},
        {"stop lost", [&] { return player().SendMsgCopyOperate(COPY_CMD_STOP, 3, 2); }, 37,
         "outcome=512, " + session + ", copy_id=3, " + record},
        {"stop other", [&] { return player().SendMsgCopyOperate(COPY_CMD_STOP, 3, 0); }, 37,
         "outcome=512, " + session + ", copy_id=3, " + record},
        {"give up", [&] { return player().SendMsgCopyOperate(COPY_CMD_GIVEUP, 4, 0); }, 39, session + ", copy_id=4"},
        {"sweep", [&] { return player().SendMsgCopyOperate(COPY_CMD_WIPEOUT, 5, 0); }, 43, session + ", copy_id=5"},
        {"info", [&] { return player().SendMsgCopyOperate(COPY_CMD_INFO, 5, 0); }, 33, session},
        {"command 5 sends nothing", [&] { return player().SendMsgCopyOperate(static_cast<COPY_CMD>(5), 1, 1); }, 0, ""},
        {"reset", [&] { return player().SendMsgCopyOperate(COPY_CMD_RESET, 6, 0); }, 41, session + ", copy_id=6"},
        {"deck", [&] { return player().SendMsgSaveCopyOperate(COPY_CMD_START, 0x30004) - 1; }, 47,
         session + ", card_group=196612"},
        {"tower", [&] { return player().SendMsgGetCopyTowerInfo(1) - 1; }, 45, session + ", refresh=1"},
    };
    // Indexes of the cases that should reach the server, in sending order. "command 5 sends
    // nothing" is case 7 and is left out, so sent[7] is 8, the reset.
    std::vector<std::size_t> sent;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].send(), 0) << cases[i].name;
        if (cases[i].id) sent.push_back(i);
    }
    // Waiting for "at least" lets a surplus request end the wait too. If command 5 did send
    // something, it would take the place of the reset in the list and fail the comparison below,
    // even when the snapshot holds the expected number.
    ASSERT_TRUE(until([&] { return server.requests().size() >= sent.size(); }));
    const auto got = server.requests();
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t k = 0; k < sent.size(); ++k) {
        SCOPED_TRACE(cases[sent[k]].name);
        EXPECT_EQ(got[k].id, cases[sent[k]].id);
        EXPECT_EQ(got[k].fields, cases[sent[k]].fields);
    }
    EXPECT_TRUE(server.problems().empty());
}

}  // namespace
}  // namespace playertest

#include <cstdio>
#include <fstream>

#include "core/base/game_event_table.h"
#include "net/frame.h"

namespace playertest {
namespace {

// Writes the messages as frames back to back into one file in the build directory and returns its
// path. It relies on encodeFrame appending to the string. A failed encoding fails the test but
// does not stop the writing.
std::string framesFile(const std::string& name, const std::vector<const PacketInterface*>& messages) {
    std::string bytes;
    for (const PacketInterface* m : messages) EXPECT_TRUE(net::encodeFrame(*m, bytes));
    const std::string path = std::string(GAME_BINARY_DIR) + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a scenario reads it. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A recorded battle file answers one request with one frame each, in order,
// and then nothing; a file that is not whole server frames is refused.
TEST_F(DungeonWire, RecordedFramesAnswerRequestsInTurn) {
    PktSC_Combat_Dequeue ok, refused;
    ok.body.result = 0;
    refused.body.result = 3;
    const std::string path = framesFile("dungeon_frames.bin", {&ok, &refused});

    testserver::Scenario scenario;
    std::string error;
    ASSERT_TRUE(testserver::parseScenario("limit time 20\non 91 frames " + path + "\n", scenario, error)) << error;
    testserver::TestGameServer server(scenario);
    ASSERT_TRUE(server.start(error)) << error;
    net->SetServerAddress("127.0.0.1", std::to_string(server.port()));
    ::testing::internal::CaptureStdout();
    // Three requests meet a file of two frames, so the last one has to stay unanswered.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(player().SendMsgCombat(1, 0, 0), 1);
    // The outcome is kept and asserted after the capture ends, so that a timeout can show the log.
    // The wait does not cover both answers, since one event is enough; the loop below gives the
    // other one time as well.
    const bool done = until([&] { return server.requests().size() == 3 && count(GED_CANCEL_PVP_WAITTING) == 1; });
    for (int k = 0; k < 200; ++k) {  // time for a third answer, which must not come
        pump.step(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done) << out;
    // The search starts inside the second reply's line, past its own "REC", so a hit would be a
    // third reply. Without any "result = 3" it would start at npos and pass, which is why that
    // text is also looked for on its own.
    EXPECT_EQ(out.find("REC [PktSC_Combat_Dequeue]", out.find("result = 3")), std::string::npos) << out;
    EXPECT_NE(out.find("REC [PktSC_Combat_Dequeue] result = 0"), std::string::npos);
    EXPECT_NE(out.find("REC [PktSC_Combat_Dequeue] result = 3"), std::string::npos);
    EXPECT_EQ(count(GED_CANCEL_PVP_WAITTING), 1);
    EXPECT_EQ(player().SendMsgCombat(5, 0, 0), 0);  // no such command

    std::string bytes;
    PktCS_Combat_Dequeue request;
    ASSERT_TRUE(net::encodeFrame(request, bytes));
    // The last entry is a whole, well-formed frame, but of a client message, so being readable is
    // not enough to be accepted.
    const struct {
        const char* name;
        std::string content;
    } bad[] = {
        {"empty", ""},
        {"cut short", bytes.substr(0, 5)},
        {"a request", bytes},
    };
    for (const auto& b : bad) {
        const std::string file = std::string(GAME_BINARY_DIR) + "/dungeon_bad_frames.bin";
        std::ofstream(file, std::ios::binary) << b.content;
        testserver::Scenario s;
        EXPECT_FALSE(testserver::parseScenario("on 91 frames " + file + "\n", s, error)) << b.name;
    }
    EXPECT_FALSE(testserver::parseScenario("on 91 frames /nonexistent/file\n", scenario, error));
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

// A reply may go on with the next frame of a recorded file; every rule that
// names the file shares one place in it, so no frame is sent twice or
// skipped (the pairing of a server battle comes with the recording's begin,
// each skill end with its next step).
TEST_F(DungeonWire, ThenFramesSharesThePlaceInTheRecording) {
    // The file holds results 0 and 3 while the rule's own reply has 7, so the log shows where each
    // answer came from.
    PktSC_Combat_Dequeue first, second;
    first.body.result = 0;
    second.body.result = 3;
    const std::string path = framesFile("dungeon_shared_frames.bin", {&first, &second});

    testserver::Scenario scenario;
    std::string error;
    // The first request should get 7 and then frame 0, the second frame 3, the third nothing. If
    // each rule kept its own place, the second rule would start again at 0.
    ASSERT_TRUE(testserver::parseScenario(
        "limit time 20\non 91 reply 92 result=7 then frames " + path + "\non 91 frames " + path + "\n", scenario,
        error))
        << error;
    testserver::TestGameServer server(scenario);
    ASSERT_TRUE(server.start(error)) << error;
    net->SetServerAddress("127.0.0.1", std::to_string(server.port()));
    ::testing::internal::CaptureStdout();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(player().SendMsgCombat(1, 0, 0), 1);
    // The result is not asserted here; if time runs out, the order check on the captured log
    // reports what is missing.
    until([&] { return server.requests().size() == 3 && count(GED_CANCEL_PVP_WAITTING) == 1; });
    for (int k = 0; k < 200; ++k) {  // time for a fourth answer, which must not come
        pump.step(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string a = "REC [PktSC_Combat_Dequeue] result = 7\n", b = "REC [PktSC_Combat_Dequeue] result = 0\n",
                      c = "REC [PktSC_Combat_Dequeue] result = 3\n";
    // In this order (other log lines may come between them).
    const std::size_t at = out.find(a);
    // Each search starts behind the previous match and passes npos on, so the one assertion on ct
    // covers a missing line as well as a wrong order.
    const std::size_t bt = at == std::string::npos ? at : out.find(b, at + a.size());
    const std::size_t ct = bt == std::string::npos ? bt : out.find(c, bt + b.size());
    ASSERT_NE(ct, std::string::npos) << out;
    EXPECT_EQ(out.find("REC [PktSC_Combat_Dequeue]", ct + c.size()), std::string::npos) << out;

    // Refused in turn: no path, text after a good path, and a file that cannot be opened.
    for (const std::string& bad : std::vector<std::string>{
             "on 91 reply 92 result=0 then frames\n", "on 91 reply 92 result=0 then frames " + path + " result=1\n",
             "on 91 reply 92 result=0 then frames /nonexistent/file\n"}) {
        testserver::Scenario s;
        EXPECT_FALSE(testserver::parseScenario(bad, s, error)) << bad;
    }
}

}  // namespace
}  // namespace playertest
