// Friends, invitations and the five mail boxes: the model's lists, their
// request builders and their reply handlers.
#include <algorithm>

#include "core/base/game_event_table.h"
#include "net/messages/messages.h"
#include "player/command_table.h"
#include "player/handler_util.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "player/player_text.h"

using player::num;
using player::printReply;
using player::printTrace;

namespace {

// Holds the friend list, the pending invitations and the mail boxes, and keeps them in step with
// the server. Requests do not change these lists; replies and notifications do, and their handlers
// update the model before pushing the event that makes listeners read it. Friend and mail lists
// arrive in ranges, where a range starting at 0 begins the list anew and later ones extend it.
// Mail content and attachments are filled in separately, when a read reply arrives. Lookups return
// pointers into the containers, which callers should use before the next change.
CPlayerData& model() { return *CPlayerData::SharedData(); }

// Also catches the -1 that GetMailTypeByMailID returns for an unknown mail, so its result can go
// straight into the other mail methods.
bool mailType(int type) { return type >= 0 && type < CPlayerData::kMailBoxes; }

FriendData friendFrom(const XNetProto::FriendItem& item, bool fromList) {
    FriendData f;
    f.id = item.guid;
    f.name = item.name.str();
    // The positions differ from the packet's numbering: slot 2 takes info_4, and info_3 goes into
    // slot 5.
    f.values[0] = item.info_1;
    f.values[1] = item.info_2;
    f.values[2] = item.info_4;
    f.values[3] = item.flag_1;
    f.values[4] = item.flag_2;
    // Taken from list replies only. A friend added by a notification has 0 here until the list is
    // loaded again.
    f.values[5] = fromList ? item.info_3 : 0;
    return f;
}

FriendMessage inviteFrom(const XNetProto::FriendInviteItem& item) {
    FriendMessage m;
    m.id = item.guid;
    m.text1 = item.name.str();
    // The two numbers swap places: value1 comes from info_2 and value2 from info_1.
    m.value1 = item.info_2;
    m.value2 = item.info_1;
    return m;
}

sMailData mailFrom(const XNetProto::MailItem& item) {
    // Fills what a list entry carries. Content and attachments keep their defaults until
    // PushAffixInfoToMap sets them.
    sMailData mail;
    mail.refId = item.ref_id;
    mail.text1 = item.text_1.str();
    mail.common.number1 = item.number_1;
    mail.common.number2 = item.number_2;
    mail.common.unread = item.unread;
    mail.common.text2 = item.text_2.str();
    return mail;
}

void friendResult(int result, FRIEND_CMD cmd, const std::string& text = std::string()) {
    // One event serves the friend replies: the command tells listeners which operation ended, and
    // text carries an id where the handler has one.
    CPlayerData::PushEvent(GED_FRIEND_OP_RESULT, {num(result), num(cmd), text});
}

}  // namespace

// ------------------------------------------------------------- friend lists

void CPlayerData::ClearFriendData() {
    m_friends.clear();
    // The total is stored apart from the list, so it has to be reset with it.
    m_friendTotal = 0;
}

const FriendData* CPlayerData::GetFriendData(unsigned index) const {
    // The index counts loaded friends, which can be fewer than the total the server reported. Past
    // the end the result is null.
    return index < m_friends.size() ? &m_friends[index] : nullptr;
}

const FriendData* CPlayerData::GetFriendDataByGuid(std::int64_t id) const {
    for (const FriendData& f : m_friends)
        if (f.id == id) return &f;
    return nullptr;
}

bool CPlayerData::IsMyFriend(const std::string& name) const {
    // Compares exact names among the loaded friends, so a friend from a range not yet fetched is
    // not found.
    for (const FriendData& f : m_friends)
        if (f.name == name) return true;
    return false;
}

void CPlayerData::RemoveFriendDataByGuid(std::int64_t id) {
    auto it = std::find_if(m_friends.begin(), m_friends.end(), [id](const FriendData& f) { return f.id == id; });
    // Erasing end() is undefined, hence the check for an unknown id. The total is left alone here;
    // the removal handler lowers it.
    if (it != m_friends.end()) m_friends.erase(it);
}

