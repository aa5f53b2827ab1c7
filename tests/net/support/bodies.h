// Helpers of the network tests that build, fill, encode and compare message
// bodies by walking their field rows, so one set serves every message group.
#pragma once

#include <cstdint>
#include <string>

#include "net/codec.h"
#include "net/messages/combat_state.h"

class PacketInterface;

namespace nettest {

// "00 06 00 01" -> bytes (spaces ignored), and bytes -> "00 06 00 01".
std::string hex(const char* text);
std::string toHex(const std::string& bytes);

// The encoded body of a message or record.
std::string bodyOf(const PacketInterface& m);
std::string encoded(const net::RecordDesc& desc, const void* body);

// Decodes bytes into a body; returns the bytes taken.
int decodeInto(const net::RecordDesc& desc, void* body, const std::string& bytes);

template <class T>
const net::RecordDesc& descOf() {
    return netRecordDesc(static_cast<const T*>(nullptr));
}

// What the filler puts into the fields.
enum class FillValues {
    // Never a default (no 0, no all-ones pattern); lists get two items and
    // texts up to 511 ASCII letters: shows a field that is lost or cleared.
    NON_DEFAULT,
    // Integer extremes and UTF-8 texts (past 511 bytes when full, to be cut);
    // lists get one item: shows a field that is sized or cut wrongly.
    EDGES,
};

// Fills every field the rows describe; lists get their capacity when `full`.
// Hand-written fields (the state-change tree) are left alone. `seed` moves on
// with every value, so consecutive calls fill differently.
void fillBody(const net::RecordDesc& desc, void* body, unsigned& seed, bool full,
              FillValues values = FillValues::NON_DEFAULT);

// True when every field is equal, list items up to the capacity included
// (not only up to the count); texts compare by their characters. The first
// form writes the path of the first difference into `where`.
bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b, std::string& where);
bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b);

// A state-change tree in which every list holds its capacity along one path
// (item 0, queue 0, group 0, batch 0, entry 0) and one element elsewhere.
void fillFullTree(XNetProto::SC_Combat_State_Changed& body);

}  // namespace nettest
