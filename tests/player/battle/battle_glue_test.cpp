// The server-driven battle messages through the player model's handlers,
// against the real combat engine: the battle a begin or snapshot builds,
// the end with its award, and which refusals ask for the snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "combat/combat.h"
#include "combat/combat_server.h"
#include "core/base/game_event_table.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "engine/base/main_queue.h"
#include "net/network_manager.h"
#include "tests/combat/support/combat_fixture.h"
#include "tests/player/player_fixture.h"
#include "tools/test_server/test_server.h"

namespace playertest {
namespace {

using namespace battle;

constexpr std::int64_t kMe = 5005;

// Runs the handlers with a real network manager pointed at a local test server, so that requests
// stay in the waiting list where a test can count them. A test usually builds a message with
// begin() or by hand, passes it to its handler, then looks at the battle, the events and the
// queued requests.
class BattleGlue : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The requests wait for their replies at a server that never answers.
        testserver::Scenario scenario;
        std::string error;
        ASSERT_TRUE(testserver::parseScenario("limit time 20\n", scenario, error)) << error;
        server = std::make_unique<testserver::TestGameServer>(scenario);
        ASSERT_TRUE(server->start(error)) << error;
        CNetworkManager::SharedManager()->Init();
        CNetworkManager::SharedManager()->SetServerAddress("127.0.0.1", std::to_string(server->port()));
        InstallPlayerHandlers();
        player().SetPlayerId(kMe);
        player().SetSessionKey(77);
        player().SetPlayerData(PLAYER_DATA_LEVEL, 7);
        // The combat side reads the battle id from the player model through this hook. It is a
        // static and outlives the test, so TearDown has to clear it again.
        combat::s_battle_number = [] { return CPlayerData::SharedData()->GetServerBattleId(); };
    }
    void TearDown() override {
        // The battle ends first, while the states, the network manager and the tables it may use
        // still exist. The client is purged before its server is destroyed, and the shared queue
        // is emptied so that nothing left in it runs in the next test.
        if (combat* b = combat::current()) b->term();
        combat::s_type = -1;
        combat::s_battle_number = nullptr;
        CGameStateManager::purgeShared();
        CNetworkManager::purgeShared();
        eng::MainQueue::shared().clear();
        server.reset();
        PlayerTest::TearDown();
    }
    // The snapshot requests the model queued since the last call.
    int resyncs() {
        // Only a Combat_All_Info request with round and state both -1 counts; the cast gives null
        // for other message types and they are passed over. The whole cache is then cleared, so
        // each call starts a new count, and calling it just to drop earlier requests works too.
        CNetworkManager* net = CNetworkManager::SharedManager();
        int n = 0;
        for (std::size_t i = 0; i < net->WaitingCount(); ++i) {
            const auto* m = dynamic_cast<const PktCS_Combat_All_Info*>(net->WaitingAt(i)->message());
            if (m && m->body.round == -1 && m->body.state_id == -1) ++n;
        }
        net->ClearMsgCache();
        return n;
    }
    // Skins, level and the other numbers differ from each other so that a swapped field shows up.
    // A nonzero npc makes the camp a computer one.
    static XNetProto::CombatCampetitorInfo competitor(std::int64_t id, int npc) {
        XNetProto::CombatCampetitorInfo c;
        c.player_id = id;
        c.npc_id = npc;
        c.level = 3;
        c.info_value = 4;
        c.skin_a = 11;
        c.aux_value = 12;
        c.skin_b = 13;
        // The upper half of the number is set on purpose: a reader that took all of it would get
        // 65556 hit points, far over the maximum of 30, instead of 20.
        c.cmd_hp = 65536 + 20;
        c.cmd_max_hp = 30;
        c.cmd_sp = 5;
        c.cmd_max_sp = 10;
        c.name.copy_from(("p" + std::to_string(id)).c_str());
        c.cmd_skill_ids.push_back(61);
        c.cmd_skill_levels.push_back(1);
        for (int k = 0; k < 3; ++k) {
            XNetProto::CombatCardInfo card;
            // The last two digits of the player id lead, so 5005 gets cards 51 to 53 and 6006 gets
            // 61 to 63, and the two decks share no object id.
            card.object_id = static_cast<std::int32_t>(id % 100) * 10 + k + 1;
            card.card_id = 1001;
            c.deck_cards.push_back(card);
        }
        return c;
    }
    // The local player is added first and therefore sits in camp 0. A count of 1 leaves the
    // opponent out, and 0 leaves the list empty.
    static PktSC_Combat_Begin begin(int kind, int count = 2) {
        PktSC_Combat_Begin m;
        m.body.combat_kind = static_cast<std::int8_t>(kind);
        m.body.combat_tag = 4242;
        m.body.round_config_id = 1;
        if (count > 0) m.body.competitors.push_back(competitor(kMe, 0));
        if (count > 1) m.body.competitors.push_back(competitor(6006, 5));
        return m;
    }
    std::string run(PktSC_Combat_Begin& m) {
        return printed([&] { return PktSC_Combat_BeginOpHandler::handler(&m, nullptr); });
    }
    int gameState() { return CGameStateManager::SharedManager()->GetCurrentStateType(); }