const FriendMessage* CPlayerData::GetFriendMessage(unsigned index) const {
    return index < m_friendMessages.size() ? &m_friendMessages[index] : nullptr;
}

const FriendMessage* CPlayerData::GetFriendMessageByGuid(std::int64_t id) const {
    for (const FriendMessage& m : m_friendMessages)
        if (m.id == id) return &m;
    return nullptr;
}

void CPlayerData::RemoveFriendMsgByID(std::int64_t id) {
    auto it = std::find_if(m_friendMessages.begin(), m_friendMessages.end(),
                           [id](const FriendMessage& m) { return m.id == id; });
    // An unknown id leaves the list unchanged, so answering an invitation that is no longer held
    // does no harm.
    if (it != m_friendMessages.end()) m_friendMessages.erase(it);
}

// ------------------------------------------------------------- friend requests

int CPlayerData::SendMsgFriendCmd(FRIEND_CMD cmd, std::int64_t id, int first, int second) {
    using Send = int (*)(std::int64_t, int, int, int);
    // The builders share one signature: the id, the command number and two range values. Each uses
    // the ones its packet needs.
    static const player::CommandRow<Send> rows[] = {
        {FRIEND_CMD_LIST_FRIEND,
         [](std::int64_t, int, int a, int b) {
             return player::SendRequest<PktCS_Friend_List_Friend>([&](auto& m) {
                 // The range is a start and a size, not a start and an end: 20 and 10 ask for
                 // entries 20 to 29. Both are cut to 16 bits.
                 m.range_begin = static_cast<std::uint16_t>(a);
                 m.range_size = static_cast<std::uint16_t>(b);
             });
         }},
        {FRIEND_CMD_ACCEPT_INVITE,
         [](std::int64_t g, int c, int, int) {
             return player::SendRequest<PktCS_Friend_Response_Invite>([&](auto& m) {
                 // Accepting and refusing use the same packet. What tells them apart is the
                 // command number itself, sent as the answer.
                 m.answer = static_cast<std::uint8_t>(c);
                 m.guid = g;
             });
         }},
        {FRIEND_CMD_REFUSE_INVITE,
         [](std::int64_t g, int c, int, int) {
             return player::SendRequest<PktCS_Friend_Response_Invite>([&](auto& m) {
                 m.answer = static_cast<std::uint8_t>(c);
                 m.guid = g;
             });
         }},
        {FRIEND_CMD_DELETE, [](std::int64_t g, int, int,
                               int) { return player::SendRequest<PktCS_Friend_Delete>([&](auto& m) { m.guid = g; }); }},
        {FRIEND_CMD_LIST_INVITE,
         [](std::int64_t, int, int a, int b) {
             return player::SendRequest<PktCS_Friend_List_Invite>([&](auto& m) {
                 m.range_begin = static_cast<std::uint16_t>(a);
                 m.range_size = static_cast<std::uint16_t>(b);
             });
         }},
        {0, nullptr},  // the invitation goes through SendMsgFriendInvite
        {6, nullptr},
    };
    // cmd is passed twice: first to pick the row, then as the argument that the invitation answers
    // send.
    return player::runCommand(rows, cmd, id, cmd, first, second);
}

int CPlayerData::SendMsgFriendInvite(FRIEND_CMD, std::int64_t, const std::string& name, bool utf8) {
    // The flag says that the name is UTF-8 already; converting it a second time would garble
    // characters outside ASCII.
    const std::string text = utf8 ? name : player::toUtf8(name);
    return player::SendRequest<PktCS_Friend_Invite>([&](auto& m) { player::copyUtf8(m.name, text); });
}

int CPlayerData::SendMsgFriendChallenge(std::int64_t friendId) {
    return player::SendRequest<PktCS_Req_Friend_Challenge>([&](auto& m) { m.friendid = friendId; });
}

