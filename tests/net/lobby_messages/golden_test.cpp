// Golden bodies for every body shape of the login, settings, task, shop, card,
// mail and friend messages. Every hex string below was worked out by hand from
// the field tables (widths, order, little-endian, u16 text lengths and list
// counts), not produced by the encoder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/catalogue.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "tests/net/support/bodies.h"

using nettest::hex;
using nettest::toHex;

namespace {

// The session every request below carries: user id 0x0102030405060708, key
// 0x0A0B0C0D.
#define S "08 07 06 05 04 03 02 01 0D 0C 0B 0A "
// The S text and this constant are two spellings of one value, so a change to either must be made
// in both. User id 0x0102030405060708 gives 08 07 06 05 04 03 02 01 and key 0x0A0B0C0D gives 0D 0C
// 0B 0A, 12 bytes in all. Because no byte repeats, a swapped or shifted byte shows at once.
const XNetProto::session_t kSession{0x0102030405060708LL, 0x0A0B0C0D};

// One row of the table: a builder and the bytes its packet must encode to. The hex text may be
// spaced freely to group fields, since only the converted bytes are compared.
struct Golden {
    const char* what;
    // A builder rather than a ready packet, so each call gives a fresh object that the caller
    // owns. The lambdas return a pointer to their concrete packet type, which converts to the base
    // pointer here.
    std::function<std::unique_ptr<PacketInterface>()> build;
    const char* body;
};

// Returns the concrete type so that a builder can reach body. Fields a builder leaves alone keep
// the packet's own defaults, and several cases below rely on those defaults in their expected
// bytes.
template <class P>
std::unique_ptr<P> make() {
    return std::make_unique<P>();
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A new case needs only a new row, because the test walks whatever is here.
const std::vector<Golden>& goldens() {
    static const std::vector<Golden> cases = {
        // --- login and account ---
        {"login with an empty account: 00 00 between login type and password",
         [] {
             // The empty account still takes two bytes for its zero length. Without them the
             // password's 02 00 would be read as the account's length. The sum is 4 + 2 + 4 + 11 =
             // 21 bytes.
             auto m = make<PktCS_Login>();
             m->body.login_type = 1;
             m->body.account.copy_from("");
             m->body.password.copy_from("pw");
             m->body.channel_id.copy_from("538639282");
             return m;
         },
         "01 00 00 00  00 00  02 00 70 77  09 00 35 33 38 36 33 39 32 38 32"},
        {"login reply: 18 bytes, two i8 then the session",
         [] {
             auto m = make<PktSC_Login>();
             m->body.result = 0;
             m->body.combat_type = 0;
             m->body.combat_state = 2;
             m->body.session = kSession;
             return m;
         },
         "00 00 00 00  00  02  " S},
        {"account login: i32 and five texts",
         [] {
             // Only four of the five texts are set. The unset one sits between account and
             // platform_session_key and appears as the 00 00 after 61.
             auto m = make<PktCS_Login_Account>();
             m->body.login_type = 2;
             m->body.account.copy_from("a");
             m->body.platform_session_key.copy_from("k1");
             m->body.device_id.copy_from("d");
             m->body.channel_id.copy_from("538639282");
             return m;
         },
         "02 00 00 00  01 00 61  00 00  02 00 6B 31  01 00 64  09 00 35 33 38 36 33 39 32 38 32"},
        {"debug reply: text then i8",
         [] {
             auto m = make<PktSC_Debug>();
             m->body.text.copy_from("ok");
             m->body.result = 0;
             return m;
         },
         "02 00 6F 6B  00"},
        {"create role: four texts between two i32",
         [] {
             // The order of these assignments has no effect on the bytes. The role name is written
             // after three unset texts, so three pairs of 00 00 come before 01 00 52.
             auto m = make<PktCS_Create_Role>();
             m->body.login_type = 0;
             m->body.role_name.copy_from("R");
             m->body.choice = 3;
             return m;
         },
         "00 00 00 00  00 00  00 00  00 00  01 00 52  03 00 00 00"},
        {"create role reply: texts first, result fourth, i64 last",
         [] {
             // The second text is left unset and gives the 00 00 before value. All eight bytes of
             // user_id differ, so a truncated or reordered 64-bit write cannot pass.
             auto m = make<PktSC_Create_Role>();
             m->body.text_1.copy_from("x");
             m->body.value = 7;
             m->body.result = 4;
             m->body.user_id = 0x1122334455667788LL;
             return m;
         },
         "01 00 78  00 00  07 00 00 00  04 00 00 00  88 77 66 55 44 33 22 11"},
        {"player data: i32, text, list of i32",
         [] {
             // The list count is in elements, not bytes: two values give 02 00 and then eight
             // bytes. The -2 shows that negative values go out as two's complement, FE FF FF FF.
             auto m = make<PktSC_Get_Player_Data>();
             m->body.result = 0;
             m->body.name.copy_from("N");
             m->body.attributes.push_back(5);
             m->body.attributes.push_back(-2);
             return m;
         },
         "00 00 00 00  01 00 4E  02 00 05 00 00 00 FE FF FF FF"},
        {"notices: i32 and i64 flags",
         [] {
             auto m = make<PktSC_New>();
             m->body.result = 0;
             m->body.notice_flags = 0x21;
             return m;
         },
         "00 00 00 00  21 00 00 00 00 00 00 00"},
        {"guide progress: session, i32, text",
         [] {
             // 1001 is 0x3E9, hence E9 03 00 00.
             auto m = make<PktCS_SetGuid>();
             m->body.session = kSession;
             m->body.guide_step = 1001;
             m->body.point_name.copy_from("p");
             return m;
         },
         S "E9 03 00 00  01 00 70"},

        // --- settings ---
        {"dialogue choice: session, u8, list of i32",
         [] {
             auto m = make<PktCS_Setting_Dialogue>();
             m->body.session = kSession;
             m->body.group = 3;
             m->body.dialogue_ids.push_back(10);
             m->body.dialogue_ids.push_back(20);
             return m;
         },
         S "03  02 00 0A 00 00 00 14 00 00 00"},
        {"dialogue list: two groups of 4 and 1 ids are 32 bytes",
         [] {
             // Each group carries its own count after its tag, so groups of different length can
             // follow one another. The sum is 4 + 2 for result and group count, 1 + 2 + 16 for the
             // first group and 1 + 2 + 4 for the second, which makes 32.
             auto m = make<PktSC_Setting_Request_Dialogue_List>();
             m->body.result = 0;
             XNetProto::DialogueGroup a;
             a.tag = 1;
             for (int id : {1, 2, 3, 4}) a.dialogue_ids.push_back(id);
             XNetProto::DialogueGroup b;
             b.tag = 2;
             b.dialogue_ids.push_back(9);
             m->body.groups.push_back(a);
             m->body.groups.push_back(b);
             return m;
         },
         "00 00 00 00  02 00"
         "  01 04 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
         "  02 01 00 09 00 00 00"},
        {"skill show reply: three i32 then u8",
         [] {
             auto m = make<PktSC_Setting_Skillshow>();
             m->body.result = 0;
             m->body.skill_show_id = 0x101;
             m->body.skill_id = 99;
             m->body.enabled = 1;
             return m;
         },
         "00 00 00 00  01 01 00 00  63 00 00 00  01"},
        {"skill show list: items of u16 and i32",
         [] {
             // An item takes 6 bytes on the wire, with no padding between the u16 and the i32,
             // whatever the layout of the struct in memory.
             auto m = make<PktSC_Setting_Request_Skillshow_List>();
             m->body.result = 0;
             XNetProto::SkillShowItem it;
             it.skill_id = 7;
             it.skill_show_id = -1;
             m->body.items.push_back(it);
             return m;
         },
         "00 00 00 00  01 00  07 00 FF FF FF FF"},
        {"backgrounds: items of two i32",
         [] {
             // 300 is 0x12C, hence 2C 01 00 00. A value above 255 makes a wrong byte order
             // visible, which 2 alone would show less clearly.
             auto m = make<PktSC_QUEST_BACKGROUND>();
             m->body.result = 0;
             XNetProto::BackgroundItem it;
             it.group = 2;
             it.background_id = 300;
             m->body.backgrounds.push_back(it);
             return m;
         },
         "00 00 00 00  01 00  02 00 00 00 2C 01 00 00"},

        // --- tasks, sign-in, activities ---
        {"sign-in: session and u8, 13 bytes",
         [] {
             auto m = make<PktCS_SignIn>();
             m->body.session = kSession;
             m->body.kind = 1;
             return m;
         },
         S "01"},
        {"a fresh sign-in reply: signed fields all FF, unsigned 0", [] { return make<PktSC_SignIn_Info>(); },
         "FF FF FF FF  00  FF FF FF FF  FF FF FF FF"},
        {"task complete: two i32 and the nested task list with an 18-byte task",
         [] {
             // The nested task_list adds no length or marker of its own; its two times follow
             // task_id directly and only its tasks have a count. A task is 4 + 1 + 1 + 4 + 4 + 4 =
             // 18 bytes, so the body is 8 + 8 + 2 + 18 = 36.
             auto m = make<PktSC_Task_Complete>();
             m->body.result = 0;
             m->body.task_id = 5;
             m->body.task_list.user_refresh_time = 1;
             m->body.task_list.sys_refresh_time = 2;
             XNetProto::TaskInfo t;
             t.id = 9;
             t.new_flag = 1;
             t.state = 2;
             t.get_time = 0x100;
             t.complete_times = 3;
             t.need_complete_times = 4;
             m->body.task_list.tasks.push_back(t);
             return m;
         },
         "00 00 00 00  05 00 00 00  01 00 00 00  02 00 00 00  01 00"
         "  09 00 00 00 01 02 00 01 00 00 03 00 00 00 04 00 00 00"},
        {"activities: list of i32 then list of texts",
         [] {
             // The list of texts has a count of texts, then a length for each one. The first text
             // has 11 characters, hence 0B 00, and the bars inside it are plain characters to the
             // encoder.
             auto m = make<PktSC_Celebrate_List>();
             m->body.group_ids.push_back(7);
             xstring a, b;
             a.copy_from("1|2|3|4|5|6");
             b.copy_from("x");
             m->body.data.push_back(a);
             m->body.data.push_back(b);
             return m;
         },
         "01 00 07 00 00 00  02 00  0B 00 31 7C 32 7C 33 7C 34 7C 35 7C 36  01 00 78"},

        // --- shop, props, payment, gift codes ---
        {"shop buy: session, u8, i32",
         [] {
             auto m = make<PktCS_Shop_Buy>();
             m->body.session = kSession;
             m->body.category = 2;
             m->body.goods_id = 1001;
             return m;
         },
         S "02  E9 03 00 00"},
        {"shop buy reply: result third",
         [] {
             auto m = make<PktSC_Shop_Buy>();
             m->body.category = 1;
             m->body.goods_id = 42;
             m->body.result = 0;
             return m;
         },
         "01  2A 00 00 00  00 00 00 00"},
        {"shop refresh reply: u8, result second, two values, goods",
         [] {
             // The result comes second here but third in the buy reply above, so its place must be
             // taken from each message and not assumed. The value 3 sets it apart from its
             // neighbours.
             auto m = make<PktSC_Shop_Refresh>();
             m->body.category = 0;
             m->body.result = 3;
             m->body.refresh_value_1 = -1;
             m->body.refresh_value_2 = 0;
             XNetProto::ShopItem g;
             g.goods_id = 5;
             g.goods_extra = 6;
             m->body.goods.push_back(g);
             return m;
         },
         "00  03 00 00 00  FF FF FF FF  00 00 00 00  01 00 05 00 00 00 06 00 00 00"},
        {"lottery push: two keys and two empty lists are 18 bytes",
         [] {
             // Key 0x00010002 is written low half first, 02 00 01 00. The two lists left unset
             // still write a zero count each, which gives 4 + 2 + 8 + 2 + 2 = 18.
             auto m = make<PktSC_Prop_Return>();
             m->body.prop_id = 10;
             m->body.lottery_items.push_back(0x00010002);
             m->body.lottery_items.push_back(0x00080005);
             return m;
         },
         "0A 00 00 00  02 00 02 00 01 00 05 00 08 00  00 00  00 00"},
        {"prop use: session, u8, two i32",
         [] {
             auto m = make<PktCS_Prop_Use>();
             m->body.session = kSession;
             m->body.cmd = 0;
             m->body.prop_id = 7;
             m->body.param = -1;
             return m;
         },
         S "00  07 00 00 00  FF FF FF FF"},
        {"prop buy reply: u8, then result last",
         [] {
             auto m = make<PktSC_Prop_Buy>();
             m->body.cmd = 1;
             m->body.prop_id = 7;
             m->body.param = 2;
             m->body.result = 0;
             return m;
         },
         "01  07 00 00 00  02 00 00 00  00 00 00 00"},
        {"charge order after login: session and an empty text, 14 bytes",
         [] {
             // The text is left unset on purpose of the case: it costs only its two length bytes,
             // so 12 + 2 = 14.
             auto m = make<PktCS_Req_Charge_Order>();
             m->body.session = kSession;
             return m;
         },
         S "00 00"},
        {"charge order reply: i32 and text",
         [] {
             auto m = make<PktSC_Rsp_Charge_Order>();
             m->body.result = 0;
             m->body.order_id.copy_from("A1");
             return m;
         },
         "00 00 00 00  02 00 41 31"},

        // --- cards, items, decks ---
        {"ladder deck 3 with skill-group type 1: 1 in the high half, 3 in the low",
         [] {
             // (1 << 16) | 3 is 0x00010003. Little-endian order puts the low half first, so the
             // deck's 03 00 comes before the type's 01 00 on the wire.
             auto m = make<PktCS_Save_Ladder_Card_Group_Index>();
             m->body.session = kSession;
             m->body.ladder_groups = (1 << 16) | 3;
             return m;
         },
         S "03 00 01 00"},
        {"skill card usage: session and two i16",
         [] {
             // Both values are 16 bits wide, so -2 is FE FF. A 32-bit write would add FF FF and
             // fail on length as well.
             auto m = make<PktCS_Buy_Skill_Card_Usage>();
             m->body.session = kSession;
             m->body.skill_id = -2;
             m->body.amount = 5;
             return m;
         },
         S "FE FF  05 00"},
        {"decompose: session, u8, i32 at offset 13",
         [] {
             // The session takes offsets 0 to 11 and mode takes 12, so card_id starts at 13,
             // unaligned. Its four different bytes show the order.
             auto m = make<PktCS_Decompose_Hero_Card>();
             m->body.session = kSession;
             m->body.mode = 1;
             m->body.card_id = 0x01020304;
             return m;
         },
         S "01  04 03 02 01"},
        {"save deck: 22 + name characters + 4 per item",
         [] {
             // The fixed 22 bytes are session 12, group_type 4, slot 1, with_cards 1 and two
             // 2-byte counts. One name character and two items add 1 + 8, which makes 31. The same
             // key is pushed twice because duplicates must be kept, not merged.
             auto m = make<PktCS_Save_Card_Group>();
             m->body.session = kSession;
             m->body.group_type = 0;
             m->body.slot = 3;
             m->body.with_cards = 1;
             m->body.name.copy_from("D");
             m->body.items.push_back(0x10001);
             m->body.items.push_back(0x10001);
             return m;
         },
         S "00 00 00 00  03  01  01 00 44  02 00 01 00 01 00 01 00 01 00"},
        {"save deck reply: i32, two u8, result last",
         [] {
             // The result is not set, so its default of -1 appears as FF FF FF FF at the end.
             auto m = make<PktSC_Save_Card_Group>();
             m->body.group_type = 1;
             m->body.slot = 9;
             m->body.with_cards = 0;
             return m;
         },
         "01 00 00 00  09  00  FF FF FF FF"},
        {"deck list: groups of i32, text and a list of keys",
         [] {
             // The group's name is left unset, so 00 00 stands between its slot and its item
             // count. The count 01 00 before the slot belongs to the outer list, the later one to
             // the group's own items.
             auto m = make<PktSC_Get_Card_Group>();
             m->body.result = 0;
             m->body.group_type = 1;
             XNetProto::CardGroup g;
             g.slot = 2;
             g.items.push_back(7);
             m->body.groups.push_back(g);
             return m;
         },
         "00 00 00 00  01 00 00 00  01 00  02 00 00 00  00 00  01 00 07 00 00 00"},
        {"item change: a record first, then the result",
         [] {
             auto m = make<PktSC_Item_Change>();
             m->body.item.item_key = 0x00030004;
             m->body.item.count = 2;
             m->body.item.info_values.push_back(100);
             m->body.result = 0;
             return m;
         },
         "04 00 03 00  02 00 00 00  01 00 64 00 00 00  00 00 00 00"},
        {"item pack: an item without info values is 10 bytes",
         [] {
             // With info_values.count at zero the item is its key, its count and an empty list: 4
             // + 4 + 2 = 10 bytes. The item's own count of 1 is a separate field from the count
             // that leads the list.
             auto m = make<PktSC_Get_Item_Pack>();
             m->body.result = 0;
             m->body.item_kind = 1;
             XNetProto::PackItem it;
             it.item_key = 0x10005;
             it.count = 1;
             it.info_values.count = 0;
             m->body.items.push_back(it);
             return m;
         },
         "00 00 00 00  01 00 00 00  01 00  05 00 01 00 01 00 00 00 00 00"},
        {"recommended decks: a list of pairs then a list of ids",
         [] {
             auto m = make<PktSC_Req_Cardgroup_Recommend_Info>();
             m->body.result = 0;
             XNetProto::RecommendGroupItem g;
             g.group_id = 5;
             g.smile_count = 9;
             m->body.groups.push_back(g);
             m->body.smiled_ids.push_back(5);
             return m;
         },
         "00 00 00 00  01 00 05 00 00 00 09 00 00 00  01 00 05 00 00 00"},
        {"copy recommended deck reply: two i32 then u16",
         [] {
             auto m = make<PktSC_Save_Cardgroup_Recommend>();
             m->body.result = 0;
             m->body.group_id = 8;
             m->body.saved_index = 0x0102;
             return m;
         },
         "00 00 00 00  08 00 00 00  02 01"},

        // --- mail ---
        {"mail list request for box 2 from 0, 50 mails: 17 bytes",
         [] {
             // 50 is 0x32. The two range fields are 16 bits each, giving 12 + 1 + 2 + 2 = 17.
             auto m = make<PktCS_Mail_List>();
             m->body.session = kSession;
             m->body.mail_type = 2;
             m->body.range_begin = 0;
             m->body.range_size = 50;
             return m;
         },
         S "02  00 00  32 00"},
        {"mail list reply without mails: 11 bytes",
         [] {
             // The last 00 00 is the count of the empty mail list, not part of the range. A
             // range_size of 50 with no mails is valid, because the range and the list's count are
             // independent.
             auto m = make<PktSC_Mail_List>();
             m->body.result = 0;
             m->body.mail_type = 1;
             m->body.range_begin = 0;
             m->body.range_size = 50;
             return m;
         },
         "00 00 00 00  01  00 00  32 00  00 00"},
        {"mail read reply: i64, text, six i32, attachment list",
         [] {
             // The six affix numbers are fixed fields and are written without a count; only
             // affix_items has one. Giving them the values 1 to 6 makes a swapped pair visible.
             // Each attachment is 8 bytes, key before count.
             auto m = make<PktSC_Mail_Read>();
             m->body.result = 0;
             m->body.mail_id = -1;
             m->body.content.copy_from("c");
             m->body.affix_1 = 1;
             m->body.affix_2 = 2;
             m->body.affix_3 = 3;
             m->body.affix_4 = 4;
             m->body.affix_5 = 5;
             m->body.affix_6 = 6;
             XNetProto::MailAffixItem a;
             a.item_key = 0x00020003;
             a.count = 4;
             m->body.affix_items.push_back(a);
             return m;
         },
         "00 00 00 00  FF FF FF FF FF FF FF FF  01 00 63"
         "  01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00"
         "  01 00 03 00 02 00 04 00 00 00"},
        {"new mail push: one mail, its id negative as signed 64-bit",
         [] {
             // The literal is too large for a signed 64-bit integer, so it is written as unsigned
             // and cast. The top bit lands in the last of the eight bytes, 80. The second text is
             // unset and gives 00 00 after 74.
             auto m = make<PktSC_Mail_New_Notify>();
             m->body.mail.mail_id = static_cast<std::int64_t>(0x8000000000000001ull);
             m->body.mail.ref_id = 2;
             m->body.mail.extra = 0;
             m->body.mail.text_1.copy_from("t");
             m->body.mail.mail_type = 5;
             m->body.mail.number_1 = 0;
             m->body.mail.number_2 = 0;
             m->body.mail.unread = 1;
             return m;
         },
         "01 00 00 00 00 00 00 80  02 00 00 00 00 00 00 00  00 00 00 00  01 00 74  00 00"
         "  05 00 00 00  00 00 00 00  00 00 00 00  01"},
        {"mail read request: session and i64",
         [] {
             auto m = make<PktCS_Mail_Read>();
             m->body.session = kSession;
             m->body.mail_id = -2;
             return m;
         },
         S "FE FF FF FF FF FF FF FF"},

        // --- friends ---
        {"answer 2 to the invitation of player 7: 21 bytes",
         [] {
             auto m = make<PktCS_Friend_Response_Invite>();
             m->body.session = kSession;
             m->body.answer = 2;
             m->body.guid = 7;
             return m;
         },
         S "02  07 00 00 00 00 00 00 00"},
        {"invitation answer reply: i32, i64, u8",
         [] {
             // The reply writes guid before answer, the reverse of the request above, so the two
             // bodies cannot share one layout.
             auto m = make<PktSC_Friend_Response_Invite>();
             m->body.result = 0;
             m->body.guid = 7;
             m->body.answer = 3;
             return m;
         },
         "00 00 00 00  07 00 00 00 00 00 00 00  03"},
        {"invite by a UTF-8 name",
         [] {
             // The text length counts bytes, not characters: this single character takes three
             // bytes, hence 03 00.
             auto m = make<PktCS_Friend_Invite>();
             m->body.session = kSession;
             m->body.name.copy_from("\xE4\xB8\xAD");
             return m;
         },
         S "03 00 E4 B8 AD"},
        {"invitation from a player with an empty name: 20 + 2 bytes",
         [] {
             auto m = make<PktSC_Friend_New_Invite_Notify>();
             m->body.result = 0;
             m->body.item.guid = 9;
             m->body.item.info_1 = 1;
             m->body.item.info_2 = 2;
             return m;
         },
         "00 00 00 00  09 00 00 00 00 00 00 00  00 00  01 00 00 00  02 00 00 00"},
        {"new friend push: i64, text, four i32, u8 and i8",
         [] {
             // An unsigned 0xFF and a signed -1 both encode to FF, so the bytes alone cannot tell
             // the two flag types apart. The sum is 8 + 3 + 16 + 2 = 29 bytes.
             auto m = make<PktSC_Friend_New_Friend_Notify>();
             m->body.item.guid = 1;
             m->body.item.name.copy_from("b");
             m->body.item.info_1 = 1;
             m->body.item.info_2 = 2;
             m->body.item.info_3 = 3;
             m->body.item.info_4 = 4;
             m->body.item.flag_1 = 0xFF;
             m->body.item.flag_2 = -1;
             return m;
         },
         "01 00 00 00 00 00 00 00  01 00 62  01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00  FF  FF"},
        {"invitation list: three u16 then items",
         [] {
             auto m = make<PktSC_Friend_List_Invite>();
             m->body.result = 0;
             m->body.param_1 = 1;
             m->body.param_2 = 2;
             m->body.param_3 = 3;
             XNetProto::FriendInviteItem it;
             it.guid = 5;
             it.name.copy_from("n");
             it.info_1 = -1;
             it.info_2 = 0;
             m->body.invites.push_back(it);
             return m;
         },
         "00 00 00 00  01 00 02 00 03 00  01 00  05 00 00 00 00 00 00 00  01 00 6E  FF FF FF FF  00 00 00 00"},
        {"friend list: u16 total then signed 32-bit range",
         [] {
             // The total of 3 does not drive the list: no friends are pushed, so the body ends in
             // a zero count of its own. 20 is 0x14, written in four bytes, unlike the 16-bit range
             // of the mail list.
             auto m = make<PktSC_Friend_List_Friend>();
             m->body.result = 0;
             m->body.total = 3;
             m->body.range_begin = 0;
             m->body.range_size = 20;
             return m;
         },
         "00 00 00 00  03 00  00 00 00 00  14 00 00 00  00 00"},
        {"challenge notice: three i32, then id and name twice",
         [] {
             // The second player's name is left unset, so the body ends with its zero length.
             // Dropping those two bytes would leave a decoder short.
             auto m = make<PktSC_Notify_Friend_Challenge_Info>();
             m->body.result = 0;
             m->body.number_1 = 1;
             m->body.number_2 = 2;
             m->body.player_1_id = 3;
             m->body.player_1_name.copy_from("a");
             m->body.player_2_id = 4;
             return m;
         },
         "00 00 00 00  01 00 00 00  02 00 00 00  03 00 00 00 00 00 00 00  01 00 61"
         "  04 00 00 00 00 00 00 00  00 00"},
        {"challenge answer: session, i32, i8",
         [] {
             auto m = make<PktCS_Response_Friend_Challenge>();
             m->body.session = kSession;
             m->body.serino = 6;
             m->body.answer = -1;
             return m;
         },
         S "06 00 00 00  FF"},
        {"refused challenge reply still carries serino and friendid",
         [] {
             // A nonzero result does not shorten the body: it stays 4 + 4 + 8 = 16 bytes, so a
             // decoder must not stop after the result.
             auto m = make<PktSC_Req_Friend_Challenge>();
             m->body.result = 5;
             m->body.serino = 6;
             m->body.friendid = 7;
             return m;
         },
         "05 00 00 00  06 00 00 00  07 00 00 00 00 00 00 00"},
        {"challenge queue: session and two u8",
         [] {
             auto m = make<PktCS_Friend_Challenge_Enqueue>();
             m->body.session = kSession;
             m->body.choice_1 = 1;
             m->body.choice_2 = 2;
             return m;
         },
         S "01 02"},
    };
    return cases;
}

#undef S

// Writes the body alone, without the frame header, so the output can be compared directly with a
// row's bytes.
std::string encode(const PacketInterface& m) {
    std::string out;
    net::StringSink sink(out);
    m.encode_body(sink);
    return out;
}

}  // namespace

// Guards against a field out of order, a wrong width or signedness, a missing
// or extra field, and a size rule that disagrees with the bytes: each body
// encodes to its hand-made bytes, get_size equals their length, and the bytes
// decode from the receive ring into equal fields, consuming all of them.
TEST(LobbyMessagesGolden, BodiesMatchTheHandWorkedBytes) {
    for (const Golden& g : goldens()) {
        // Adds the row's name to any failure in this pass; without it a failed check would not say
        // which message it concerns.
        SCOPED_TRACE(g.what);
        const auto m = g.build();
        // The converted string holds raw bytes, zeros included, so its size is the body length
        // used by the checks below.
        const std::string want = hex(g.body);
        // Both sides go back to hex so that a mismatch prints readable text. The checks that
        // compare sizes and bytes do not stop the test, so one run can report several wrong rows.
        EXPECT_EQ(toHex(encode(*m)), toHex(want));
        // The size is checked against the expected bytes, not against the encoder's output, so a
        // size rule and an encoder that share a mistake still fail.
        EXPECT_EQ(m->get_size(), static_cast<int>(want.size()));

        // The packet to decode into is created from the id alone, as a receiver would have to do
        // it, so the id must lead back to the same message type.
        auto back = net::newPacket(m->get_id());
        // The checks below use this pointer, so a null one has to stop here. An ASSERT leaves the
        // whole test function, and later rows are then not run.
        ASSERT_TRUE(back);
        zun_recv_buffer ring;
        // The ring is filled from the hand-made bytes and not from the encoder's output. A decoder
        // and encoder that are wrong in the same way would otherwise agree with each other. It is
        // a new ring for each row, so nothing carries over.
        ASSERT_EQ(ring.append(want.data(), static_cast<std::uint32_t>(want.size())), static_cast<int>(want.size()));
        EXPECT_EQ(back->rcv(ring), static_cast<int>(want.size()));
        // Leftover bytes would be taken as the start of the next frame in a real stream, so a
        // decode must drain its body exactly.
        EXPECT_EQ(ring.length(), 0u);
        // The fields are compared by walking one descriptor over both bodies, which is valid only
        // because both packets have the same type. Fields a builder left unset are compared too,
        // so the defaults must survive the round trip.
        EXPECT_TRUE(net::equalBodies(back->body_desc(), back->body_ptr(), m->body_ptr()));
    }
}

// Guards against a wrong frame around a body of these groups: the login reply
// travels as the 11-byte header (total 29, id 7) and its 18 body bytes.
TEST(LobbyMessagesGolden, LoginReplyFrame) {
    PktSC_Login m;
    m.body.result = 0;
    m.body.combat_type = 0;
    m.body.combat_state = 0;
    // The id is 64 bits and the key 32, so 42 and 7 become 2A with seven zero bytes and 07 with
    // three.
    m.body.session = {42, 7};
    std::string frame;
    // A failed encode stops the test here, since comparing the frame would then only add noise.
    ASSERT_TRUE(net::encodeFrame(m, frame));
    // The total counts the header as well: 11 + 18 = 29, the 1D at offset 5. The id 07 follows at
    // offset 9, and the body starts at offset 11, where the second string begins.
    EXPECT_EQ(toHex(frame), toHex(hex("00 06 00 01 00 1D 00 00 00 07 00"
                                      "  00 00 00 00  00  00  2A 00 00 00 00 00 00 00 07 00 00 00")));
}
