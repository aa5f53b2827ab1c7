// Friends and mail: the lists the replies build page by page, the notices
// between pages, the read that fills a held mail, and the model's lookups.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Social = PlayerTest;

// The four info numbers differ so that a swapped or dropped field shows up in the stored record.
// flag_1 is unsigned and flag_2 signed, so passing 255 for both gives 255 and -1.
XNetProto::FriendItem friendItem(long long guid, const char* name, int flag1 = 0, int flag2 = 0) {
    XNetProto::FriendItem f;
    f.guid = guid;
    f.name.copy_from(name);
    f.info_1 = 11;
    f.info_2 = 12;
    f.info_3 = 13;
    f.info_4 = 14;
    f.flag_1 = static_cast<std::uint8_t>(flag1);
    f.flag_2 = static_cast<std::int8_t>(flag2);
    return f;
}

// The text argument is present even when empty, so an expected event has three arguments in each
// case.
Event friendResult(int result, int cmd, std::string text = "") {
    return {GED_FRIEND_OP_RESULT, {std::to_string(result), std::to_string(cmd), text}};
}

TEST_F(Social, FriendPagesReplaceOrAppendWhateverTheResult) {
    // Each row starts from the list the row before it left. A range that begins at 0 replaces the
    // list and one that begins at 20 appends, and the result plays no part: the page with result 7
    // still adds friend 4. The total comes from the reply, not from the list, so two friends with
    // a total of 30 is a normal state between pages.
    const struct {
        const char* what;
        int result;
        int begin;
        int total;
        std::vector<long long> ids;
        std::vector<long long> want;
    } cases[] = {
        {"first page", 0, 0, 30, {1, 2}, {1, 2}},
        {"page 20 appends", 0, 20, 31, {3}, {1, 2, 3}},
        {"refusing page 20 still appends", 7, 20, 32, {4}, {1, 2, 3, 4}},
        {"range 0 replaces", 0, 0, 5, {9}, {9}},
        {"empty first page empties", 0, 0, 0, {}, {}},
    };
    PktSC_Friend_List_Friend m;  // one object, reused as the connection does
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        m.body.result = c.result;
        m.body.range_begin = c.begin;
        m.body.total = static_cast<std::uint16_t>(c.total);
        // The message is reused, so the count goes back to 0 before filling. Without that, the
        // friends of the earlier pages would be sent again with the new ones.
        m.body.friends.count = 0;
        for (long long id : c.ids) m.body.friends.push_back(friendItem(id, "n"));
        const std::string out = printed([&] { return PktSC_Friend_List_FriendOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(out, "REC [PktSC_Friend_List_Friend] result = " + std::to_string(c.result) + "\n");
        std::vector<long long> got;
        for (int i = 0; i < player().GetFriendNumber(); ++i) got.push_back(player().GetFriendData(i)->id);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(player().GetFriendTotalNumber(), c.total);
        // The event carries the reply's result, so the scripts hear of a refusal even though its
        // friends were added.
        EXPECT_EQ(events, std::vector<Event>{friendResult(c.result, 1)});
    }
}

TEST_F(Social, FriendRecordWidthsNamesAndNotices) {
    PktSC_Friend_New_Friend_Notify add;
    add.body.item = friendItem(77, "Alice", 255, 255);
    const std::string out = printed([&] { return PktSC_Friend_New_Friend_NotifyOpHandler::handler(&add, nullptr); });
    EXPECT_EQ(out, "REC [PktSC_Friend_New_Friend_Notify] userid = 77\n");
    const FriendData* f = player().GetFriendDataByGuid(77);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "Alice");
    // The stored order is info_1, info_2, info_4, flag_1, flag_2 and a zero. The 13 of info_3 does
    // not appear, which is why 14 follows 12.
    EXPECT_EQ(std::vector<int>(f->values, f->values + 6), (std::vector<int>{11, 12, 14, 255, -1, 0}));
    EXPECT_EQ(player().GetFriendTotalNumber(), 1);
    // The notice queues two events, the general message first and then the result with the
    // friend's id as text. A removal does the same with code 9 in place of 10.
    EXPECT_EQ(events, (std::vector<Event>{{GED_FRIEND_MESSAGE, {}}, friendResult(0, 10, "77")}));

    // Names match whole and case-sensitively: neither "alice" nor the prefix "Alic" finds "Alice".
    EXPECT_TRUE(player().IsMyFriend("Alice"));
    EXPECT_FALSE(player().IsMyFriend("alice"));
    EXPECT_FALSE(player().IsMyFriend("Alic"));
    EXPECT_TRUE(player().CheckIsMyFriendByGuid(77));
    EXPECT_EQ(player().GetFriendData(1), nullptr);

    // Removing an id the list does not hold still lowers the total.
    events.clear();
    PktSC_Friend_Remove_Notify remove;
    // The total goes from 1 to 0 while friend 77 is still listed, so the total and the list length
    // can differ and neither can stand in for the other.
    remove.body.userid = 5;
    EXPECT_EQ(printed([&] { return PktSC_Friend_Remove_NotifyOpHandler::handler(&remove, nullptr); }),
              "REC [PktSC_Friend_Remove_Notify] userid = 5\n");
    EXPECT_EQ(player().GetFriendTotalNumber(), 0);
    EXPECT_EQ(player().GetFriendNumber(), 1);
    EXPECT_EQ(events, (std::vector<Event>{{GED_FRIEND_MESSAGE, {}}, friendResult(0, 9, "5")}));
    remove.body.userid = 77;
    printed([&] { return PktSC_Friend_Remove_NotifyOpHandler::handler(&remove, nullptr); });
    EXPECT_EQ(player().GetFriendNumber(), 0);
}

