// The catalogue, the pair table and the registry against the published
// protocol: ids, class names, directions, the request/reply rows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "engine/testing/captures.h"
#include "net/catalogue.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/registry.h"

namespace {

// The id list as published: "0 PktCS_Debug, 1 PktSC_Debug, 2 ..., 3 none, ...".
const char* const kPublishedIds =
    "0 PktCS_Debug, 1 PktSC_Debug, 2 PktSC_Error, 3 none, 4 PktCS_Login_Account, 5 "
    "PktSC_Login_Account, 6 PktCS_Login, 7 PktSC_Login, 8 PktCS_Logout, 9 PktSC_Logout, 10 "
    "PktCS_Reg_User, 11 PktSC_Reg_User, 12 PktCS_Create_Role, 13 PktSC_Create_Role, 14 "
    "PktCS_Get_Player_Data, 15 PktSC_Get_Player_Data, 16 PktSC_Update_Player_Data, 17 "
    "PktCS_Get_Item_Pack, 18 PktSC_Get_Item_Pack, 19 PktCS_Get_Card_Group, 20 "
    "PktSC_Get_Card_Group, 21 PktCS_Save_Card_Group, 22 PktSC_Save_Card_Group, 23 "
    "PktCS_Save_Ladder_Card_Group_Index, 24 PktSC_Save_Ladder_Card_Group_Index, 25 "
    "PktCS_Buy_Skill_Card_Usage, 26 PktSC_Buy_Skill_Card_Usage, 27 PktCS_Item_Change, 28 "
    "PktSC_Item_Change, 29 PktCS_Decompose_Hero_Card, 30 PktSC_Decompose_Hero_Card, 31 "
    "PktCS_Compose_Hero_Card, 32 PktSC_Compose_Hero_Card, 33 PktCS_Copy_Info, 34 "
    "PktSC_Copy_Info, 35 PktCS_Copy_Start, 36 PktSC_Copy_Start, 37 PktCS_Copy_Stop, 38 "
    "PktSC_Copy_Stop, 39 PktCS_Copy_Giveup, 40 PktSC_Copy_Giveup, 41 PktCS_Copy_Reset, 42 "
    "PktSC_Copy_Reset, 43 PktCS_Copy_Wipeout, 44 PktSC_Copy_Wipeout, 45 PktCS_Copy_Tower_Info, "
    "46 PktSC_Copy_Tower_Info, 47 PktCS_Copy_Save_Card_Group, 48 PktSC_Copy_Save_Card_Group, 49 "
    "PktCS_Ladder_Rank_List, 50 PktSC_Ladder_Rank_List, 51 PktCS_SignIn, 52 PktSC_SignIn, 53 "
    "PktCS_SignIn_Info, 54 PktSC_SignIn_Info, 55 PktCS_Mail_List, 56 PktSC_Mail_List, 57 "
    "PktCS_Mail_Write, 58 PktSC_Mail_Write, 59 PktSC_Mail_New_Notify, 60 PktCS_Mail_Read, 61 "
    "PktSC_Mail_Read, 62 PktCS_Mail_Delete, 63 PktSC_Mail_Delete, 64 PktSC_Mail_Delete_Notify, "
    "65 PktCS_Buy_Ticket, 66 PktSC_Buy_Ticket, 67 PktCS_Arena_Info, 68 PktSC_Arena_Info, 69 "
    "PktCS_Arena_Select_Cards, 70 PktSC_Arena_Select_Cards, 71 PktCS_Arena_Select_Skills, 72 "
    "PktSC_Arena_Select_Skills, 73 PktCS_Arena_Giveup, 74 PktSC_Arena_Giveup, 75 "
    "PktSC_Arena_Award, 76 PktCS_Friend_Invite, 77 PktSC_Friend_Invite, 78 "
    "PktCS_Friend_Response_Invite, 79 PktSC_Friend_Response_Invite, 80 "
    "PktCS_Friend_List_Invite, 81 PktSC_Friend_List_Invite, 82 PktCS_Friend_List_Friend, 83 "
    "PktSC_Friend_List_Friend, 84 PktCS_Friend_Delete, 85 PktSC_Friend_Delete, 86 "
    "PktSC_Friend_New_Invite_Notify, 87 PktSC_Friend_New_Friend_Notify, 88 "
    "PktSC_Friend_Remove_Notify, 89 PktCS_Combat_Enqueue, 90 PktSC_Combat_Enqueue, 91 "
    "PktCS_Combat_Dequeue, 92 PktSC_Combat_Dequeue, 93 PktCS_Combat_Skill_End, 94 "
    "PktSC_Combat_Skill_End, 95 PktCS_Combat_Deploy_Card, 96 PktSC_Combat_Deploy_Card, 97 "
    "PktCS_Combat_Redeploy_Card, 98 PktSC_Combat_Redeploy_Card, 99 "
    "PktCS_Combat_Cancel_Deploy_Card, 100 PktSC_Combat_Cancel_Deploy_Card, 101 "
    "PktCS_Combat_Blink_Card, 102 PktSC_Combat_Blink_Card, 103 PktCS_Combat_Select_Skill, 104 "
    "PktSC_Combat_Select_Skill, 105 PktCS_Combat_Cancel_Skill, 106 PktSC_Combat_Cancel_Skill, "
    "107 PktCS_Combat_Add_Skill_Target, 108 PktSC_Combat_Add_Skill_Target, 109 "
    "PktCS_Combat_Clear_Skill_Target, 110 PktSC_Combat_Clear_Skill_Target, 111 "
    "PktCS_Combat_Operation_Done, 112 PktSC_Combat_Operation_Done, 113 PktCS_Combat_Surrender, "
    "114 PktSC_Combat_Surrender, 115 PktCS_Combat_All_Info, 116 PktSC_Combat_All_Info, 117 "
    "PktCS_Combat_Sync_Status, 118 PktSC_Combat_Sync_Status, 119 PktSC_Combat_Makepair, 120 "
    "PktSC_Combat_Begin, 121 PktSC_Combat_State_Changed, 122 PktSC_Combat_End, 123 "
    "PktCS_Shop_Buy, 124 PktSC_Shop_Buy, 125 PktCS_Shop_List, 126 PktSC_Shop_List, 127 "
    "PktCS_Shop_Refresh, 128 PktSC_Shop_Refresh, 129 PktCS_Sync_Time, 130 PktSC_Sync_Time, 131 "
    "none, 132 none, 133 PktCS_Use_Gold_Hand, 134 PktSC_Use_Gold_Hand, 135 PktCS_Setting_Base, "
    "136 PktSC_Setting_Base, 137 PktCS_Setting_Cardback, 138 PktSC_Setting_Cardback, 139 "
    "PktCS_Setting_Background, 140 PktSC_Setting_Background, 141 PktCS_Setting_Dialogue, 142 "
    "PktSC_Setting_Dialogue, 143 PktCS_Setting_Request_Dialogue_List, 144 "
    "PktSC_Setting_Request_Dialogue_List, 145 PktCS_Setting_Rolename, 146 "
    "PktSC_Setting_Rolename, 147 PktCS_Setting_Portrait, 148 PktSC_Setting_Portrait, 149 "
    "PktCS_Setting_Skillshow, 150 PktSC_Setting_Skillshow, 151 "
    "PktCS_Setting_Request_Skillshow_List, 152 PktSC_Setting_Request_Skillshow_List, 153 "
    "PktCS_Prop_Use, 154 PktSC_Prop_Use, 155 PktCS_Prop_Buy, 156 PktSC_Prop_Buy, 157 "
    "PktSC_Prop_Return, 158 PktCS_Task_List, 159 PktSC_Task_List, 160 PktCS_Task_Update, 161 "
    "PktSC_Task_Update, 162 PktCS_Task_Complete, 163 PktSC_Task_Complete, 164 PktCS_New, 165 "
    "PktSC_New, 166 PktCS_SetGuid, 167 PktSC_SetGuid, 168 PktCS_DelCardGroup, 169 "
    "PktSC_DelCardGroup, 170 PktCS_Tournament, 171 PktSC_Tournament, 172 "
    "PktCS_Tournament_Surrender, 173 PktSC_Tournament_Surrender, 174 PktCS_Celebrate_List, 175 "
    "PktSC_Celebrate_List, 176 PktCS_Celebrate_Complete, 177 PktSC_Celebrate_Complete, 178 "
    "PktCS_Req_Charge_Order, 179 PktSC_Rsp_Charge_Order, 180 PktCS_Sgmatch_Info, 181 "
    "PktSC_Sgmatch_Info, 182 PktSC_Sgmatch_Reward, 183 PktCS_Sgmatch_Giveup, 184 "
    "PktSC_Sgmatch_Giveup, 185 PktCS_Exchange_Giftbag, 186 PktSC_Exchange_Giftbag, 187 "
    "PktCS_Req_Friend_Challenge, 188 PktSC_Req_Friend_Challenge, 189 "
    "PktCS_Cancel_Friend_Challenge, 190 PktSC_Cancel_Friend_Challenge, 191 "
    "PktCS_Req_Friend_Challenge_Info, 192 PktSC_Notify_Friend_Challenge_Info, 193 "
    "PktCS_Response_Friend_Challenge, 194 PktSC_Response_Friend_Challenge, 195 "
    "PktCS_Friend_Challenge_Enqueue, 196 PktSC_Friend_Challenge_Enqueue, 197 "
    "PktCS_Friend_Challenge_Dequeue, 198 PktSC_Friend_Challenge_Dequeue, 199 "
    "PktCS_QUEST_BACKGROUND, 200 PktSC_QUEST_BACKGROUND, 201 "
    "PktCS_Req_Cardgroup_Recommend_Info, 202 PktSC_Req_Cardgroup_Recommend_Info, 203 "
    "PktCS_Smile_Cardgroup_Recommend, 204 PktSC_Smile_Cardgroup_Recommend, 205 "
    "PktCS_Save_Cardgroup_Recommend, 206 PktSC_Save_Cardgroup_Recommend. ";

// The 105 published request -> reply rows, repeats included.
const int kPublishedPairs[][2] = {
    {4, 5},     {6, 7},     {8, 9},     {33, 34},   {14, 15},   {0, 1},     {17, 18},   {10, 11},   {12, 13},
    {14, 15},   {31, 32},   {29, 30},   {19, 20},   {21, 22},   {25, 26},   {27, 28},   {76, 77},   {78, 79},
    {80, 81},   {82, 83},   {84, 85},   {187, 188}, {189, 190}, {191, 192}, {193, 194}, {195, 196}, {197, 198},
    {55, 56},   {57, 58},   {60, 61},   {62, 63},   {65, 66},   {67, 68},   {69, 70},   {71, 72},   {73, 74},
    {123, 124}, {125, 126}, {127, 128}, {135, 136}, {137, 138}, {139, 140}, {141, 142}, {143, 144}, {145, 146},
    {147, 148}, {149, 150}, {151, 152}, {129, 130}, {19, 20},   {33, 34},   {53, 54},   {164, 165}, {17, 18},
    {21, 22},   {0, 1},     {49, 50},   {89, 90},   {91, 92},   {93, 94},   {95, 96},   {101, 102}, {97, 98},
    {99, 100},  {103, 104}, {105, 106}, {107, 108}, {109, 110}, {111, 112}, {113, 114}, {115, 116}, {153, 154},
    {155, 156}, {133, 134}, {51, 52},   {53, 54},   {170, 171}, {172, 173}, {47, 48},   {35, 36},   {37, 38},
    {39, 40},   {35, 36},   {37, 38},   {39, 40},   {41, 42},   {43, 44},   {168, 169}, {166, 167}, {158, 159},
    {162, 163}, {115, 116}, {45, 46},   {23, 24},   {174, 175}, {176, 177}, {178, 179}, {180, 181}, {183, 184},
    {160, 161}, {185, 186}, {199, 200}, {201, 202}, {203, 204}, {205, 206}};

}  // namespace

