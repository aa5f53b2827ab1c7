// Fuzz target for the receive loop: arbitrary bytes, delivered in arbitrary
// pieces, must never crash, read past a frame, or leave a refused frame in the
// ring.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/diagnostics.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/registry.h"

namespace {

struct Setup {
    Setup() {
        eng::setBoxSink([](const eng::BoxRecord&) {});
        eng::setLogSink([](const std::string&) {});
        GameSerPktFactoryManager::RegisterPkt();
        // Every server message gets a handler that accepts it.
#define NET_SET_SC(name) PktSC_##name::s_OpHandler = [](PktSC_##name*, Connector*) { return 0; };
#define NET_SET_CS(name)
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) NET_SET_##dir(name)
#include "net/messages/message_list.def"
#undef NET_MSG
#undef NET_SET_SC
#undef NET_SET_CS
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    static Connector connector;
    zun_recv_buffer ring;
    bool closed = false;
    net::ReceiveHooks hooks;
    hooks.closeWithError = [&] { closed = true; };
    // The first byte of each piece gives the length of the piece that follows.
    size_t at = 0;
    while (at < size) {
        const size_t piece = std::min<size_t>(size - at - 1, data[at] + 1u);
        ++at;
        if (piece == 0) break;
        if (ring.append(data + at, static_cast<uint32_t>(piece)) == 0) break;
        at += piece;
        closed = false;
        net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), hooks);
        // A refused frame never stays behind to be met again.
        if (closed && ring.length() != 0) std::abort();
    }
    return 0;
}