TEST_F(Social, InvitationsAndChallengeReplies) {
    PktSC_Friend_New_Invite_Notify invite;
    invite.body.result = 0;
    invite.body.item.guid = 40;
    invite.body.item.name.copy_from("Bob");
    invite.body.item.info_1 = 1;
    invite.body.item.info_2 = 2;
    printed([&] { return PktSC_Friend_New_Invite_NotifyOpHandler::handler(&invite, nullptr); });
    // The same message with a new guid is filed as a second invitation, so the lookup by guid
    // below has to pick between two.
    invite.body.item.guid = 41;
    printed([&] { return PktSC_Friend_New_Invite_NotifyOpHandler::handler(&invite, nullptr); });
    ASSERT_EQ(player().GetFriendMessageNumber(), 2);
    const FriendMessage* msg = player().GetFriendMessageByGuid(40);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->text1, "Bob");
    // The two numbers are stored crosswise: value1 takes info_2 and value2 takes info_1.
    EXPECT_EQ(msg->value1, 2);
    EXPECT_EQ(msg->value2, 1);
    EXPECT_EQ(events.back(), friendResult(0, 8));

    // An answer removes the invitation whatever the result.
    events.clear();
    // Invitation 40 goes although the result is 3, and 41 moves up to index 0. The event passes on
    // that result with the guid as text.
    PktSC_Friend_Response_Invite answer;
    answer.body.result = 3;
    answer.body.guid = 40;
    printed([&] { return PktSC_Friend_Response_InviteOpHandler::handler(&answer, nullptr); });
    EXPECT_EQ(player().GetFriendMessageNumber(), 1);
    EXPECT_EQ(player().GetFriendMessage(0)->id, 41);
    EXPECT_EQ(events, std::vector<Event>{friendResult(3, 7, "40")});

    // The invitation list replaces the messages, refusing or not.
    PktSC_Friend_List_Invite list;
    // The list carries no invitations, so replacing the messages with it drops the remaining one,
    // 41.
    list.body.result = 2;
    printed([&] { return PktSC_Friend_List_InviteOpHandler::handler(&list, nullptr); });
    EXPECT_EQ(player().GetFriendMessageNumber(), 0);

    // Only answer 1 reaches the scripts. The argument is a success flag, not the result: result 0
    // becomes "1" and result 4 becomes "0". Answer 2 queues nothing even with result 0.
    const struct {
        int answer;
        int result;
        std::vector<Event> want;
    } responses[] = {
        {1, 0, {{GED_RESPONSE_CHALLENGE_RESULT, {"1"}}}},
        {1, 4, {{GED_RESPONSE_CHALLENGE_RESULT, {"0"}}}},
        {2, 0, {}},
    };
    for (const auto& c : responses) {
        events.clear();
        PktSC_Response_Friend_Challenge r;
        r.body.answer = static_cast<std::int8_t>(c.answer);
        r.body.result = c.result;
        printed([&] { return PktSC_Response_Friend_ChallengeOpHandler::handler(&r, nullptr); });
        EXPECT_EQ(events, c.want) << c.answer;
    }
    events.clear();
    PktSC_Req_Friend_Challenge req;
    req.body.result = 0;
    req.body.serino = 9;
    // 1 << 40 is 1099511627776, too large for 32 bits, so an id cut short on its way to the
    // printed line or the event would show. The event's arguments are the result, serino and the
    // id, in that order.
    req.body.friendid = 1LL << 40;
    EXPECT_EQ(printed([&] { return PktSC_Req_Friend_ChallengeOpHandler::handler(&req, nullptr); }),
              "REC [PktSC_Req_Friend_Challenge] friendid = 1099511627776\n");
    EXPECT_EQ(events, (std::vector<Event>{{GED_FRIEND_CHALLENGE_RESULT, {"0", "9", "1099511627776"}}}));
}