// Guards against a message at the wrong id, under a wrong name or direction,
// or a missing or extra message.
TEST(Catalogue, IdsNamesAndDirectionsMatchThePublishedList) {
    // Keyed by id, so an id listed twice would overwrite its first name and leave fewer than 207
    // entries for the size check below.
    std::map<int, std::string> published;
    std::istringstream items(kPublishedIds);
    std::string idText, name;
    // Extraction splits on whitespace, so each pass takes one id and one name. The adjacent
    // literals of the list join with nothing between them, so each piece must keep its trailing
    // space, even where the break falls between an id and its name.
    while (items >> idText >> name) {
        // The name token still carries its separator: "PktCS_Debug," loses the comma here, and the
        // last name of the list loses its full stop on the next line.
        if (!name.empty() && name.back() == ',') name.pop_back();
        if (!name.empty() && name.back() == '.') name.pop_back();
        published[std::stoi(idText)] = name;
    }
    // Ids 0 to 206 make 207 entries, the "none" ids included. The check is fatal because a misread
    // list would make the rest of the test meaningless.
    ASSERT_EQ(published.size(), 207u);
    int client = 0, server = 0;
    for (const auto& [id, name] : published) {
        SCOPED_TRACE(id);
        const net::CatalogueEntry* e = net::catalogueEntry(id);
        // An unused id must have no catalogue entry at all. The continue keeps it out of both
        // counters and away from the null check that follows.
        if (name == "none") {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        // Fatal, because the next checks read through e.
        ASSERT_NE(e, nullptr);
        // One side is a std::string, so this compares the characters and not two pointers.
        EXPECT_EQ(e->name, name);
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test. "PktSC_Debug" gives npos and counts as a server message.
        const bool cs = name.rfind("PktCS_", 0) == 0;
        EXPECT_EQ(e->direction, cs ? net::Direction::CLIENT_TO_SERVER : net::Direction::SERVER_TO_CLIENT);
        (cs ? client : server)++;
    }
    // 95 and 109 make 204, which is the 207 ids less the three unused ones: 3, 131 and 132.
    EXPECT_EQ(client, 95);
    EXPECT_EQ(server, 109);
    // 206 is the last id, so 207 and -1 probe the first value outside each end of the range.
    EXPECT_EQ(net::catalogueEntry(207), nullptr);
    EXPECT_EQ(net::catalogueEntry(-1), nullptr);
}

// Guards against a request that waits for the wrong reply, is resent or
// awaited when it must not be, or is missing from the table.
TEST(Catalogue, PairTableMatchesThePublishedRows) {
    // emplace leaves an existing key alone. Eleven of the 105 rows repeat an earlier request, 14
    // and 19 among them, which leaves 94 distinct ids. The repeats name the same reply, so their
    // order does not change the expected map.
    std::map<int, int> want;
    for (const auto& row : kPublishedPairs) want.emplace(row[0], row[1]);  // first row of an id wins
    ASSERT_EQ(want.size(), 94u);
    // GetMsgPairData reports the number of rows through its argument. The fatal check on count
    // must come before the loop, which uses one index for both tables and would run past the
    // published one if count were larger.
    int count = 0;
    const MsgPairData* rows = GetMsgPairData(count);
    // Row for row as published, repeats included.
    ASSERT_EQ(count, 105);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].request_id, kPublishedPairs[i][0]) << i;
        EXPECT_EQ(rows[i].reply_id, kPublishedPairs[i][1]) << i;
    }
    // Filled by the same first-row rule as the expected map, so the flags tested below are those
    // of the first row of each request id.
    std::map<int, MsgPairData> got;
    for (int i = 0; i < count; ++i) got.emplace(rows[i].request_id, rows[i]);
    // Equal sizes, together with the lookup of each expected id below, prove that both tables hold
    // the same request ids. An extra id could not go unnoticed.
    ASSERT_EQ(got.size(), 94u);
    for (const auto& [req, reply] : want) {
        SCOPED_TRACE(req);
        // Must come before got[req], because operator[] would insert a default row for a missing
        // id and the checks would then test that row.
        ASSERT_TRUE(got.count(req));
        EXPECT_EQ(got[req].reply_id, reply);
        // Request 4 is resent and waited for; request 0 is not resent but still waited for;
        // request 129 is neither resent nor waited for.
        EXPECT_EQ(got[req].resend, req != 0 && req != 129);
        EXPECT_EQ(got[req].no_wait, req == 129);
    }
    // 95 client messages against 94 request ids leave exactly this one over. count looks the id up
    // without inserting it.
    EXPECT_FALSE(got.count(117));  // the one request without a row
    EXPECT_FALSE(got.count(5));    // replies are not keys
    // The skill-show setting is answered by 150.
    EXPECT_EQ(got[149].reply_id, 150);
    // Both sides are C strings, so STREQ is needed to compare the text instead of the addresses.
    EXPECT_STREQ(net::catalogueEntry(150)->name, "PktSC_Setting_Skillshow");
}

