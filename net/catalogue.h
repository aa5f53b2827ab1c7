// The message catalogue and the request/reply pair table, both read from the
// message list (net/messages/message_list.def).
//
// Ids run from 0 to 206; 3, 131 and 132 belong to no message. Every request
// but one (117) has a pair row: the id of its reply, whether it is resent
// after a reconnect, and whether the client waits for the reply at all.
#pragma once

#include <cstddef>
#include <memory>

#include "net/codec.h"

class PacketInterface;

struct MsgPairData {
    int request_id;
    int reply_id;
    bool resend;
    bool no_wait;
};

// The pair table, one row per request that has one, in id order; sets count
// to the number of rows.
const MsgPairData* GetMsgPairData(int& count);

namespace net {

constexpr int kMessageIdEnd = 207;  // ids are below this

enum class Direction { CLIENT_TO_SERVER, SERVER_TO_CLIENT };

struct CatalogueEntry {
    int id;
    const char* name;  // the class name, "PktCS_Mail_List"
    Direction direction;
    int reply_id;  // -1 when there is no pair row
    bool resend;
    bool no_wait;
    int stated_size;    // fixed body length, or -1 for variable bodies
    const char* group;  // feature file of the body
    DescFn body;
};

// All 204 messages in id order.
const CatalogueEntry* catalogueBegin();
std::size_t catalogueSize();
// The entry of an id, or null for ids without a message.
const CatalogueEntry* catalogueEntry(int id);
// A new message object of any id (client or server), or null. Used by the
// test server, which decodes requests and encodes replies.
std::unique_ptr<PacketInterface> newPacket(int id);

}  // namespace net