int CPlayerData::SendMsgFriendChallengeCancel(int serial) {
    // A challenge is cancelled by its serial number, which the challenge reply passes on in its
    // event, and not by the friend's id.
    return player::SendRequest<PktCS_Cancel_Friend_Challenge>([&](auto& m) { m.serino = serial; });
}

int CPlayerData::SendMsgFriendAgreeChallenge(int serial, int answer) {
    return player::SendRequest<PktCS_Response_Friend_Challenge>([&](auto& m) {
        m.serino = serial;
        // The answer is cut to a signed byte. The reply handler reports an outcome just for answer
        // 1.
        m.answer = static_cast<std::int8_t>(answer);
    });
}

int CPlayerData::SendMsgFriendChallengeEnqueue(int choice1, int choice2) {
    return player::SendRequest<PktCS_Friend_Challenge_Enqueue>([&](auto& m) {
        m.choice_1 = static_cast<std::uint8_t>(choice1);
        m.choice_2 = static_cast<std::uint8_t>(choice2);
    });
}

int CPlayerData::SendMsgFriendChallengeDequeue() {
    return player::SendRequest<PktCS_Friend_Challenge_Dequeue>([](auto&) {});
}

// ------------------------------------------------------------- mail boxes

void CPlayerData::SetMailInfoToMap(int type, std::int64_t id, const sMailData& mail) {
    // emplace does not overwrite, so a mail that is already held keeps its read state and content
    // when it comes in again. To take fresh data, delete it or clear the box first.
    if (mailType(type)) m_mailBoxes[type].emplace(id, mail);
}

const sMailData* CPlayerData::GetMailInfoByMailId(int type, std::int64_t id) const {
    if (!mailType(type)) return nullptr;
    // find is used because operator[] would add an empty mail for an unknown id, besides not
    // compiling in a const method.
    auto it = m_mailBoxes[type].find(id);
    return it == m_mailBoxes[type].end() ? nullptr : &it->second;
}

std::int64_t CPlayerData::GetMailIdByIndex(int type, unsigned index) const {
    if (!mailType(type) || index >= m_mailBoxes[type].size()) return -1;
    // Walks from the start of the box, so the cost grows with the index. The position follows the
    // container's own order and can shift when mail is added or deleted.
    return std::next(m_mailBoxes[type].begin(), index)->first;
}

int CPlayerData::GetMailListCount(int type) const {
    return mailType(type) ? static_cast<int>(m_mailBoxes[type].size()) : 0;
}

int CPlayerData::GetMailTypeByMailID(std::int64_t id) const {
    // Tries the boxes from 0 upwards and returns the first that holds the id, or -1 if none does.
    for (int type = 0; type < kMailBoxes; ++type)
        if (m_mailBoxes[type].count(id)) return type;
    return -1;
}

void CPlayerData::DeleteMailByMailId(int type, std::int64_t id) {
    if (mailType(type)) m_mailBoxes[type].erase(id);
}

void CPlayerData::ClearMailInfo(int type) {
    if (mailType(type)) m_mailBoxes[type].clear();
}

void CPlayerData::SetMailReadStatus(int type, std::int64_t id) {
    if (!mailType(type)) return;
    auto it = m_mailBoxes[type].find(id);
    // An id that is not held is ignored. Nothing is sent to the server here.
    if (it != m_mailBoxes[type].end()) it->second.common.unread = 0;
}

void CPlayerData::PushAffixInfoToMap(int type, std::int64_t id, const std::string& content, const sAffixData& affix,
                                     int affix6) {
    if (!mailType(type)) return;
    auto it = m_mailBoxes[type].find(id);
    // Content is attached to a mail already in the box; an unknown id creates no entry.
    if (it == m_mailBoxes[type].end()) return;
    sMailData& mail = it->second;
    // Receiving the content counts as reading, so the unread mark goes at the same moment.
    mail.common.unread = 0;
    mail.common.content = content;
    mail.common.affix6 = affix6;
    // Replaces the whole attachment record, so reading a mail twice does not double its items.
    mail.affix = affix;
}