// Guards against a body whose fields do not add up to the stated fixed length.
// Bodies whose fields are not declared yet are skipped.
TEST(Catalogue, DeclaredBodiesHaveTheStatedLength) {
    // i is a position in the table, not a message id: unused ids have no entry, so the two drift
    // apart. The id is therefore taken from the entry.
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        const net::RecordDesc& d = e.body();
        if (d.count == 0) continue;
        SCOPED_TRACE(e.name);
        // A negative stated_size marks a body whose length varies with its content. There is no
        // number to compare then, only the fact that the fields must not add up to a fixed size.
        if (e.stated_size >= 0) {
            EXPECT_TRUE(net::isFixedSize(d));
            // A new packet needs no sample values here, since the size of a fixed body does not
            // depend on what its fields hold.
            auto m = net::newPacket(e.id);
            EXPECT_EQ(m->get_size(), e.stated_size);
        } else {
            EXPECT_FALSE(net::isFixedSize(d));
        }
    }
}

// Guards against factories for client messages, missing factories, a
// registry that hands out a new object per frame, and the wrong log lines.
TEST(Registry, OneReusableFactoryPerServerMessage) {
    // Fills the shared registry, so it has to run before the lookups below.
    GameSerPktFactoryManager::RegisterPkt();
    PktFactoryMgr& reg = GameSerPktFactoryManager::Instance();
    for (int id = 0; id < 207; ++id) {
        const net::CatalogueEntry* e = net::catalogueEntry(id);
        // For an unused id e is null and server becomes false, so the equality below also demands
        // that ids 3, 131 and 132 have no factory.
        const bool server = e && e->direction == net::Direction::SERVER_TO_CLIENT;
        EXPECT_EQ(reg.HasFactory(id), server) << id;
        if (server) {
            // Asked only for server messages, because an id without a factory yields -1 and a log
            // line.
            EXPECT_GE(reg.GetPktMaxSize(id), 65536) << id;
        }
    }
    PacketInterface* a = reg.BuildPacket(56);
    ASSERT_NE(a, nullptr);
    // The cast relies on id 56 being PktSC_Mail_List. The value 3 differs from the default -1, so
    // a leftover would show after the second build.
    static_cast<PktSC_Mail_List*>(a)->body.result = 3;
    PacketInterface* b = reg.BuildPacket(56);
    // Both calls return the same object, so a caller must finish with a packet, or copy it, before
    // building the same id again.
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<PktSC_Mail_List*>(b)->body.result, -1);  // cleared again
    EXPECT_EQ(b->get_flags(), 0);

    // Created before the failing calls so that it captures the lines they write.
    eng::testing::LogCapture log;
    // 300 lies outside the id range, while 3 lies inside it but has no factory. Both return null,
    // and only the log text tells the two cases apart.
    EXPECT_EQ(reg.BuildPacket(300), nullptr);
    EXPECT_EQ(reg.BuildPacket(3), nullptr);
    EXPECT_EQ(reg.GetPktMaxSize(131), -1);
    EXPECT_FALSE(reg.Chk(207));
    EXPECT_TRUE(reg.Chk(3));  // a range test, not a factory test
    // The texts are matched with their ids, so rewording these messages in the registry means
    // changing them here too.
    EXPECT_TRUE(log.contains("PktFactoryMgr::BuildPacket id Error! id=300"));
    EXPECT_TRUE(log.contains("PktFactoryMgr::BuildPacket m_pFactories[id] is Null! id=3"));
    EXPECT_TRUE(log.contains("PktFactoryMgr::GetPktMaxSize m_pFactories[id] is Null! id=131"));
}

