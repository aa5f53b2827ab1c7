// Frames on the wire: an 11-byte header and the body.
//
//   offset 0  u32  0x01000600 (bytes 00 06 00 01)
//          4  u8   flags (0 for every message of this program)
//          5  u32  total length, header included
//          9  u16  message id
//
// little-endian and unaligned. The send path builds header and body in one
// block and commits it whole, so a frame that does not fit is refused and
// reported, never half queued. The receive loop cuts complete frames off the
// receive ring, decodes each into the registry's reusable object (reads bounded
// to the frame's body), hands it to its handler and reports it handled.
//
// A frame that cannot be handled (unknown id, a total length below 11 or above
// what the message may carry, no factory, a body that does not decode to its
// length) shows the recorder's box once and closes the connection with an
// error; the receive ring is emptied, so the box is never shown again for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "net/packet.h"
#include "net/ring_buffer.h"

class Connector;
class PktFactoryMgr;

namespace net {

constexpr std::uint32_t kFrameMagic = 0x01000600;
constexpr std::uint32_t kFrameHeaderSize = 11;

struct FrameHeader {
    std::uint32_t magic = kFrameMagic;
    std::uint8_t flags = 0;
    std::uint32_t total = 0;
    std::uint16_t id = 0;
};

void writeHeader(std::uint8_t out[kFrameHeaderSize], const FrameHeader& h);
FrameHeader readHeader(const std::uint8_t in[kFrameHeaderSize]);

// Header and body of `message` appended to `out`; false (out unchanged) when
// the body does not encode to its get_size.
bool encodeFrame(const PacketInterface& message, std::string& out);

// The send callback: the whole frame into the ring in one commit. True when
// the frame was queued whole.
bool SendMessageFrame(const PacketInterface* message, zun_send_buffer& ring);

// What the receive loop tells the network manager.
struct ReceiveHooks {
    // A message was decoded and handled (the manager's RemoveAckMsg).
    std::function<void(int id)> handled;
    // A handler answered 2: end the reply wait with success, close cleanly.
    std::function<void()> closeClean;
    // A frame could not be handled, or a handler failed: end the wait
    // without success, close with an error.
    std::function<void()> closeWithError;
};

// The receive callback: handles the complete frames in the ring, in order.
// Always returns true.
bool ReceiveFrames(Connector& connector, zun_recv_buffer& ring, PktFactoryMgr& registry, const ReceiveHooks& hooks);

}  // namespace net