int CPlayerData::SendMsgMailOtherOperate(MAIL_CMD cmd, std::int64_t id, int value, unsigned first, unsigned second) {
    using Send = int (*)(std::int64_t, int, unsigned, unsigned);
    // The list builder takes value as the mail type and the two numbers as a range. Read and
    // delete need just the mail id and ignore the rest.
    static const player::CommandRow<Send> rows[] = {
        {MAIL_CMD_LIST,
         [](std::int64_t, int type, unsigned a, unsigned b) {
             return player::SendRequest<PktCS_Mail_List>([&](auto& m) {
                 m.mail_type = static_cast<std::uint8_t>(type);
                 // Start and size of the wanted range, each cut to 16 bits.
                 m.range_begin = static_cast<std::uint16_t>(a);
                 m.range_size = static_cast<std::uint16_t>(b);
             });
         }},
        {1, nullptr},  // writing goes through SendMsgMailWriteOperate
        {MAIL_CMD_READ,
         [](std::int64_t mail, int, unsigned, unsigned) {
             return player::SendRequest<PktCS_Mail_Read>([&](auto& m) { m.mail_id = mail; });
         }},
        {MAIL_CMD_DELETE,
         [](std::int64_t mail, int, unsigned, unsigned) {
             return player::SendRequest<PktCS_Mail_Delete>([&](auto& m) { m.mail_id = mail; });
         }},
    };
    return player::runCommand(rows, cmd, id, value, first, second);
}

int CPlayerData::SendMsgMailWriteOperate(MAIL_CMD, std::int64_t to, const std::string& text1,
                                         const std::string& text2) {
    // Both texts are converted before the request is built, and the callback captures the results
    // by reference.
    const std::string t1 = player::toUtf8(text1), t2 = player::toUtf8(text2);
    return player::SendRequest<PktCS_Mail_Write>([&](auto& m) {
        m.to_id = to;
        player::copyUtf8(m.text_1, t1);
        player::copyUtf8(m.text_2, t2);
    });
}

// ------------------------------------------------------------- friend replies

int PktSC_Friend_InviteOpHandler::handler(PktSC_Friend_Invite* m, Connector*) {
    printReply<PktSC_Friend_Invite>(m->body.result);
    // Reports the outcome alone: an invited player is not added to the friend list here.
    friendResult(m->body.result, FRIEND_CMD_INVITE);
    return 0;
}

int PktSC_Friend_Response_InviteOpHandler::handler(PktSC_Friend_Response_Invite* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Friend_Response_Invite>(b.result);
    // The invitation is dropped whatever the result, so a failed answer does not leave it in the
    // list. No friend is added here; the new-friend notification does that.
    model().RemoveFriendMsgByID(b.guid);
    friendResult(b.result, FRIEND_CMD_RESPONSE_INVITE, num(b.guid));
    return 0;
}

int PktSC_Friend_List_InviteOpHandler::handler(PktSC_Friend_List_Invite* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Friend_List_Invite>(b.result);
    // Whatever the result: a refusing reply carries the list as it is.
    model().ClearFriendMessage();
    for (const auto& item : b.invites) model().PushFirendMessage(inviteFrom(item));
    friendResult(b.result, FRIEND_CMD_LIST_INVITE);
    return 0;
}

int PktSC_Friend_List_FriendOpHandler::handler(PktSC_Friend_List_Friend* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Friend_List_Friend>(b.result);
    // A range starting at 0 begins the list anew, and later ones are appended. Fetching 0 to 19
    // and then 20 to 39 leaves 40 friends, while asking for 0 to 19 again drops them and starts
    // over.
    if (b.range_begin == 0) model().ClearFriendData();
    // Must follow the clearing, which sets the total to 0. The total comes from the reply and not
    // from the number of entries loaded so far.
    model().SetFriendTotalNumber(b.total);
    for (const auto& item : b.friends) model().PushFriendData(friendFrom(item, true));
    friendResult(b.result, FRIEND_CMD_LIST_FRIEND);
    return 0;
}

