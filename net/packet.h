// Message classes and their factories.
//
// Every game message is a class `PktCS_<name>` (client to server) or
// `PktSC_<name>` (server to client), generated from the message list
// (net/messages/message_list.def) as a `net::Packet` over its body struct
// `XNetProto::CS_<name>` / `XNetProto::SC_<name>`. The body is public as
// `body`; its fields are read and written directly.
//
// Received messages are never allocated per frame: each server message has a
// factory (`PktSC_<name>IPktFactory`) owning one object that `build_packet`
// clears and hands out again. A handler must copy what it keeps.
//
// Dispatch: each class has a static `s_OpHandler` that the handler units set
// at start-up; without one, `handler` writes a warning line to standard error
// and answers 2 (close the connection).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "net/codec.h"

class Connector;

class PacketInterface {
public:
    virtual ~PacketInterface() = default;
    // Back to the defaults of a new message (the version and flags stay).
    virtual void clear() {}
    // Decodes the body from the front of the ring over what it held, as
    // clear() followed by a decode would; returns the bytes taken.
    virtual int rcv(zun_recv_buffer& ring) = 0;
    // Appends the encoded body; returns the bytes committed (0 when the ring
    // refused them).
    virtual int snd(zun_send_buffer& ring) const = 0;
    // Runs the installed handler: 0 go on, 1 stop until the next tick,
    // 2 close the connection.
    virtual int handler(Connector* connector) = 0;
    virtual int get_id() const = 0;
    // Encoded body length.
    virtual int get_size() const = 0;
    virtual std::uint8_t get_flags() const { return 0; }
    virtual bool chk() { return true; }
    virtual void set_flags(std::uint8_t) {}
    virtual std::uint32_t get_version() const = 0;
    virtual void set_version(std::uint32_t v) = 0;

    // The class name ("PktSC_Login") and the body's row table, for logs and
    // generic tools (the test server, the round-trip tests).
    virtual const char* get_name() const = 0;
    virtual const net::RecordDesc& body_desc() const = 0;
    virtual void* body_ptr() = 0;
    const void* body_ptr() const { return const_cast<PacketInterface*>(this)->body_ptr(); }
    // Encodes the body into `out` (no frame header); returns the bytes written.
    virtual std::uint32_t encode_body(net::ByteSink& out) const = 0;
    // The pre-serialised payload when the message sends one instead of its
    // body, else null.
    virtual const codec_buffer* preserialised_payload() const = 0;
};

class PacketFactoryInterface {
public:
    virtual ~PacketFactoryInterface() = default;
    virtual PacketInterface* build_packet() = 0;
    // The object a received frame is decoded into. Its rcv clears the body
    // while decoding, so a factory may hand it over without clearing it.
    virtual PacketInterface* build_packet_to_receive() { return build_packet(); }
    virtual void destroy_packet(PacketInterface* p) = 0;
    // Largest body a frame of this id may carry.
    virtual int get_max_size() const = 0;
    virtual int get_id() const = 0;
};

namespace net {

// The staging writer of `snd` and of the frame encoder; one per thread, since
// the test server encodes on its own thread.
ByteWriter& stagingWriter();

// The empty payload of a message whose payload was never written.
const codec_buffer& emptyPayload();

// Largest body accepted for a message: what its capacities allow, and never
// less than the codec buffer, so no body of 65,536 bytes or less is refused as
// too long (a body that does not match its struct fails the length check).
int maxFrameBody(const RecordDesc& desc);

template <class Self, class Body, int Id>
class Packet : public PacketInterface {
public:
    using body_type = Body;
    using OpHandler = int (*)(Self* message, Connector* connector);
    static constexpr int kId = Id;
    static inline OpHandler s_OpHandler = nullptr;

    Packet() { net::resetBody(desc(), &body); }

    static const RecordDesc& desc() { return netRecordDesc(static_cast<const Body*>(nullptr)); }

    // Only the used part of the body is reset: list items past their counts
    // still hold the defaults the constructor gave them.
    void clear() override {
        net::clearBody(desc(), &body);
        m_preserialised = 0;
    }
    int rcv(zun_recv_buffer& ring) override {
        bool cutShort = false;
        const int taken = net::redecodeBody(desc(), &body, ring, cutShort);
        // A list cut short is no message of this kind, whatever its length.
        return cutShort ? -1 : taken;
    }
    int snd(zun_send_buffer& ring) const override {
        if (m_preserialised) {
            const codec_buffer& payload = *preserialised_payload();
            if (payload.unread() == 0) return 0;
            return ring.commit(payload.unread_data(), payload.unread());
        }
        ByteWriter& stage = stagingWriter();
        stage.clear();
        const std::uint32_t n = net::encodeBody(desc(), &body, stage);
        // A body must fit one codec buffer, whatever its struct allows.
        if (n > kCodecBufferSize || n != static_cast<std::uint32_t>(get_size())) return 0;
        if (n == 0) return 0;
        return ring.commit(stage.data(), n);
    }
    int handler(Connector* connector) override {
        if (Self::s_OpHandler) return Self::s_OpHandler(static_cast<Self*>(this), connector);
        std::fprintf(stderr, "NETWORK WARNING handler: %s message no process!\n", Self::kClassName);
        return 2;
    }
    int get_id() const override { return Id; }
    int get_size() const override {
        if (m_preserialised) return static_cast<int>(preserialised_payload()->unread());
        return net::bodySize(desc(), &body);
    }
    std::uint8_t get_flags() const override { return m_preserialised; }
    void set_flags(std::uint8_t f) override { m_flags = f; }
    std::uint32_t get_version() const override { return m_version; }
    void set_version(std::uint32_t v) override { m_version = v; }
    const char* get_name() const override { return Self::kClassName; }
    const RecordDesc& body_desc() const override { return desc(); }
    void* body_ptr() override { return &body; }
    std::uint32_t encode_body(ByteSink& out) const override { return net::encodeBody(desc(), &body, out); }
    const codec_buffer* preserialised_payload() const override {
        if (!m_preserialised) return nullptr;
        return m_payload ? m_payload.get() : &emptyPayload();
    }

    // The pre-serialised payload: when the flag is set, `snd` sends the
    // payload's unread bytes instead of encoding the body. Held outside the
    // message and made on first use, so a message costs its body only.
    codec_buffer& payload() {
        if (!m_payload) m_payload = std::make_unique<codec_buffer>();
        return *m_payload;
    }
    void set_preserialised(std::uint8_t on) { m_preserialised = on; }

private:
    std::uint32_t m_version = 0;
    std::uint8_t m_flags = 0;

public:
    Body body;

private:
    std::unique_ptr<codec_buffer> m_payload;
    std::uint8_t m_preserialised = 0;
};

template <class P>
class PacketFactory final : public PacketFactoryInterface {
public:
    PacketInterface* build_packet() override {
        m_packet.clear();
        return &m_packet;
    }
    PacketInterface* build_packet_to_receive() override {
        m_packet.set_preserialised(0);
        return &m_packet;
    }
    void destroy_packet(PacketInterface*) override {}
    int get_max_size() const override { return maxFrameBody(P::desc()); }
    int get_id() const override { return P::kId; }

private:
    P m_packet;
};

}  // namespace net
