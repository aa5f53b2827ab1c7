// Golden bodies of the combat, dungeon, arena, ladder and tournament messages.
// Every byte string below was worked out by hand from the field tables (widths,
// order, little-endian), not produced by the encoder under test.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "net/catalogue.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "tests/net/support/bodies.h"

using nettest::hex;
using nettest::toHex;

namespace {

// Session {0x0102030405060708, 0x0A0B0C0D} as it goes on the wire.
constexpr const char* kSession = "08 07 06 05 04 03 02 01 0D 0C 0B 0A";
// The twelve bytes all differ, so a swapped byte, or the two session fields in the wrong order,
// changes the encoded text.
const XNetProto::session_t kSess{0x0102030405060708LL, 0x0A0B0C0D};

// For requests that open with the session. Pass the remaining bytes without a leading space, since
// one is added here. The copy stop request puts its outcome first, so its case joins the text by
// hand.
std::string withSession(const char* rest) { return std::string(kSession) + " " + rest; }

// Owns its message, which makes it move-only: cases are built as temporaries and the message is
// moved in. A body is kept as spaced hex text and becomes bytes only in checkGolden.
struct Golden {
    const char* what;
    std::unique_ptr<PacketInterface> msg;
    std::string body;  // hex
};

// Encodes the message and compares it with the golden bytes, then decodes those same bytes into a
// new object and compares fields. An ASSERT here returns from this helper only, so the calling
// loop still goes on to the next case.
void checkGolden(const Golden& c) {
    SCOPED_TRACE(c.what);
    // The text is turned into bytes and back before the comparison, so both sides have the format
    // of toHex and a failure prints readable hex.
    const std::string want = hex(c.body.c_str());
    EXPECT_EQ(toHex(nettest::bodyOf(*c.msg)), toHex(want));
    EXPECT_EQ(c.msg->get_size(), static_cast<int>(want.size()));
    const net::CatalogueEntry* e = net::catalogueEntry(c.msg->get_id());
    ASSERT_NE(e, nullptr);
    // A negative stated size is skipped; a stated one has to match the hand-counted length.
    if (e->stated_size >= 0) {
        EXPECT_EQ(e->stated_size, static_cast<int>(want.size()));
    }
    // And back: the bytes decode, whole, into equal fields.
    auto back = net::newPacket(c.msg->get_id());
    ASSERT_TRUE(back);
    // Decoding starts from the hand-written bytes rather than the encoder's output, so a mistake
    // shared by encoder and decoder cannot cancel out. The returned count must cover the whole
    // body, leaving no byte untaken.
    EXPECT_EQ(nettest::decodeInto(back->body_desc(), back->body_ptr(), want), static_cast<int>(want.size()));
    EXPECT_TRUE(net::equalBodies(back->body_desc(), back->body_ptr(), c.msg->body_ptr()));
}

}  // namespace

