// Every game message class, generated from the message list.
//
// For each row NET_MSG(id, dir, name, ...) of message_list.def this makes the
// class Pkt<dir>_<name> over the body struct XNetProto::<dir>_<name> declared in
// the feature file net/messages/<group>.h, and for server messages the factory
// Pkt<dir>_<name>IPktFactory. net::MsgId names every id.
#pragma once

#include "net/packet.h"
#include "net/messages/arena.h"
#include "net/messages/cards.h"
#include "net/messages/combat.h"
#include "net/messages/copy.h"
#include "net/messages/friends.h"
#include "net/messages/login.h"
#include "net/messages/mail.h"
#include "net/messages/settings.h"
#include "net/messages/shop.h"
#include "net/messages/tasks.h"

#define NET_FACTORY_SC(name) using PktSC_##name##IPktFactory = ::net::PacketFactory<PktSC_##name>;
#define NET_FACTORY_CS(name)
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group)                                         \
    class Pkt##dir##_##name final : public ::net::Packet<Pkt##dir##_##name, XNetProto::dir##_##name, id> { \
    public:                                                                                                \
        static constexpr const char* kClassName = "Pkt" #dir "_" #name;                                    \
    };                                                                                                     \
    NET_FACTORY_##dir(name)
#include "net/messages/message_list.def"
#undef NET_MSG
#undef NET_FACTORY_SC
#undef NET_FACTORY_CS

namespace net {

enum class MsgId : int {
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) Pkt##dir##_##name = id,
#include "net/messages/message_list.def"
#undef NET_MSG
};

}  // namespace net