int PktSC_Friend_DeleteOpHandler::handler(PktSC_Friend_Delete* m, Connector*) {
    printReply<PktSC_Friend_Delete>(m->body.result);
    // The friend stays in the list at this point; the removal notification takes it out and lowers
    // the total.
    friendResult(m->body.result, FRIEND_CMD_DELETE);
    return 0;
}

int PktSC_Friend_New_Invite_NotifyOpHandler::handler(PktSC_Friend_New_Invite_Notify* m, Connector*) {
    const auto& b = m->body;
    printTrace<PktSC_Friend_New_Invite_Notify>("userid = " + num(b.item.guid));
    // Added to the invitations already held, whereas the list reply replaces them. It is stored
    // before the events so that listeners can find it.
    model().PushFirendMessage(inviteFrom(b.item));
    CPlayerData::PushEvent(GED_FRIEND_MESSAGE);
    friendResult(b.result, FRIEND_CMD_NEW_INVITE_NOTIFY);
    return 0;
}

int PktSC_Friend_New_Friend_NotifyOpHandler::handler(PktSC_Friend_New_Friend_Notify* m, Connector*) {
    const auto& item = m->body.item;
    printTrace<PktSC_Friend_New_Friend_Notify>("userid = " + num(item.guid));
    // Raised by hand because a notification carries no new total. With 12 friends reported before,
    // it becomes 13 even if fewer are loaded.
    model().SetFriendTotalNumber(model().GetFriendTotalNumber() + 1);
    model().PushFriendData(friendFrom(item, false));
    CPlayerData::PushEvent(GED_FRIEND_MESSAGE);
    // A notification has no result to pass on, so 0 is sent, with the new friend's id as text.
    friendResult(0, FRIEND_CMD_NEW_FRIEND_NOTIFY, num(item.guid));
    return 0;
}

int PktSC_Friend_Remove_NotifyOpHandler::handler(PktSC_Friend_Remove_Notify* m, Connector*) {
    const std::int64_t id = m->body.userid;
    printTrace<PktSC_Friend_Remove_Notify>("userid = " + num(id));
    // Lowered even when the friend is not among the loaded ones, since the total also counts
    // friends in ranges not fetched yet.
    model().SetFriendTotalNumber(model().GetFriendTotalNumber() - 1);
    model().RemoveFriendDataByGuid(id);
    CPlayerData::PushEvent(GED_FRIEND_MESSAGE);
    // Listeners get the id as text because the friend's entry is already gone from the model.
    friendResult(0, FRIEND_CMD_REMOVE_NOTIFY, num(id));
    return 0;
}

int PktSC_Req_Friend_ChallengeOpHandler::handler(PktSC_Req_Friend_Challenge* m, Connector*) {
    const auto& b = m->body;
    printTrace<PktSC_Req_Friend_Challenge>("friendid = " + num(b.friendid));
    // Nothing is stored: the event is where the serial number reaches the listeners, who need it
    // to cancel or answer the challenge.
    CPlayerData::PushEvent(GED_FRIEND_CHALLENGE_RESULT, {num(b.result), num(b.serino), num(b.friendid)});
    return 0;
}

int PktSC_Cancel_Friend_ChallengeOpHandler::handler(PktSC_Cancel_Friend_Challenge* m, Connector*) {
    printReply<PktSC_Cancel_Friend_Challenge>(m->body.result);
    return 0;
}

int PktSC_Notify_Friend_Challenge_InfoOpHandler::handler(PktSC_Notify_Friend_Challenge_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Notify_Friend_Challenge_Info>(b.result);
    // Listeners read these seven arguments by position, the two numbers first and then id and name
    // for each player.
    CPlayerData::PushEvent(GED_NOTIFY_FRIEND_CHALLENGE_INFO,
                           {num(b.result), num(b.number_1), num(b.number_2), num(b.player_1_id), b.player_1_name.str(),
                            num(b.player_2_id), b.player_2_name.str()});
    return 0;
}