// Guards against wrong field order or widths in the fixed requests and
// replies of a running combat, including the one request whose state id is
// unsigned, the always-zero card id of a withdrawal and the out-of-order
// awards of the combat end.
TEST(BattleMessagesGolden, CombatFixedBodies) {
    std::vector<Golden> cases;

    // After the session comes a one-byte kind and then a four-byte page, so 1 and 3 give 01, 03 00
    // 00 00.
    auto ladder = std::make_unique<PktCS_Ladder_Rank_List>();
    ladder->body.session = kSess;
    ladder->body.rank_kind = 1;  // ladder command 5
    ladder->body.page = 3;
    cases.push_back({"ladder request, page 3, command 5", std::move(ladder), withSession("01 03 00 00 00")});

    auto enq = std::make_unique<PktCS_Combat_Enqueue>();
    enq->body.session = kSess;
    enq->body.combat_kind = 2;
    enq->body.option_a = 7;
    enq->body.option_b = 0;
    cases.push_back({"enqueue", std::move(enq), withSession("02 07 00")});

    // The new position precedes the old one on the wire: moving from 2 to 5 ends in 05 02. The two
    // values must differ for this case to notice a swap.
    auto redeploy = std::make_unique<PktCS_Combat_Redeploy_Card>();
    redeploy->body.session = kSess;
    redeploy->body.round = 4;
    redeploy->body.state_id = 5;
    redeploy->body.card_id = 0x1234;
    redeploy->body.pos = 5;
    redeploy->body.old_pos = 2;
    cases.push_back({"redeploy from 2 to 5", std::move(redeploy), withSession("04 00 00 00 05 34 12 00 00 05 02")});

    auto cancel = std::make_unique<PktCS_Combat_Cancel_Deploy_Card>();
    cancel->body.session = kSess;
    cancel->body.round = 7;
    cancel->body.state_id = 5;
    cancel->body.card_id = 0;
    cancel->body.pos = 3;
    cases.push_back({"cancel deploy at 3", std::move(cancel), withSession("07 00 00 00 05 00 00 00 00 03")});

    // 200 goes out as C8, the same byte a signed -56 would give. The fresh message in the next
    // case settles the signedness, because its state defaults to 0 and not to -1.
    auto done = std::make_unique<PktCS_Combat_Operation_Done>();
    done->body.session = kSess;
    done->body.round = 1;
    done->body.state_id = 200;
    cases.push_back({"operation done, unsigned state", std::move(done), withSession("01 00 00 00 C8")});

    // Sixteen FF bytes are the untouched session (8 + 4) and round (4), whose defaults are -1; the
    // last byte is the state, whose default is 0.
    cases.push_back({"fresh operation done: unsigned state 0", std::make_unique<PktCS_Combat_Operation_Done>(),
                     "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00"});
    // The same sixteen FF bytes, followed by one byte for the state and one for the phase, both
    // -1: 18 bytes in total.
    cases.push_back({"fresh skill end: signed state and phase -1", std::make_unique<PktCS_Combat_Skill_End>(),
                     "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"});

    // The reserved field takes four bytes between round and target. The target 0x0102 has two
    // different low bytes, so it reads 02 01 00 00 and shows the byte order.
    auto target = std::make_unique<PktCS_Combat_Add_Skill_Target>();
    target->body.session = kSess;
    target->body.round = 2;
    target->body.reserved = 0;
    target->body.target_id = 0x0102;
    cases.push_back({"add skill target", std::move(target), withSession("02 00 00 00 00 00 00 00 02 01 00 00")});

    auto addReply = std::make_unique<PktSC_Combat_Add_Skill_Target>();
    addReply->body.result = 1;
    addReply->body.reserved = 0;
    addReply->body.target_id = 9;
    cases.push_back({"add skill target reply", std::move(addReply), "01 00 00 00 00 00 00 00 09 00 00 00"});

    // The id is eight bytes wide: -2 becomes FE followed by seven FF. It also differs from the
    // usual -1 default, so a field that was dropped would show.
    auto surrender = std::make_unique<PktSC_Combat_Surrender>();
    surrender->body.result = 0;
    surrender->body.player_id = -2;
    cases.push_back({"surrender reply", std::move(surrender), "00 00 00 00 FE FF FF FF FF FF FF FF"});

    // The fields are set here in wire order, award 3 before awards 0 and 1. 0x100 becomes 00 01 00
    // 00, and the body is 1 + 3 * 4 + 2 = 15 bytes.
    auto end = std::make_unique<PktSC_Combat_End>();
    end->body.combat_result = 1;
    end->body.award_3 = 3;
    end->body.award_0 = 0x100;
    end->body.award_1 = 1;
    end->body.levels_gained = 2;
    cases.push_back({"combat end, awards 3, 0, 1", std::move(end), "01 03 00 00 00 00 01 00 00 01 00 00 00 02 00"});

    // Only the session is set. The round stays at -1 in four bytes and the state at -1 in one,
    // which gives the five FF bytes.
    auto resync = std::make_unique<PktCS_Combat_All_Info>();
    resync->body.session = kSess;
    cases.push_back({"snapshot request: round and state -1", std::move(resync), withSession("FF FF FF FF FF")});

    for (const Golden& c : cases) checkGolden(c);
}

