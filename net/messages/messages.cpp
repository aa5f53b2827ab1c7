/*
 * Turns the message list into the program's lookups by including message_list.def three times,
 * each time with a different NET_MSG. The first pass builds the catalogue, which slots() indexes
 * by id; the second creates a packet from its id; the third registers a factory for each server
 * message. The request and reply pairs are then drawn from the catalogue, so their flags have one
 * source.
 */
#include "net/messages/messages.h"

#include <vector>

#include "net/catalogue.h"
#include "net/registry.h"

namespace net {
namespace {

// Row 6, CS, Login becomes an entry named "PktCS_Login" with direction CLIENT_TO_SERVER and the
// address of PktCS_Login::desc.
const CatalogueEntry kCatalogue[] = {
#define NET_DIR_CS Direction::CLIENT_TO_SERVER
#define NET_DIR_SC Direction::SERVER_TO_CLIENT
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) \
    {id, "Pkt" #dir "_" #name, NET_DIR_##dir, reply, resend != 0, nowait != 0, size, #group, &Pkt##dir##_##name::desc},
#include "net/messages/message_list.def"
#undef NET_MSG
#undef NET_DIR_CS
#undef NET_DIR_SC
};
constexpr std::size_t kCatalogueSize = sizeof(kCatalogue) / sizeof(kCatalogue[0]);
// Adding or dropping a list row stops the build until this number is changed too.
static_assert(kCatalogueSize == 204, "the message list must hold the 204 messages");

// Filled once, on the first call; ids without a message stay null. Each listed id must be below
// kMessageIdEnd, because it indexes the array unchecked.
const CatalogueEntry* const* slots() {
    static const CatalogueEntry* table[kMessageIdEnd] = {};
    static const bool filled = [] {
        for (const CatalogueEntry& e : kCatalogue) table[e.id] = &e;
        return true;
    }();
    (void)filled;
    return table;
}

}  // namespace

const CatalogueEntry* catalogueBegin() { return kCatalogue; }
std::size_t catalogueSize() { return kCatalogueSize; }

const CatalogueEntry* catalogueEntry(int id) {
    if (id < 0 || id >= kMessageIdEnd) return nullptr;
    return slots()[id];
}

// The caller owns the packet, and an unknown id gives null. An id listed twice would be a
// duplicate case and fail to compile.
std::unique_ptr<PacketInterface> newPacket(int id) {
    switch (id) {
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) \
    case id:                                                       \
        return std::make_unique<Pkt##dir##_##name>();
#include "net/messages/message_list.def"
#undef NET_MSG
        default: return nullptr;
    }
}

}  // namespace net

const MsgPairData* GetMsgPairData(int& count) {
    // The pair table's request ids in its published order, repeats included
    // (the loader keeps the first row of an id; the repeats are identical).
    // Each request is answered by the next id; the flags are the catalogue's.
    static const int kRequests[] = {
        4,   6,   8,   33,  14,  0,   17,  10,  12,  14,  31,  29,  19,  21,  25,  27,  76,  78,  80,  82,  84,
        187, 189, 191, 193, 195, 197, 55,  57,  60,  62,  65,  67,  69,  71,  73,  123, 125, 127, 135, 137, 139,
        141, 143, 145, 147, 149, 151, 129, 19,  33,  53,  164, 17,  21,  0,   49,  89,  91,  93,  95,  101, 97,
        99,  103, 105, 107, 109, 111, 113, 115, 153, 155, 133, 51,  53,  170, 172, 47,  35,  37,  39,  35,  37,
        39,  41,  43,  168, 166, 158, 162, 115, 45,  23,  174, 176, 178, 180, 183, 160, 185, 199, 201, 203, 205,
    };
    // Built on the first call and kept until exit, so callers may hold the pointer but must not
    // free it.
    static const std::vector<MsgPairData> rows = [] {
        std::vector<MsgPairData> r;
        for (int id : kRequests) {
            const net::CatalogueEntry* e = net::catalogueEntry(id);
            // Ids that fail this test are skipped, which is why count comes from rows and not from
            // kRequests.
            if (e && e->direction == net::Direction::CLIENT_TO_SERVER && e->reply_id >= 0)
                r.push_back(MsgPairData{e->id, e->reply_id, e->resend, e->no_wait});
        }
        return r;
    }();
    count = static_cast<int>(rows.size());
    return rows.data();
}

// Client messages expand to nothing here, so they get no factory. __LINE__ is the row's line in
// message_list.def, and the new factories are left with the manager.
void GameSerPktFactoryManager::RegisterPkt() {
    PktFactoryMgr& mgr = Instance();
    mgr.init(0, net::kMessageIdEnd);
#define NET_REG_SC(name) mgr.RegPktFactory(new PktSC_##name##IPktFactory(), __LINE__);
#define NET_REG_CS(name)
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) NET_REG_##dir(name)
#include "net/messages/message_list.def"
#undef NET_MSG
#undef NET_REG_SC
#undef NET_REG_CS
}
