// JSON text that comes from outside the game (a server reply, a downloaded
// file, an animation file in a package) read into a JsonCpp value.
//
// The library underneath throws on some inputs (nesting past its stack
// limit) and recurses once per nesting level, so every parse of outside text
// goes through here: the size and the nesting depth are checked before the
// library sees the text, anything it still throws is caught, and the caller
// gets one outcome and a one-line reason for its own error path.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

#include "engine/base/result.h"

namespace eng {

struct JsonBounds {
    std::size_t maxBytes = 16u << 20;  // larger texts are refused unread
    int maxDepth = 64;                 // arrays and objects inside each other
};

// Parses `size` bytes at `text` into `out` (left null on failure). OK, or
// BAD_INPUT with `reason` (when given) saying what was wrong: too large, too
// deep, or the library's first parse error. Never throws.
Result parseJson(const char* text, std::size_t size, Json::Value& out, std::string* reason = nullptr,
                 const JsonBounds& bounds = JsonBounds());

// The deepest nesting of arrays and objects in the text, brackets inside
// strings not counted; stops counting once past `limit`.
int jsonNestingDepth(const char* text, std::size_t size, int limit);

}  // namespace eng