// Guards against wrong nesting in the combat set-up bodies: a participant
// with its text and three lists, a snapshot camp whose fixed part is 12 bytes
// (not the 14 a size formula suggests), the card-position pairs and the
// pairing lists.
TEST(BattleMessagesGolden, CombatSetUpBodies) {
    std::vector<Golden> cases;

    auto begin = std::make_unique<PktSC_Combat_Begin>();
    begin->body.combat_kind = 2;
    begin->body.combat_tag = 9;
    begin->body.round_config_id = 0x10;
    // The participant's fixed numbers take 48 bytes: an eight-byte player id and ten four-byte
    // values. The name and the three lists follow, and each of these starts with its own two-byte
    // count.
    XNetProto::CombatCampetitorInfo c;
    c.player_id = 5;
    c.npc_id = 0;
    c.level = 10;
    c.info_value = 1;
    c.skin_a = 2;
    c.aux_value = 3;
    c.skin_b = 4;
    // 0x10000 needs more than 16 bits and reads 00 00 01 00, so a field encoded too narrow would
    // lose it.
    c.cmd_hp = 0x10000;
    c.cmd_max_hp = 100;
    c.cmd_sp = 5;
    c.cmd_max_sp = 10;
    // Text travels as a two-byte length and then its characters with no terminator: 02 00 41 6C.
    c.name.copy_from("Al");
    c.cmd_skill_ids.push_back(7);
    c.cmd_skill_levels.push_back(1);
    XNetProto::CombatCardInfo card;
    card.object_id = 100;
    card.card_id = 2001;
    c.deck_cards.push_back(card);
    begin->body.competitors.push_back(c);
    cases.push_back({"combat begin, one participant", std::move(begin),
                     "02 09 00 00 00 10 00 00 00 01 00"
                     " 05 00 00 00 00 00 00 00 00 00 00 00 0A 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"
                     " 04 00 00 00 00 00 01 00 64 00 00 00 05 00 00 00 0A 00 00 00 02 00 41 6C"
                     " 01 00 07 00 00 00 01 00 01 00 00 00 01 00 64 00 00 00 D1 07 00 00"});

    auto snap = std::make_unique<PktSC_Combat_All_Info>();
    // A reference into the message itself. The later move hands over only the owning pointer, but
    // the fields must be filled before it, as the case's text is already fixed.
    auto& s = snap->body;
    s.result = 0;
    s.combat_tag = 1;
    s.round_config_id = 2;
    s.combat_kind = 2;
    s.state_id = 5;
    s.phase = 2;
    s.round = 3;
    s.state_time_left = 20;
    // The 12 fixed bytes of a camp are the four-byte deploy_num plus four two-byte counts, for
    // stubs, hand, graveyard and field cards. The graveyard is left empty and still sends its
    // count, 00 00.
    XNetProto::CombatCampInfo camp;
    camp.deploy_num = 2;
    camp.stub_ids.push_back(11);
    XNetProto::CombatCardInfo hand;
    hand.object_id = 12;
    hand.card_id = 1001;
    camp.hand_cards.push_back(hand);
    // The position is a single byte between four-byte fields, so a wrong width there shifts
    // attack, hp and max_hp. With one extra id the entry is 4 + 4 + 1 + 12 + 2 + 4 = 27 bytes.
    XNetProto::CombatFieldCardInfo field;
    field.object_id = 13;
    field.card_id = 1002;
    field.pos = 4;
    field.attack = 5;
    field.hp = 6;
    field.max_hp = 7;
    field.extra_ids.push_back(99);
    camp.field_cards.push_back(field);
    s.camps.push_back(camp);
    // A position pair is five bytes, a four-byte object id and a one-byte position: 0E 00 00 00
    // 03.
    XNetProto::CombatCardPos dep;
    dep.object_id = 14;
    dep.pos = 3;
    s.deployed.push_back(dep);
    // These last fields follow the lists on the wire, so a wrong count or item width in any list
    // before them moves them too.
    s.selected_cmd_skill = 0x55;
    s.cmd_skill_targets.push_back(13);
    s.urgent_support = 1;
    cases.push_back({"snapshot, one camp", std::move(snap),
                     "00 00 00 00 01 00 00 00 02 00 00 00 02 05 02 03 00 00 00 14 00 00 00"
                     " 00 00"                                // competitors
                     " 01 00 02 00 00 00 01 00 0B 00 00 00"  // camps, deploy_num, stubs
                     " 01 00 0C 00 00 00 E9 03 00 00 00 00"  // hand, graveyard
                     " 01 00 0D 00 00 00 EA 03 00 00 04 05 00 00 00 06 00 00 00 07 00 00 00 01 00 63 00 00 00"
                     " 01 00 0E 00 00 00 03"  // deployed
                     " 00 00"                 // blinks
                     " 55 00 00 00 01 00 0D 00 00 00 01"});

    // The two lists run in parallel but have different item widths: ids take eight bytes and
    // values four. The body is 5 + (2 + 16) + (2 + 8) = 33 bytes.
    auto pair = std::make_unique<PktSC_Combat_Makepair>();
    pair->body.result = 0;
    pair->body.pair_kind = 1;
    pair->body.player_ids.push_back(5);
    pair->body.player_ids.push_back(6);
    pair->body.player_values.push_back(10);
    pair->body.player_values.push_back(20);
    cases.push_back({"pairing", std::move(pair),
                     "00 00 00 00 01 02 00 05 00 00 00 00 00 00 00 06 00 00 00 00 00 00 00"
                     " 02 00 0A 00 00 00 14 00 00 00"});

    for (const Golden& g : cases) checkGolden(g);
}