// ref_id is one more than mail_id and the two texts differ, so the checks can tell which field a
// stored value came from. The mail starts out unread.
XNetProto::MailItem mailItem(long long id, int type, const char* text = "t") {
    XNetProto::MailItem m;
    m.mail_id = id;
    m.ref_id = id + 1;
    m.mail_type = type;
    m.text_1.copy_from(text);
    m.text_2.copy_from("second");
    m.number_1 = 3;
    m.number_2 = 4;
    m.unread = 1;
    return m;
}

TEST_F(Social, MailPagesNoticesAndBoxes) {
    // 2^53 + 1 is the smallest positive integer that a double cannot hold. An id that passed
    // through one would come back as 2^53 and fail the comparison.
    const long long big = (1LL << 53) + 1;
    // Each row builds on the box the row before it left. The ids come back in ascending order, not
    // in order of arrival: 5, big and -2 are sent, and -2, 5, big are read. A page that begins at
    // 0 replaces the box and a later one adds to it, but unlike a friend page, a refused one
    // changes nothing and queues no event.
    const struct {
        const char* what;
        int result;
        int type;
        int begin;
        std::vector<std::pair<long long, int>> mails;  // id, own type
        std::vector<long long> want;                   // ids in box `type`, in order
        bool event;
    } cases[] = {
        {"first page", 0, 1, 0, {{5, 1}, {big, 1}, {-2, 1}}, {-2, 5, big}, true},
        {"a later page adds", 0, 1, 50, {{6, 1}}, {-2, 5, 6, big}, true},
        {"filed by the box, not the mail's own type", 0, 1, 50, {{7, 3}}, {-2, 5, 6, 7, big}, true},
        {"a refusing page changes nothing", 4, 1, 0, {}, {-2, 5, 6, 7, big}, false},
        {"an empty first page empties", 0, 1, 0, {}, {}, true},
    };
    PktSC_Mail_List m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        m.body.result = c.result;
        m.body.mail_type = static_cast<std::uint8_t>(c.type);
        m.body.range_begin = static_cast<std::uint16_t>(c.begin);
        // As the message is reused, its mails have to be dropped here, or an empty page would
        // still carry the ones from the row before.
        m.body.mails.count = 0;
        for (const auto& mail : c.mails) m.body.mails.push_back(mailItem(mail.first, mail.second));
        const std::string out = printed([&] { return PktSC_Mail_ListOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(out, "REC [PktSC_Mail_List] result = " + std::to_string(c.result) + "\n");
        std::vector<long long> got;
        for (int i = 0; i < player().GetMailListCount(c.type); ++i) got.push_back(player().GetMailIdByIndex(c.type, i));
        EXPECT_EQ(got, c.want);
        // Box 3 stays empty throughout, even after mail 7, whose own type is 3, arrives in a page
        // for box 1.
        EXPECT_EQ(player().GetMailListCount(3), 0);
        const std::vector<Event> want = c.event ? std::vector<Event>{{GED_SHOW_MAIL, {}}} : std::vector<Event>{};
        EXPECT_EQ(events, want);
    }
    // An empty box and a box number that does not exist answer alike: no mails, and -1 for an id.
    // Mail 5 has no type any more because the last page emptied its box.
    EXPECT_EQ(player().GetMailIdByIndex(0, 0), -1);
    EXPECT_EQ(player().GetMailListCount(7), 0);
    EXPECT_EQ(player().GetMailIdByIndex(7, 0), -1);
    EXPECT_EQ(player().GetMailTypeByMailID(5), -1);
}

TEST_F(Social, ReadFillsAHeldMailAndNoticesNeverOverwriteIt) {
    // Another odd number above 2^53, so an id that went through a double would not match in the
    // lookup by id or in the refId check.
    const long long id = (1LL << 53) + 3;
    PktSC_Mail_New_Notify notice;
    notice.body.mail = mailItem(id, 2, "hello");
    EXPECT_EQ(printed([&] { return PktSC_Mail_New_NotifyOpHandler::handler(&notice, nullptr); }),
              "REC [PktSC_Mail_New_Notify] \n");
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_NEW_MAIL, {"2"}}}));
    // This pointer is used for the rest of the checks, so they rely on the record staying in place
    // while replies update it.
    const sMailData* mail = player().GetMailInfoByMailId(2, id);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->refId, id + 1);
    EXPECT_EQ(mail->text1, "hello");
    EXPECT_EQ(mail->common.text2, "second");
    EXPECT_EQ(mail->common.unread, 1);
    EXPECT_EQ(mail->common.spare, -1);

    // A refused read leaves the mail unread (the message's earlier content
    // is still in the reused object).
    PktSC_Mail_Read read;
    read.body.result = 9;
    read.body.mail_id = id;
    read.body.content.copy_from("stale");
    EXPECT_EQ(printed([&] { return PktSC_Mail_ReadOpHandler::handler(&read, nullptr); }), "");
    EXPECT_EQ(mail->common.unread, 1);
    EXPECT_EQ(mail->common.content, "");

    read.body.result = 0;
    read.body.content.copy_from("the content");
    // The affix fields do not all end up together: affix_1 and affix_5 go to values[0] and
    // values[4] of the affix record, while affix_6 is kept in the common part.
    read.body.affix_1 = 1;
    read.body.affix_5 = 5;
    read.body.affix_6 = 6;
    // The item id is stored whole, so 0x30007 is read back unchanged. The pushed items give just
    // an id and a count, and time and extra are read back as 0.
    read.body.affix_items.push_back({0x30007, 2});
    read.body.affix_items.push_back({0x10002, 9});
    printed([&] { return PktSC_Mail_ReadOpHandler::handler(&read, nullptr); });
    EXPECT_EQ(mail->common.unread, 0);
    EXPECT_EQ(mail->common.content, "the content");
    EXPECT_EQ(mail->common.affix6, 6);
    EXPECT_EQ(mail->affix.values[0], 1);
    EXPECT_EQ(mail->affix.values[4], 5);
    ASSERT_EQ(mail->affix.items.size(), 2u);
    EXPECT_EQ(mail->affix.items[0].id, 0x30007);
    EXPECT_EQ(mail->affix.items[1].count, 9);
    EXPECT_EQ(mail->affix.items[1].time, 0);
    EXPECT_EQ(mail->affix.items[1].extra, 0);

    // The notice again, and a list page holding it: the read content stays.
    notice.body.mail.text_1.copy_from("changed");
    printed([&] { return PktSC_Mail_New_NotifyOpHandler::handler(&notice, nullptr); });
    PktSC_Mail_List list;
    list.body.result = 0;
    list.body.mail_type = 2;
    // A range that begins at 50 adds to the box. With 0 the page would start the box anew, and the
    // mail read above would not be kept for the checks that follow.
    list.body.range_begin = 50;
    list.body.mails.push_back(notice.body.mail);
    printed([&] { return PktSC_Mail_ListOpHandler::handler(&list, nullptr); });
    EXPECT_EQ(mail->text1, "hello");
    EXPECT_EQ(mail->common.content, "the content");

    // A notice of type 5 files nothing, and still tells the scripts.
    events.clear();
    // No box takes type 5, so looking the mail up by id gives -1, but the event still carries the
    // type.
    notice.body.mail = mailItem(8, 5);
    printed([&] { return PktSC_Mail_New_NotifyOpHandler::handler(&notice, nullptr); });
    EXPECT_EQ(player().GetMailTypeByMailID(8), -1);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_NEW_MAIL, {"5"}}}));

    // Delete notices: unknown ids change nothing, a held one goes.
    PktSC_Mail_Delete_Notify gone;
    // The notice names no box, just an id. With an unknown one the handler still prints its line
    // and returns 0, and the held mail stays.
    gone.body.mail_id = 12345;
    EXPECT_EQ(printed([&] { return PktSC_Mail_Delete_NotifyOpHandler::handler(&gone, nullptr); }),
              "REC [PktSC_Mail_Delete_Notify] \n");
    EXPECT_EQ(player().GetMailListCount(2), 1);
    gone.body.mail_id = id;
    printed([&] { return PktSC_Mail_Delete_NotifyOpHandler::handler(&gone, nullptr); });
    EXPECT_EQ(player().GetMailListCount(2), 0);
}

