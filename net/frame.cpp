#include "net/frame.h"

#include <cstring>
#include <memory>
#include <new>

#include "net/connector.h"
#include "net/network_debug.h"
#include "net/registry.h"

namespace net {

void writeHeader(std::uint8_t out[kFrameHeaderSize], const FrameHeader& h) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(h.magic >> (8 * i));
    out[4] = h.flags;
    for (int i = 0; i < 4; ++i) out[5 + i] = static_cast<std::uint8_t>(h.total >> (8 * i));
    out[9] = static_cast<std::uint8_t>(h.id);
    out[10] = static_cast<std::uint8_t>(h.id >> 8);
}

FrameHeader readHeader(const std::uint8_t in[kFrameHeaderSize]) {
    FrameHeader h;
    h.magic =
        std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
    h.flags = in[4];
    h.total =
        std::uint32_t(in[5]) | std::uint32_t(in[6]) << 8 | std::uint32_t(in[7]) << 16 | std::uint32_t(in[8]) << 24;
    h.id = static_cast<std::uint16_t>(in[9] | in[10] << 8);
    return h;
}

namespace {

// Encodes header + body into the staging writer; returns the frame length or
// 0 when the body did not encode to its announced size.
std::uint32_t stageFrame(const PacketInterface& message) {
    ByteWriter& stage = stagingWriter();
    stage.clear();
    const int size = message.get_size();
    if (size < 0 || std::uint64_t(size) + kFrameHeaderSize > kCodecBufferSize) return 0;
    FrameHeader h;
    h.flags = message.get_flags();
    h.total = static_cast<std::uint32_t>(size) + kFrameHeaderSize;
    h.id = static_cast<std::uint16_t>(message.get_id());
    std::uint8_t head[kFrameHeaderSize];
    writeHeader(head, h);
    stage.put(head, kFrameHeaderSize);
    std::uint32_t body = 0;
    if (const codec_buffer* payload = message.preserialised_payload()) {
        stage.put(payload->unread_data(), payload->unread());
        body = payload->unread();
    } else {
        body = net::encodeBody(message.body_desc(), message.body_ptr(), stage);
    }
    if (body != static_cast<std::uint32_t>(size)) return 0;
    return h.total;
}

}  // namespace

bool encodeFrame(const PacketInterface& message, std::string& out) {
    const std::uint32_t n = stageFrame(message);
    if (n == 0) return false;
    out.append(reinterpret_cast<const char*>(stagingWriter().data()), n);
    return true;
}

bool SendMessageFrame(const PacketInterface* message, zun_send_buffer& ring) {
    if (!message) return false;
    const std::uint32_t n = stageFrame(*message);
    if (n == 0) return false;
    return ring.commit(stagingWriter().data(), n) == static_cast<int>(n);
}

namespace {

void closeAfterError(Connector& connector, zun_recv_buffer& ring, const ReceiveHooks& hooks) {
    if (hooks.closeWithError) hooks.closeWithError();
    connector.disconnect();
    // Nothing of this connection's stream is met again.
    ring.clear();
}

}  // namespace

namespace {

// Hands a built message back to its factory whichever way the loop leaves.
struct ReturnToFactory {
    PktFactoryMgr* registry;
    void operator()(PacketInterface* message) const { registry->DestroyPkt(message); }
};
using BuiltPacket = std::unique_ptr<PacketInterface, ReturnToFactory>;

}  // namespace

bool ReceiveFrames(Connector& connector, zun_recv_buffer& ring, PktFactoryMgr& registry, const ReceiveHooks& hooks) {
    CNetworkDebug* debug = CNetworkDebug::Shared();
    try {
        for (;;) {
            if (ring.length() < kFrameHeaderSize) return true;
            std::uint8_t head[kFrameHeaderSize];
            if (!ring.peek(head, kFrameHeaderSize)) return true;
            const FrameHeader h = readHeader(head);
            const int id = h.id;
            if (!registry.Chk(id)) {
                debug->ShowRecvMsgError(id, "Msg NoRegister!", 0, 0);
                closeAfterError(connector, ring, hooks);
                return true;
            }
            // The body length is the header's total less the header, read as
            // a signed 32-bit number: the boxes show it exactly so.
            const std::int32_t body = static_cast<std::int32_t>(h.total - kFrameHeaderSize);
            const int maxSize = registry.GetPktMaxSize(id);
            if (body > maxSize) {
                debug->ShowRecvMsgError(id, "Msg MaxSize Error!", body, maxSize);
                closeAfterError(connector, ring, hooks);
                return true;
            }
            // A frame the receive ring can never hold whole would wait for
            // ever: refused like any other oversized body.
            const std::int64_t ringLimit = std::int64_t(ring.maximum()) - 1 - kFrameHeaderSize;
            if (body > ringLimit) {
                debug->ShowRecvMsgError(id, "Msg MaxSize Error!", body, static_cast<int>(ringLimit));
                closeAfterError(connector, ring, hooks);
                return true;
            }
            if (body < 0) {
                // A total length below the header (or beyond any signed
                // length): the frame boundaries are lost. The id bytes did
                // arrive, so the id is among the last received.
                debug->AddRevcMsgID(id);
                debug->ShowRecvMsgError(id, "Msg Size Error!", body, maxSize);
                closeAfterError(connector, ring, hooks);
                return true;
            }
            if (ring.length() < h.total) return true;  // the rest comes later
            BuiltPacket message(registry.BuildPacketToReceive(id), ReturnToFactory{&registry});
            if (!message) {
                debug->ShowRecvMsgError(id, "Build Failed!", body, maxSize);
                closeAfterError(connector, ring, hooks);
                return true;
            }
            debug->AddRevcMsgID(id);
            int count = 0;
            if (ring.skip(kFrameHeaderSize)) {
                zun_recv_buffer::ReadLimit limit(ring, static_cast<std::uint32_t>(body));
                count = message->rcv(ring);
            }
            // Every byte of the body decoded, and the body holds every field
            // of its message (a short body leaves fields unread).
            if (count != body || message->get_size() != body) {
                debug->ShowRecvMsgError(id, "Msg Size Error!", body, maxSize);
                message.reset();
                closeAfterError(connector, ring, hooks);
                return true;
            }
            debug->AddRecvBytes(h.total);
            const int result = message->handler(&connector);
            message.reset();
            if (hooks.handled) hooks.handled(id);
            if (result == 1) return true;
            if (result == 2) {
                if (hooks.closeClean) hooks.closeClean();
                connector.disconnect();
                return true;
            }
        }
    } catch (...) {
        // A handler that fails (an allocation, for instance) ends the link with an
        // error rather than the game; its message has gone back to its factory.
        if (hooks.closeWithError) hooks.closeWithError();
        connector.disconnect();
        return true;
    }
}

}  // namespace net