// Guards against wrong layouts of the dungeon bodies: the stop request with
// its session second and its record of two entry lists, the awards, the stage
// list and the results placed second.
TEST(BattleMessagesGolden, DungeonBodies) {
    std::vector<Golden> cases;

    // A fight without kills or command skills: 20 + 2 + 2 + 18 = 42 bytes.
    auto stop = std::make_unique<PktCS_Copy_Stop>();
    stop->body.outcome = 0;
    stop->body.session = kSess;
    stop->body.copy_id = 101;
    // The damage takes two bytes, 1E 00. The sixteen FF bytes after it are the record's untouched
    // fields, which start at -1; together they are the final 18 of the 42.
    stop->body.record.cmd_damage = 30;
    cases.push_back({"copy stop, empty record", std::move(stop),
                     std::string("00 00 00 00 ") + kSession +
                         " 65 00 00 00 00 00 00 00 1E 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"});

    auto info = std::make_unique<PktSC_Copy_Info>();
    info->body.result = 0;
    // One stage is 17 bytes: id 4, passed 1, the two counts 8, and four more left at their -1
    // default, seen as FF FF FF FF. StatedSizes relies on the same width for 672 stages.
    XNetProto::CopyInfoItem stage;
    stage.copy_id = 101;
    stage.passed = 1;
    stage.join_count = 2;
    stage.reset_count = 3;
    info->body.stages.push_back(stage);
    // The group packs two 16-bit halves, the low one first on the wire: 0x00030002 reads 02 00 03
    // 00, deck 2 and then skill-group type 3.
    info->body.card_group = 0x00030002;
    cases.push_back({"dungeon state, one stage", std::move(info),
                     "00 00 00 00 01 00 65 00 00 00 01 02 00 00 00 03 00 00 00 FF FF FF FF 02 00 03 00"});

    // Award counts 2 and 2: 8 + 24 + 16 = 48 bytes.
    auto wipe = std::make_unique<PktSC_Copy_Wipeout>();
    wipe->body.value = 0;
    wipe->body.result = 0;
    // Without items an award is 24 bytes: five four-byte numbers and two list counts. The two keys
    // and two item counts add 16.
    auto& a = wipe->body.award;
    a.base_1 = 1;
    a.base_2 = 2;
    a.base_3 = 3;
    a.base_4 = 4;
    a.levelup = 0;
    a.item_keys.push_back(0x00010005);
    a.item_keys.push_back(7);
    a.item_counts.push_back(1);
    a.item_counts.push_back(2);
    cases.push_back({"wipe-out reply, two awarded items", std::move(wipe),
                     "00 00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 00 00 00 00"
                     " 02 00 05 00 01 00 07 00 00 00 02 00 01 00 00 00 02 00 00 00"});

    auto start = std::make_unique<PktCS_Copy_Start>();
    start->body.session = kSess;
    start->body.copy_id = 101;
    start->body.card_group = 0x00030002;
    cases.push_back({"copy start", std::move(start), withSession("65 00 00 00 02 00 03 00")});

    auto tower = std::make_unique<PktSC_Copy_Tower_Info>();
    tower->body.result = 0;
    tower->body.refresh = 1;
    tower->body.tower_ids.push_back(3001);
    cases.push_back({"tower info", std::move(tower), "00 00 00 00 01 01 00 B9 0B 00 00"});

    // The result comes second in this reply, after the card group.
    auto save = std::make_unique<PktSC_Copy_Save_Card_Group>();
    save->body.card_group = 0x00030002;
    save->body.result = 0;
    cases.push_back({"save reply: deck 2, skill-group type 3", std::move(save), "02 00 03 00 00 00 00 00"});

    for (const Golden& g : cases) checkGolden(g);
}