int PktSC_Response_Friend_ChallengeOpHandler::handler(PktSC_Response_Friend_Challenge* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Response_Friend_Challenge>(b.result);
    // The event turns the result round: "1" means success, while the packet uses 0 for it. A
    // result of 0 gives "1" and a result of 3 gives "0". Answers other than 1 push no event.
    if (b.answer == 1) CPlayerData::PushEvent(GED_RESPONSE_CHALLENGE_RESULT, {b.result == 0 ? "1" : "0"});
    return 0;
}

int PktSC_Friend_Challenge_EnqueueOpHandler::handler(PktSC_Friend_Challenge_Enqueue* m, Connector*) {
    printReply<PktSC_Friend_Challenge_Enqueue>(m->body.result);
    // Uses the same reversed meaning as the challenge response, "1" for success, and is pushed for
    // failures too.
    CPlayerData::PushEvent(GED_FRIEND_CHALLENGE_ENQUEUE_RESULT, {m->body.result == 0 ? "1" : "0"});
    return 0;
}

int PktSC_Friend_Challenge_DequeueOpHandler::handler(PktSC_Friend_Challenge_Dequeue* m, Connector*) {
    // Leaving the queue changes nothing in the model and pushes no event.
    printReply<PktSC_Friend_Challenge_Dequeue>(m->body.result);
    return 0;
}

// ------------------------------------------------------------- mail replies

int PktSC_Mail_ListOpHandler::handler(PktSC_Mail_List* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Mail_List>(b.result);
    // A refused list leaves the box as it was and pushes no event.
    if (b.result != 0) return 0;
    // Empties just the box this reply is for, and just for a range starting at 0. Later ranges add
    // to it, and there a mail that is already held keeps its stored state.
    if (b.range_begin == 0) model().ClearMailInfo(b.mail_type);
    // Filed by the box the list is of, whatever the mail's own type says.
    for (const auto& item : b.mails) model().SetMailInfoToMap(b.mail_type, item.mail_id, mailFrom(item));
    CPlayerData::PushEvent(GED_SHOW_MAIL);
    return 0;
}

int PktSC_Mail_New_NotifyOpHandler::handler(PktSC_Mail_New_Notify* m, Connector*) {
    const auto& item = m->body.mail;
    printTrace<PktSC_Mail_New_Notify>();
    // A notification names no box of its own, so the mail's type decides. A type outside the boxes
    // is not stored, though the event below is still pushed.
    model().SetMailInfoToMap(item.mail_type, item.mail_id, mailFrom(item));
    CPlayerData::PushEvent(GED_SHOW_NEW_MAIL, {num(item.mail_type)});
    return 0;
}

int PktSC_Mail_ReadOpHandler::handler(PktSC_Mail_Read* m, Connector*) {
    const auto& b = m->body;
    // A refused read has no content: the mail stays unread and as it was.
    if (b.result != 0) return 0;
    // Built up completely before it is handed over, since the model replaces the mail's attachment
    // record in one step.
    sAffixData affix;
    affix.values[0] = b.affix_1;
    affix.values[1] = b.affix_2;
    affix.values[2] = b.affix_3;
    affix.values[3] = b.affix_4;
    affix.values[4] = b.affix_5;
    // The reply gives a key and a count for each item; the other two card fields are set to 0.
    for (const auto& item : b.affix_items) affix.items.push_back(sCardInfo{item.item_key, item.count, 0, 0});
    // The reply names the mail but not its box, so the boxes are searched for the id. If the mail
    // has been deleted meanwhile, the search gives -1 and the content is dropped.
    model().PushAffixInfoToMap(model().GetMailTypeByMailID(b.mail_id), b.mail_id, b.content.str(), affix, b.affix_6);
    return 0;
}

int PktSC_Mail_Delete_NotifyOpHandler::handler(PktSC_Mail_Delete_Notify* m, Connector*) {
    const std::int64_t id = m->body.mail_id;
    printTrace<PktSC_Mail_Delete_Notify>();
    // The box is looked up here as well. An id that is not held gives -1, and the delete then does
    // nothing.
    model().DeleteMailByMailId(model().GetMailTypeByMailID(id), id);
    return 0;
}
