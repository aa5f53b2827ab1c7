// Helpers of the combat, dungeon and arena message tests.
#pragma once

#include <cstdint>
#include <string>

#include "net/codec.h"
#include "net/messages/combat_state.h"

class PacketInterface;

namespace msgsb {

// "00 06 ..." -> bytes (spaces ignored), and back.
std::string fromHex(const char* text);
std::string toHex(const std::string& bytes);

// The encoded body of a message or record.
std::string bodyOf(const PacketInterface& m);
std::string encoded(const net::RecordDesc& desc, const void* body);

// Decodes bytes into a body; returns the bytes taken.
int decodeInto(const net::RecordDesc& desc, void* body, const std::string& bytes);

// Fills every field that the rows describe with values away from the
// defaults; lists get a few items, or their capacity when `full`. Custom
// fields (the state-change tree) are left alone.
void fillRows(const net::RecordDesc& desc, void* body, unsigned& seed, bool full);

// True when every field is equal, list items up to the capacity included
// (not only up to the count); texts compare by their characters.
bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b);

// A state-change tree in which every list holds its capacity along one path
// (item 0, queue 0, group 0, batch 0, entry 0) and one element elsewhere.
void fillFullTree(XNetProto::SC_Combat_State_Changed& body);

template <class T>
const net::RecordDesc& descOf() {
    return netRecordDesc(static_cast<const T*>(nullptr));
}

}  // namespace msgsb