// Guards against a stop request carrying more kills than the record holds, or
// not the lowest card ids: filled the way the combat engine fills it (in
// ascending card id, until the record refuses), 311 different killed cards
// leave exactly the 100 lowest.
TEST(BattleMessagesGolden, CopyStopKeepsTheHundredLowestKills) {
    // The map supplies the ascending order. The loop below inserts from 311 down, so a correct
    // result cannot come from insertion order.
    std::map<int, std::uint16_t> kills;
    // Card ids are 10, 20 ... 3110 and counts run from 1 to 7, so an entry never has a zero count.
    for (int id = 311; id >= 1; --id) kills[id * 10] = static_cast<std::uint16_t>(id % 7 + 1);
    PktCS_Copy_Stop m;
    // 512 is 0x200 and encodes as 00 02 00 00, checked below at offset 0.
    m.body.outcome = 512;  // a lost copy
    m.body.session = kSess;
    m.body.copy_id = 5;
    for (const auto& k : kills) {
        XNetProto::CombatRecordEntry e;
        e.id = k.first;
        e.count = k.second;
        // A full list refuses the entry and returns false. With room for 100, the first refusal is
        // card 1010, and stopping there keeps cards 10 to 1000.
        if (!m.body.record.killed_cards.push_back(e)) break;
    }
    // Fatal, like the size check below, because the byte checks that follow cut at fixed offsets
    // that only fit this count.
    ASSERT_EQ(m.body.record.killed_cards.size(), 100);
    const std::string body = nettest::bodyOf(m);
    // Outcome, session and copy id are 4 + 12 + 4 = 20 bytes; then a count, 100 entries of six
    // bytes, the count of the empty skill list and the 18-byte tail: 642 in total.
    ASSERT_EQ(body.size(), 20u + 2 + 600 + 2 + 18);
    EXPECT_EQ(m.get_size(), static_cast<int>(body.size()));
    // Count 100, then card 10 (count 1 % 7 + 1 = 2) ... card 1000 (count 100 % 7 + 1 = 3).
    EXPECT_EQ(toHex(body.substr(0, 4)), "00 02 00 00");
    EXPECT_EQ(toHex(body.substr(20, 8)), "64 00 0A 00 00 00 02 00");
    // The last entry starts at 20 + 2 + 99 * 6 = 616. Card 1000 is 0x3E8, hence E8 03 00 00.
    EXPECT_EQ(toHex(body.substr(20 + 2 + 99 * 6, 6)), "E8 03 00 00 03 00");
    EXPECT_EQ(toHex(body.substr(20 + 2 + 600, 2)), "00 00");  // no command skills
}