// Guards against the messages whose body ends in one list of 4-byte items
// growing by anything but 4 bytes an item (the published 4n+k lengths), on
// the size and on the wire alike.
TEST(Catalogue, ListBodiesGrowByFourBytesAnItem) {
    // k is the body size with an empty list, the 2-byte item count included. For id 16 that is
    // result 4, mask 8 and count 2, which gives 14.
    const struct {
        int id;
        int k;
    } cases[] = {{16, 14}, {46, 7}, {69, 15}, {70, 7}, {71, 14}, {141, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Taken from newPacket and not from the registry, because 69, 71 and 141 are client
        // messages and have no factory there.
        auto m = net::newPacket(c.id);
        ASSERT_NE(m, nullptr);
        const net::RecordDesc& d = m->body_desc();
        const net::FieldRow& last = d.rows[d.count - 1];
        // Fatal, because the write below treats last.offset as the place of a list count. In a
        // field of another type it would overwrite a value instead.
        ASSERT_EQ(last.type, net::FieldType::LIST);
        for (int n : {0, 1, 3}) {
            // A count above the capacity would claim items the list has no room for, so lists that
            // hold fewer than 3 skip that step.
            if (n > last.capacity) continue;
            const std::uint16_t count = static_cast<std::uint16_t>(n);
            // Only the 16-bit count at the start of the list is set. The items stay as the new
            // packet has them, which is enough because the size depends on their number and not on
            // their values.
            std::memcpy(static_cast<char*>(m->body_ptr()) + last.offset, &count, 2);
            // For id 16 with three items: 4 x 3 + 14 = 26 bytes.
            EXPECT_EQ(m->get_size(), 4 * n + c.k);
            // A new string on each pass, so its length measures this frame alone.
            std::string frame;
            ASSERT_TRUE(net::encodeFrame(*m, frame));
            // The 11 header bytes come on top of the body, so the frame of id 16 with three items
            // has 11 + 12 + 14 = 37 bytes.
            EXPECT_EQ(frame.size(), 11u + 4 * n + c.k);
        }
    }
}
