// The 8-bit RGB colour shared by nodes and by the game's text helpers, kept in
// the lowest layer so both see one definition.
#pragma once

#include <cstdint>

namespace eng {

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};

}  // namespace eng