// Guards against wrong layouts of the ladder, arena and tournament bodies and
// checks the sizes the descriptions work out.
TEST(BattleMessagesGolden, ArenaAndTournamentBodies) {
    std::vector<Golden> cases;

    // The header is kind 1, result 4, page 4 and entry count 2, so 11 bytes. The seven own ranks
    // come after the entries, where a wrong entry size would displace them.
    auto rank = std::make_unique<PktSC_Ladder_Rank_List>();
    auto& r = rank->body;
    r.rank_kind = 0;
    r.result = 0;
    r.page = 3;
    // An entry is 8 bytes of guid, the counted name and seven four-byte values. The values 1 to 7
    // differ so that two exchanged fields are caught.
    XNetProto::RankListEntry e;
    e.guid = 9;
    e.name.copy_from("Bo");
    e.value_1 = 1;
    e.value_2 = 2;
    e.value_3 = 3;
    e.value_4 = 4;
    e.value_5 = 5;
    e.value_6 = 6;
    e.value_7 = 7;
    r.entries.push_back(e);
    r.my_rank_1 = 11;
    r.my_rank_2 = 12;
    r.my_rank_3 = 13;
    r.my_rank_4 = 14;
    r.my_rank_5 = 15;
    r.my_rank_6 = 16;
    r.my_rank_7 = 17;
    cases.push_back({"ladder reply, result second", std::move(rank),
                     "00 00 00 00 00 03 00 00 00 01 00"
                     " 09 00 00 00 00 00 00 00 02 00 42 6F 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
                     " 05 00 00 00 06 00 00 00 07 00 00 00"
                     " 0B 00 00 00 0C 00 00 00 0D 00 00 00 0E 00 00 00 0F 00 00 00 10 00 00 00 11 00 00 00"});

    // 5 offered cards, no picks and no skills: 16 + 20 = 36 bytes.
    auto arena = std::make_unique<PktSC_Arena_Info>();
    arena->body.result = 0;
    arena->body.win_count = 1;
    arena->body.lose_count = 2;
    arena->body.base = 3;
    for (int i = 1; i <= 5; ++i) arena->body.rand_cards.push_back(i);
    // This one byte lies between the counts of two empty lists, giving 00 00 03 00 00 at the end
    // of the body.
    arena->body.skill_group_type = 3;
    cases.push_back({"arena info, five offered cards", std::move(arena),
                     "00 00 00 00 01 00 02 00 03 05 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"
                     " 00 00 03 00 00"});

    auto skills = std::make_unique<PktCS_Arena_Select_Skills>();
    skills->body.session = kSess;
    skills->body.sel_skills.push_back(0x21);
    skills->body.sel_skills.push_back(0x31);
    cases.push_back({"skill picks of slots 2 and 3", std::move(skills), withSession("02 00 21 00 00 00 31 00 00 00")});

    auto award = std::make_unique<PktSC_Arena_Award>();
    award->body.result = 0;
    award->body.award_kind = 2;
    award->body.wincount = 7;
    cases.push_back({"arena award", std::move(award), "00 00 00 00 02 07 00 00 00"});

    // base_2 is sent before the star list and base_1 after it, so they hold different values, 5
    // and 6. The eight FF bytes between the list and base_1 are left at their defaults.
    auto champ = std::make_unique<PktSC_Tournament>();
    champ->body.result = 0;
    champ->body.base_2 = 5;
    XNetProto::TournamentStar star;
    star.value_1 = 1;
    star.value_2 = 2;
    star.value_3 = 3;
    star.value_4 = 4;
    star.value_5 = 5;
    star.value_6 = 6;
    star.value_7 = 7;
    champ->body.stars.push_back(star);
    champ->body.base_1 = 6;
    cases.push_back({"championship, one star level", std::move(champ),
                     "00 00 00 00 05 00 00 00 01 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
                     " 05 00 00 00 06 00 00 00 07 00 00 00 FF FF FF FF FF FF FF FF 06 00 00 00"});

    // The fixed part is 28 bytes, in widths 4, 1, 1, 2, 2, 2, 8, 4 and 4; the player and round
    // counts bring it to the 32 that StatedSizes expects of an empty reply.
    auto match = std::make_unique<PktSC_Sgmatch_Info>();
    auto& m = match->body;
    m.result = 0;
    m.match_type = 20;
    m.info_a = 1;
    m.info_b = 2;
    m.info_c = 3;
    m.info_d = 4;
    // Both halves are non-zero, so a value cut to 32 bits would fail: it reads 05 00 00 00 01 00
    // 00 00.
    m.info_e = 0x0000000100000005LL;
    m.info_f = 6;
    m.info_g = 7;
    XNetProto::SgmatchPlayer p;
    p.name.copy_from("C");
    p.value = 8;
    p.guid = 9;
    m.players.push_back(p);
    // The nesting goes from records to rounds to pairs. The repeated 01 00 in the bytes is the
    // round count, the round number and the pair count, followed by a 17-byte pair of two guids
    // and a one-byte outcome.
    XNetProto::SgmatchRound round;
    round.round = 1;
    XNetProto::SgmatchPair pr;
    pr.guid_1 = 9;
    pr.guid_2 = 10;
    pr.outcome = 2;
    round.pairs.push_back(pr);
    m.records.rounds.push_back(round);
    cases.push_back({"match info, one player and one round", std::move(match),
                     "00 00 00 00 14 01 02 00 03 00 04 00 05 00 00 00 01 00 00 00 06 00 00 00 07 00 00 00"
                     " 01 00 01 00 43 08 00 00 00 09 00 00 00 00 00 00 00"
                     " 01 00 01 00 01 00 09 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 02"});

    auto giveup = std::make_unique<PktCS_Sgmatch_Giveup>();
    giveup->body.session = kSess;
    giveup->body.match_type = 31;
    cases.push_back({"match give-up, type 31", std::move(giveup), withSession("1F")});

    // The match type is one byte, 1F, and the reference id is eight, so -2 again gives FE and
    // seven FF.
    auto giveupReply = std::make_unique<PktSC_Sgmatch_Giveup>();
    giveupReply->body.result = 0;
    giveupReply->body.match_type = 31;
    giveupReply->body.ref_id = -2;
    cases.push_back({"match give-up reply", std::move(giveupReply), "00 00 00 00 1F FE FF FF FF FF FF FF FF"});

    for (const Golden& g : cases) checkGolden(g);
}

