// The colour-and-opacity protocol: nodes that carry a colour and an opacity
// of their own (and may pass them on to what they hold) implement it.
#pragma once

#include <cstdint>

#include "engine/scene/sprite.h"

namespace eng {

class RGBAProtocol {
public:
    virtual ~RGBAProtocol() = default;
    virtual Color3B getColor() const = 0;
    virtual void setColor(const Color3B& color) = 0;
    virtual std::uint8_t getOpacity() const = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool on) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
};

// An opacity alone, for nodes that are not colour-protocol nodes but can be
// faded (a label that tints its own glyphs).
class OpacityHolder {
public:
    virtual ~OpacityHolder() = default;
    virtual std::uint8_t getOpacity() const = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
};

}  // namespace eng
