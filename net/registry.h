// The registry of received messages, indexed by id.
//
// One factory per server message; the receive loop asks it whether an id is
// in range, how large a body may be, and for the one reusable object of an id.
// Failures write one line to the engine log and return null or -1.
#pragma once

#include <memory>

#include "net/packet.h"

class PktFactoryMgr {
public:
    PktFactoryMgr() = default;
    ~PktFactoryMgr();
    PktFactoryMgr(const PktFactoryMgr&) = delete;
    PktFactoryMgr& operator=(const PktFactoryMgr&) = delete;

    // Keeps ids base <= id < count, all slots empty; returns 1.
    int init(int base, int count);
    // Takes ownership; stores the factory at its get_id (ignored, and the
    // factory deleted, when that id is out of range). `line` is not used.
    void RegPktFactory(PacketFactoryInterface* factory, int line);
    void UnRegPktFactory(int id);
    // Range test only: base <= id < count.
    bool Chk(int id) const;
    PacketInterface* BuildPacket(int id);
    // The same for a received frame: the object is not cleared first, since
    // its rcv clears the body in the pass that decodes it.
    PacketInterface* BuildPacketToReceive(int id);
    int GetPktMaxSize(int id) const;
    void DestroyPkt(PacketInterface* packet);
    bool HasFactory(int id) const;

private:
    PacketFactoryInterface* factoryToBuild(int id) const;

    int m_base = 0;
    int m_count = 0;
    std::unique_ptr<std::unique_ptr<PacketFactoryInterface>[]> m_pFactories;
};

class GameSerPktFactoryManager {
public:
    // The one registry of the game, empty until RegisterPkt.
    static PktFactoryMgr& Instance();
    // init(0, 207) and one factory for each server message. Calling it again
    // rebuilds the registry.
    static void RegisterPkt();
};