// Guards against size rules that drift from the field tables: the sizes the
// descriptions give for empty and full bodies.
TEST(BattleMessagesGolden, StatedSizes) {
    // Plain numbers, taken when the table is built; the bodies must therefore be filled before it.
    struct Case {
        const char* what;
        int size;
        int want;
    };
    PktSC_Ladder_Rank_List emptyRank;
    PktSC_Sgmatch_Info emptyMatch;
    PktSC_Copy_Info fullStages;
    // The return value of push_back is not looked at here, but a refused stage would leave the
    // total below 672 * 17 = 11424.
    for (int i = 0; i < 672; ++i) fullStages.body.stages.push_back(XNetProto::CopyInfoItem());
    PktSC_Tournament sevenStars;
    for (int i = 0; i < 7; ++i) sevenStars.body.stars.push_back(XNetProto::TournamentStar());
    // A round is a record inside a message and has no get_size call here; it is measured through
    // its description. Sixteen pairs of 17 bytes make the 272, and the round number and pair count
    // the other 4.
    XNetProto::SgmatchRound fullRound;
    for (int i = 0; i < 16; ++i) fullRound.pairs.push_back(XNetProto::SgmatchPair());
    PktSC_Copy_Stop emptyAward;
    // With no items the body is just its two-byte count.
    PktSC_Combat_State_Changed noItems;
    const Case cases[] = {
        {"ladder reply without entries", emptyRank.get_size(), 11 + 28},
        {"match info without players or rounds", emptyMatch.get_size(), 32},
        {"dungeon state with 672 stages", fullStages.get_size(), 6 + 11424 + 4},
        {"championship with 7 star levels", sevenStars.get_size(), 22 + 196},
        {"a round with 16 pairings", net::bodySize(nettest::descOf<XNetProto::SgmatchRound>(), &fullRound), 4 + 272},
        {"stop reply without awarded items", emptyAward.get_size(), 8 + 24},
        {"state change without items", noItems.get_size(), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, c.want) << c.what;
}