    // As members these two are set up before SetUp and released after TearDown, so the combat
    // tables and the player scope are still there when TearDown ends the battle.
    fixture::store_scope store{fixture::combat_tables::minimal_local_battle()};
    fixture::player_scope me{kMe, 77};
    std::unique_ptr<testserver::TestGameServer> server;
};

TEST_F(BattleGlue, BeginBuildsTheServerBattleAndEntersTheCombatState) {
    // Starts from another type than the message carries, so the 2 checked below must have come
    // from the message.
    combat::s_type = 0;
    PktSC_Combat_Begin m = begin(2);
    EXPECT_EQ(run(m), "REC [PktSC_Combat_Begin] combat_type = 2\n");
    pvp* p = current_pvp();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(combat::s_type, 2);
    EXPECT_EQ(player().GetServerBattleId(), 4242);
    EXPECT_EQ(p->host_camp(), 0);
    EXPECT_EQ(gameState(), GAME_STATE_COMBAT);
    const battle::competitor& me = p->get_competitor(0);
    const battle::competitor& them = p->get_competitor(1);
    EXPECT_FALSE(me.computer);
    EXPECT_TRUE(them.computer);  // npc 5
    EXPECT_EQ(them.npc_id, 5);
    EXPECT_EQ(me.hp, 20);  // the low 16 bits of 65556
    EXPECT_EQ(me.name, "p5005");
    EXPECT_EQ(me.skin2, 13);
    EXPECT_EQ(me.pool_card_ids.size(), 3u);

    // A second begin for the running server battle changes nothing.
    PktSC_Combat_Begin again = begin(3);
    // Kind and tag both differ from the first begin, so taking over either of them would show in
    // the type or the battle id.
    again.body.combat_tag = 1;
    run(again);
    EXPECT_EQ(current_pvp(), p);
    EXPECT_EQ(combat::s_type, 2);
    EXPECT_EQ(player().GetServerBattleId(), 4242);
}

// A begin that names fewer than two camps cannot be set up: it asks for the
// snapshot and builds nothing.
TEST_F(BattleGlue, BeginWithOneCompetitorResynchronises) {
    PktSC_Combat_Begin m = begin(2, 1);
    run(m);
    EXPECT_EQ(combat::current(), nullptr);
    EXPECT_EQ(resyncs(), 1);
    EXPECT_NE(gameState(), GAME_STATE_COMBAT);
}

// A server begin during a local battle ends the local one first, instead of
// filling the local battle with the server's camps.
TEST_F(BattleGlue, BeginDuringALocalBattleReplacesIt) {
    // Type 0 makes instance() build a local battle, which is the one the server's begin has to
    // replace.
    combat::s_type = 0;
    combat* local = combat::instance();
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(local->is_pve());
    PktSC_Combat_Begin m = begin(2);
    run(m);
    ASSERT_NE(current_pvp(), nullptr);
    // The kind is what tells the battles apart: a new one may be allocated at the address the old
    // one had, so comparing pointers would prove little.
    EXPECT_FALSE(combat::current()->is_pve());
}