TEST_F(Social, WriteAndDeleteRepliesOnlyReport) {
    // Both replies are called through the message's s_OpHandler, so the handlers have to be
    // installed first.
    InstallPlayerHandlers();
    const struct {
        int result;
        std::vector<Event> write, remove;
    } cases[] = {
        {0, {{GED_SEND_MAIL_SUCESS, {}}}, {{GED_DELETE_MAIL_SUCESS, {}}}},
        {3, {}, {}},
    };
    // One default mail in box 0 gives the delete reply something it could remove. Its count stays
    // 1 after each reply, accepted or refused.
    player().SetMailInfoToMap(0, 1, sMailData());
    for (const auto& c : cases) {
        events.clear();
        PktSC_Mail_Write w;
        // The write reply prints its result in both cases, but the scripts are told only when it
        // is 0.
        w.body.result = c.result;
        EXPECT_EQ(printed([&] { return PktSC_Mail_Write::s_OpHandler(&w, nullptr); }),
                  "REC [PktSC_Mail_Write] result = " + std::to_string(c.result) + "\n");
        EXPECT_EQ(events, c.write);
        events.clear();
        PktSC_Mail_Delete d;
        d.body.result = c.result;
        printed([&] { return PktSC_Mail_Delete::s_OpHandler(&d, nullptr); });
        EXPECT_EQ(events, c.remove);
        EXPECT_EQ(player().GetMailListCount(0), 1);  // the scripts delete from the box
    }
}

}  // namespace
}  // namespace playertest
