// Message bodies: mail messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in mail.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
//
// Mail texts come from other players: they reach the scripts only as event
// arguments, never as script source.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One mail of a box.
struct MailItem {
    std::int64_t mail_id = -1;
    std::int64_t ref_id = -1;
    std::int32_t extra = -1;
    xstring text_1;
    xstring text_2;
    std::int32_t mail_type = -1;
    std::int32_t number_1 = -1;
    std::int32_t number_2 = -1;
    std::int8_t unread = -1;
};
NET_RECORD_DECL(MailItem);

// An attached item: item kind << 16 | item id, and the count.
struct MailAffixItem {
    std::int32_t item_key = -1;
    std::int32_t count = -1;
};
NET_RECORD_DECL(MailAffixItem);

// 55 PktCS_Mail_List: a part of one of the five mail boxes.
struct CS_Mail_List {
    session_t session;
    std::uint8_t mail_type = 0;
    std::uint16_t range_begin = 0;
    std::uint16_t range_size = 0;
};
NET_RECORD_DECL(CS_Mail_List);

// 56 PktSC_Mail_List
struct SC_Mail_List {
    std::int32_t result = -1;
    std::uint8_t mail_type = 0;
    std::uint16_t range_begin = 0;
    std::uint16_t range_size = 0;
    xlist<MailItem, 50> mails;
};
NET_RECORD_DECL(SC_Mail_List);

// 57 PktCS_Mail_Write
struct CS_Mail_Write {
    session_t session;
    std::int64_t to_id = -1;
    xstring text_1;
    xstring text_2;
};
NET_RECORD_DECL(CS_Mail_Write);

// 58 PktSC_Mail_Write
struct SC_Mail_Write {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Mail_Write);

// 59 PktSC_Mail_New_Notify: exactly the fields of one MailItem.
struct SC_Mail_New_Notify {
    MailItem mail;
};
NET_RECORD_DECL(SC_Mail_New_Notify);

// 60 PktCS_Mail_Read
struct CS_Mail_Read {
    session_t session;
    std::int64_t mail_id = -1;
};
NET_RECORD_DECL(CS_Mail_Read);

// 61 PktSC_Mail_Read
struct SC_Mail_Read {
    std::int32_t result = -1;
    std::int64_t mail_id = -1;
    xstring content;
    std::int32_t affix_1 = -1;
    std::int32_t affix_2 = -1;
    std::int32_t affix_3 = -1;
    std::int32_t affix_4 = -1;
    std::int32_t affix_5 = -1;
    std::int32_t affix_6 = -1;
    xlist<MailAffixItem, 3> affix_items;
};
NET_RECORD_DECL(SC_Mail_Read);

// 62 PktCS_Mail_Delete
struct CS_Mail_Delete {
    session_t session;
    std::int64_t mail_id = -1;
};
NET_RECORD_DECL(CS_Mail_Delete);

// 63 PktSC_Mail_Delete
struct SC_Mail_Delete {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Mail_Delete);

// 64 PktSC_Mail_Delete_Notify
struct SC_Mail_Delete_Notify {
    std::int64_t mail_id = -1;
};
NET_RECORD_DECL(SC_Mail_Delete_Notify);

}  // namespace XNetProto