// Tag 99 differs from the 4242 of begin(), which makes it visible whether a snapshot's id was
// taken over. Competitors and camps are left empty for the caller to add.
XNetProto::SC_Combat_All_Info snapshotBody(int result, int state) {
    XNetProto::SC_Combat_All_Info b;
    b.result = result;
    b.combat_tag = 99;
    b.round_config_id = 1;
    b.combat_kind = 2;
    b.state_id = static_cast<std::int8_t>(state);
    b.phase = 0;
    b.round = 3;
    b.state_time_left = 12;
    return b;
}

// None of these snapshots may build a battle or store its id. They differ in whether the
// enter-game event is armed to follow the outstanding replies.
TEST_F(BattleGlue, SnapshotResultsAndTheAckFinishEvent) {
    CNetworkManager* net = CNetworkManager::SharedManager();
    const struct {
        int result, state;
        bool armed;
    } cases[] = {
        {32, 3, false},  // ignored outright
        {0, 0, true},    // nothing to resume
        {5, 3, true},    // refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + "/" + std::to_string(c.state));
        // Each row needs exactly its own request waiting: the old ones are dropped and one is
        // queued, so the finish event has a reply to wait for and can be seen armed. Result 32 has
        // to leave it at -1.
        net->ClearMsgCache();
        player().SendMsgGetItemPack(1);  // something to wait for
        PktSC_Combat_All_Info m;
        m.body = snapshotBody(c.result, c.state);
        printed([&] { return PktSC_Combat_All_InfoOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(net->AckFinishEvent(), c.armed ? GED_ENTER_GAME : -1);
        EXPECT_EQ(combat::current(), nullptr);
        EXPECT_NE(player().GetServerBattleId(), 99);
    }
}

TEST_F(BattleGlue, SnapshotRebuildsTheBattle) {
    PktSC_Combat_All_Info m;
    m.body = snapshotBody(0, COMBAT_STATE_ROUND_DEPLOY);
    // The opponent comes first here, so the local player is camp 1. This shows that the host camp
    // is found by player id and not by position.
    m.body.competitors.push_back(competitor(6006, 5));
    m.body.competitors.push_back(competitor(kMe, 0));
    XNetProto::CombatCampInfo camp;
    camp.deploy_num = 2;
    for (int i = 0; i < 7; ++i) camp.stub_ids.push_back(900 + i);
    XNetProto::CombatCardInfo hand;
    hand.object_id = 7;
    hand.card_id = 1001;
    camp.hand_cards.push_back(hand);
    XNetProto::CombatCardInfo missing;  // no such card: not created, skipped
    missing.object_id = 8;
    missing.card_id = 99999;
    camp.hand_cards.push_back(missing);
    camp.graveyard_cards.push_back(missing);
    m.body.camps.push_back(camp);
    // The second camp's stubs become 950 to 956, so no id is shared with the first camp's 900 to
    // 906. Setting the count to 0 empties the hand even though the old items stay in the array.
    for (auto& id : camp.stub_ids) id += 50;
    camp.hand_cards.count = 0;
    m.body.camps.push_back(camp);
    // Seven stubs take positions 0 to 6, so 7 is one past the end and -1 is before the start. The
    // valid position comes last: a handler that stopped at a bad one, instead of skipping it,
    // would not deploy the card.
    for (int pos : {7, -1, 2}) {
        XNetProto::CombatCardPos d;
        d.object_id = 7;
        d.pos = static_cast<std::int8_t>(pos);
        m.body.deployed.push_back(d);
    }
    fixture::event_sink bus;
    const std::string out = printed([&] { return PktSC_Combat_All_InfoOpHandler::handler(&m, nullptr); });
    EXPECT_EQ(out, "REC [PktSC_Combat_All_Info] combat_type = 2\n");
    pvp* p = current_pvp();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(player().GetServerBattleId(), 99);
    EXPECT_EQ(p->host_camp(), 1);
    EXPECT_TRUE(p->begin_status());
    EXPECT_EQ(p->get_competitor(0).computer, true);  // as the combat side fills it
    EXPECT_EQ(gameState(), GAME_STATE_COMBAT);
    for (int camp_i = 0; camp_i < 2; ++camp_i)
        for (int pos = 0; pos < 7; ++pos) EXPECT_NE(p->stub_object(camp_i, pos), nullptr) << camp_i << "/" << pos;
    EXPECT_EQ(p->stub_object(1, 7), nullptr);
    EXPECT_EQ(p->stub_object(1, 2)->get_deploycard(), 7);  // pos 7 and -1 skipped
    // Counts the scene resets whose one argument is "Renew" among the events the bus delivers; a
    // reset with other arguments does not count.
    auto renews = [&bus] {
        int n = 0;
        for (const auto& e : bus.deliver())
            n += e.first == GED_COMBAT_SCENE_RESET && e.second == std::vector<std::string>{"Renew"};
        return n;
    };
    EXPECT_EQ(renews(), 0);  // entered the combat state with "Renew" instead

    // In the combat state a snapshot renews the scene and keeps the state.
    printed([&] { return PktSC_Combat_All_InfoOpHandler::handler(&m, nullptr); });
    // The same snapshot arrived while its battle was running, and there must be a battle
    // afterwards too.
    ASSERT_NE(current_pvp(), nullptr);
    EXPECT_EQ(renews(), 1);
    EXPECT_EQ(gameState(), GAME_STATE_COMBAT);
}

// Delivers the same end message twice, before and after the battle counts as begun. Only the
// second delivery may store the award and raise the level-up.
TEST_F(BattleGlue, EndStoresTheAwardAndTheLevelUp) {
    PktSC_Combat_Begin m = begin(2);
    run(m);
    pvp* p = current_pvp();
    ASSERT_NE(p, nullptr);
    PktSC_Combat_End end;
    // award_2 is left out so that slot 2 has to stay 0 between 11 and 13: each award goes to the
    // slot of its own number.
    end.body.combat_result = 1;
    end.body.award_0 = 10;
    end.body.award_1 = 11;
    end.body.award_3 = 13;
    end.body.levels_gained = 2;

    // Not begun yet: the snapshot instead of an end.
    p->set_begin_status(false);
    EXPECT_EQ(printed([&] { return PktSC_Combat_EndOpHandler::handler(&end, nullptr); }),
              "REC [PktSC_Combat_End] combatResult = 1\n");
    // The line above was printed, but nothing was stored and no level-up shown, so the handler
    // turned away after logging.
    EXPECT_EQ(player().GetAwardData().base[0], 0);
    EXPECT_EQ(count(GED_SHOW_LEVELUP), 0);

    p->set_begin_status(true);
    printed([&] { return PktSC_Combat_EndOpHandler::handler(&end, nullptr); });
    const AwardData& award = player().GetAwardData();
    EXPECT_EQ(award.base[0], 10);
    EXPECT_EQ(award.base[1], 11);
    EXPECT_EQ(award.base[2], 0);
    EXPECT_EQ(award.base[3], 13);
    EXPECT_EQ(award.number, 0);
    ASSERT_EQ(count(GED_SHOW_LEVELUP), 1);
    for (const Event& e : events) {
        if (e.id == GED_SHOW_LEVELUP) {
            // The level set in SetUp is 7, and with 2 levels gained the new one is 9.
            EXPECT_EQ(e.args, (std::vector<std::string>{"7", "9", "1", "hide"}));
        }
    }
}

// The dungeon give-up acts on a local battle only: a server battle running
// meanwhile is left to the server's own end message.
TEST_F(BattleGlue, CopyGiveUpLeavesAServerBattleAlone) {
    PktSC_Combat_Begin m = begin(2);
    run(m);
    pvp* p = current_pvp();
    ASSERT_NE(p, nullptr);
    PktSC_Copy_Giveup g;
    g.body.value = 0;
    g.body.result = 0;
    printed([&] { return PktSC_Copy_GiveupOpHandler::handler(&g, nullptr); });
    EXPECT_EQ(current_pvp(), p);
    // The battle is the same object and still has no result, while the refresh event is raised all
    // the same.
    EXPECT_EQ(p->result(), 0);
    EXPECT_EQ(count(GED_COPY_REFRESH), 1);
}

// Which replies ask for the snapshot, with and without a battle.
TEST_F(BattleGlue, RefusalsAndResynchronising) {
    // One row of the table: the reply to deliver, whether a server battle runs at that moment, and
    // whether exactly one snapshot request must follow.
    struct Case {
        const char* name;
        std::function<void()> reply;
        bool withBattle, resync;
    };
    // This helper and the ones below return a closure that builds its message only when called, so
    // the reply arrives after the loop has set up the row's battle. The result is captured by
    // value because the parameter is gone by then.
    auto deploy = [](int r) {
        return [r] {
            PktSC_Combat_Deploy_Card m;
            m.body.result = r;
            PktSC_Combat_Deploy_CardOpHandler::handler(&m, nullptr);
        };
    };
    auto redeploy = [](int r) {
        return [r] {
            PktSC_Combat_Redeploy_Card m;
            m.body.result = r;
            PktSC_Combat_Redeploy_CardOpHandler::handler(&m, nullptr);
        };
    };
    auto blink = [](int r) {
        return [r] {
            PktSC_Combat_Blink_Card m;
            m.body.result = r;
            PktSC_Combat_Blink_CardOpHandler::handler(&m, nullptr);
        };
    };
    auto cancel = [](int r) {
        return [r] {
            PktSC_Combat_Cancel_Deploy_Card m;
            m.body.result = r;
            PktSC_Combat_Cancel_Deploy_CardOpHandler::handler(&m, nullptr);
        };
    };
    auto skillEnd = [](int r) {
        return [r] {
            PktSC_Combat_Skill_End m;
            m.body.result = r;
            PktSC_Combat_Skill_EndOpHandler::handler(&m, nullptr);
        };
    };
    auto done = [](int r) {
        return [r] {
            PktSC_Combat_Operation_Done m;
            m.body.result = r;
            PktSC_Combat_Operation_DoneOpHandler::handler(&m, nullptr);
        };
    };
    auto surrender = [](int r) {
        return [r] {
            PktSC_Combat_Surrender m;
            m.body.result = r;
            m.body.player_id = 1;
            PktSC_Combat_SurrenderOpHandler::handler(&m, nullptr);
        };
    };
    auto enqueue = [](int r) {
        return [r] {
            PktSC_Combat_Enqueue m;
            m.body.result = r;
            m.body.combat_kind = 2;
            PktSC_Combat_EnqueueOpHandler::handler(&m, nullptr);
        };
    };
    // The rows pin down where the replies differ. Refused deploy, blink and surrender ask only
    // while a battle runs, whereas a refused cancel asks without one. For some replies the code
    // decides: skill end asks on 29 and 30 but not on 28, done on 30 but not on 1, enqueue on 24
    // but not on 3.
    const Case cases[] = {
        {"deploy refused", deploy(3), true, true},
        {"deploy refused, no battle", deploy(3), false, false},
        {"deploy", deploy(0), true, false},
        {"redeploy refused", redeploy(1), true, true},
        {"blink refused", blink(1), true, true},
        {"blink refused, no battle", blink(1), false, false},
        {"cancel refused, no battle", cancel(1), false, true},
        {"cancel", cancel(0), true, false},
        {"skill end 29", skillEnd(29), true, true},
        {"skill end 30, no battle", skillEnd(30), false, true},
        {"skill end 28", skillEnd(28), true, false},
        {"done 30", done(30), true, true},
        {"done 1", done(1), true, false},
        {"surrender refused", surrender(2), true, true},
        {"surrender refused, no battle", surrender(2), false, false},
        {"enqueue 24", enqueue(24), false, true},
        {"enqueue 3", enqueue(3), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's battle has to go first. A begin during a running server battle
        // changes nothing, and a row without a battle would otherwise find the old one.
        if (combat* b = combat::current()) b->term();
        combat::s_type = -1;
        if (c.withBattle) {
            PktSC_Combat_Begin m = begin(2);
            run(m);
            ASSERT_NE(current_pvp(), nullptr);
        }
        // Called only to empty the waiting list, so requests queued while the battle was set up
        // are not counted for the reply.
        resyncs();
        ::testing::internal::CaptureStdout();
        c.reply();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(resyncs(), c.resync ? 1 : 0);
    }
}

TEST_F(BattleGlue, QueueAndPairingEvents) {
    auto enqueue = [this](int result, int kind) {
        PktSC_Combat_Enqueue m;
        m.body.result = result;
        m.body.combat_kind = static_cast<std::uint8_t>(kind);
        return printed([&] { return PktSC_Combat_EnqueueOpHandler::handler(&m, nullptr); });
    };
    EXPECT_EQ(enqueue(0, 2), "REC [PktSC_Combat_Enqueue] result = 0\n");
    // Kind 31 raises an event of its own without arguments, where kind 2 passes its number on. The
    // refusal after it raises two events, the prompt first; the comparison below checks their
    // order too.
    enqueue(0, 31);
    enqueue(7, 2);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_PVP_WAITTING, {"2"}},
                                          {GED_SHOW_TOUNAMENT_SG8, {}},
                                          {GED_SHOW_PROMPT, {"EnqueueFail"}},
                                          {GED_ENQUEUE_FAIL, {}}}));
    events.clear();
    PktSC_Combat_Makepair pair;
    pair.body.result = 0;
    pair.body.player_ids.push_back(kMe);
    pair.body.player_ids.push_back(6006);
    pair.body.player_values.push_back(1);
    pair.body.player_values.push_back(2);
    PktSC_Combat_MakepairOpHandler::handler(&pair, nullptr);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_MATCH_OK, {"2"}}}));
    // Only the entries sent are looked at.
    events.clear();
    // With a count of 1 only the local player's id is valid. The 9 behind it would pass for an
    // opponent if the whole array were searched, and a match event would be raised.
    pair.body.player_ids.count = 1;
    pair.body.player_ids.items[0] = kMe;
    pair.body.player_ids.items[1] = 9;  // left over from an earlier message
    PktSC_Combat_MakepairOpHandler::handler(&pair, nullptr);
    EXPECT_TRUE(events.empty());
    pair.body.result = 1;
    PktSC_Combat_MakepairOpHandler::handler(&pair, nullptr);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_MATCH_FAIL, {}}}));

    // A refused skill selection with no commander only raises its event.
    events.clear();
    combat::s_type = 0;
    ASSERT_NE(combat::instance(), nullptr);
    PktSC_Combat_Select_Skill sel;
    sel.body.result = 4;
    sel.body.skill_id = 61;
    PktSC_Combat_Select_SkillOpHandler::handler(&sel, nullptr);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SELECT_SKILL, {"4", "61"}}}));
    // A surrender of the local player raises nothing.
    events.clear();
    // Both surrenders go through before the events are checked, so the single prompt can only stem
    // from the opponent's.
    PktSC_Combat_Surrender own;
    own.body.result = 0;
    own.body.player_id = kMe;
    PktSC_Combat_SurrenderOpHandler::handler(&own, nullptr);
    own.body.player_id = 6006;
    PktSC_Combat_SurrenderOpHandler::handler(&own, nullptr);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_PROMPT, {"OppositeGiveUP"}}}));
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

// After start-up every server message of the combat and copy groups has a
// handler: none of them closes the connection any more.
TEST(ReplyHandlers, EveryCombatAndCopyServerMessageHasOne) {
    // There is no fixture here, so the test installs the handlers itself before it reads the list.
    InstallPlayerHandlers();
    const std::vector<int> installed = InstalledReplyHandlers();
    std::vector<std::string> missing;
    int seen = 0;
// The message list is included as code: each NET_MSG entry turns into one if statement in this
// function. The direction and group are made into strings to pick the entries, and an id without a
// handler adds its message name to the list.
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group)                                          \
    if (std::string_view(#dir) == "SC" &&                                                                   \
        (std::string_view(#group) == "combat" || std::string_view(#group) == "copy")) {                     \
        ++seen;                                                                                             \
        if (std::find(installed.begin(), installed.end(), id) == installed.end()) missing.push_back(#name); \
    }
#include "net/messages/message_list.def"
#undef NET_MSG
    // Keeps the test from passing because the filter matched nothing. Adding a message to either
    // group, or removing one, means changing this number.
    EXPECT_EQ(seen, 27);
    // The streamed part is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(missing.empty()) << missing.front();
}

}  // namespace
}  // namespace playertest
