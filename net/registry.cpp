/*
 * Keeps one owned factory per message id and passes building, size queries and destruction on to
 * the factory in that id's slot. init has to run before anything is registered, since until then
 * the range test rejects every id. The build, size and destroy calls test the range before
 * touching the slot, and log either failure. The functions in net supply shared codec objects and
 * a frame size bound.
 */
#include "net/registry.h"

#include "engine/base/diagnostics.h"

PktFactoryMgr::~PktFactoryMgr() = default;

int PktFactoryMgr::init(int base, int count) {
    // count is the end of the id range, not its length: base 5 and count 8 accept ids 5, 6 and 7,
    // and slots 0 to 4 stay unused.
    m_base = base;
    m_count = count > 0 ? count : 0;
    // Replacing the array also deletes the factories still held in the old one.
    m_pFactories.reset(new std::unique_ptr<PacketFactoryInterface>[m_count]);
    return 1;
}

void PktFactoryMgr::RegPktFactory(PacketFactoryInterface* factory, int /*line*/) {
    // Ownership is taken before the checks, so an early return deletes the factory.
    std::unique_ptr<PacketFactoryInterface> owned(factory);
    if (!factory) return;
    const int id = factory->get_id();
    if (!Chk(id)) return;
    // A factory already registered under this id is deleted here.
    m_pFactories[id] = std::move(owned);
}

void PktFactoryMgr::UnRegPktFactory(int id) {
    if (Chk(id)) m_pFactories[id].reset();
}

bool PktFactoryMgr::Chk(int id) const { return id >= m_base && id < m_count; }

bool PktFactoryMgr::HasFactory(int id) const { return Chk(id) && m_pFactories[id] != nullptr; }

PacketFactoryInterface* PktFactoryMgr::factoryToBuild(int id) const {
    if (!Chk(id)) {
        eng::logLine("PktFactoryMgr::BuildPacket id Error! id=%d", id);
        return nullptr;
    }
    if (!m_pFactories[id]) {
        eng::logLine("PktFactoryMgr::BuildPacket m_pFactories[id] is Null! id=%d", id);
        return nullptr;
    }
    return m_pFactories[id].get();
}

PacketInterface* PktFactoryMgr::BuildPacket(int id) {
    PacketFactoryInterface* factory = factoryToBuild(id);
    return factory ? factory->build_packet() : nullptr;
}

PacketInterface* PktFactoryMgr::BuildPacketToReceive(int id) {
    PacketFactoryInterface* factory = factoryToBuild(id);
    return factory ? factory->build_packet_to_receive() : nullptr;
}

int PktFactoryMgr::GetPktMaxSize(int id) const {
    if (!Chk(id)) {
        eng::logLine("PktFactoryMgr::GetPktMaxSize id Error! id=%d", id);
        return -1;
    }
    if (!m_pFactories[id]) {
        eng::logLine("PktFactoryMgr::GetPktMaxSize m_pFactories[id] is Null! id=%d", id);
        return -1;
    }
    return m_pFactories[id]->get_max_size();
}

void PktFactoryMgr::DestroyPkt(PacketInterface* packet) {
    if (!packet) return;
    const int id = packet->get_id();
    if (!Chk(id)) {
        eng::logLine("PktFactoryMgr::DestroyPkt id Error! id=%d", id);
        return;
    }
    if (!m_pFactories[id]) {
        eng::logLine("PktFactoryMgr::DestroyPkt m_pFactories[id] is Null! id=%d", id);
        return;
    }
    m_pFactories[id]->destroy_packet(packet);
}

PktFactoryMgr& GameSerPktFactoryManager::Instance() {
    static PktFactoryMgr registry;
    return registry;
}

namespace net {

// Each thread gets its own writer, so no lock is needed, but nested uses on one thread share its
// contents.
ByteWriter& stagingWriter() {
    thread_local ByteWriter stage;
    return stage;
}

const codec_buffer& emptyPayload() {
    static const codec_buffer empty{};
    return empty;
}

int maxFrameBody(const RecordDesc& desc) {
    const int m = maxBodySize(desc);
    // The casts keep the comparison signed, so a negative m yields the buffer size.
    return m > static_cast<int>(kCodecBufferSize) ? m : static_cast<int>(kCodecBufferSize);
}

}  // namespace net
