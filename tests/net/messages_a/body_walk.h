// Test helpers that walk a body through its field rows: a filler with edge
// values and a comparer that also looks at list items past the count.
#pragma once

#include <string>

#include "net/codec.h"

namespace msgsa {

// Fills every field with values away from the defaults: integer extremes,
// UTF-8 texts (cut to 511 bytes when `full`), lists with one item, or at
// capacity when `full`.
void fillBody(const net::RecordDesc& desc, void* body, unsigned& seed, bool full);

// True when every field is equal, list items up to the capacity included (not
// only up to the count). Writes the first difference's path into `where`.
bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b, std::string& where);

// Hex text "00 06 ..." of bytes, and bytes of hex text (spaces ignored).
std::string toHex(const std::string& bytes);
std::string fromHex(const char* text);

}  // namespace msgsa
