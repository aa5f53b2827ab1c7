// The scroll bar beside a list or a note pad: a base sprite (z-order 0) and a
// bar sprite (z-order 1) stretched to the bar's thickness, the base to the
// whole length and the bar to the visible fraction of it. List type InRows (1)
// makes a horizontal bar (rotated -90 degrees), any other a vertical one.
//
// The owner feeds `updateBar` with its scroll offset and content length. The
// bar hides while the content fits and is not scrolled.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace eng {
class Sprite;
}

class CCSideBar : public eng::Node {
public:
    CCSideBar() = default;
    // An empty bar whose sprites the texture setters make later.
    static CCSideBar* create();
    // Autoreleased, or null when the bar image does not load.
    static CCSideBar* create(const char* baseFile, const char* barFile, float thickness, const eng::Size& size);
    // Both names must be given (the assertion box otherwise). False when a
    // bar exists already or its image does not load.
    bool initWithBase(const char* baseFile, const char* barFile, float thickness, const eng::Size& size);

    void setAllSize(float thickness, const eng::Size& size, bool flip);
    // Places and scales the bar and the base for the current size.
    void setBarAndBase(bool flip);
    // Without a sprite and without a file nothing happens; without a sprite
    // one is made; an empty file clears the sprite's texture and stops there.
    void setBarTexture(const char* file, bool flip);
    void setBaseTexture(const char* file, bool flip);
    // `offset`: how far the content is scrolled from its start; `total`: the
    // content length (both points along the bar).
    void updateBar(float offset, float total);

    int getListType() const { return m_listType; }
    void setListType(int type) { m_listType = type; }

    float thickness() const { return m_thickness; }
    float fullLengthScale() const { return m_fullScale; }
    float visibleFraction() const { return m_fraction; }
    eng::Sprite* bar() const { return m_bar; }
    eng::Sprite* base() const { return m_base; }

private:
    bool horizontal() const { return m_listType == 1; }
    // The sprite in a slot made from or retextured with `file`.
    void setSlotTexture(eng::Sprite*& slot, const char* file, int z, bool flip);

    float m_thickness = 0;
    eng::Sprite* m_bar = nullptr;  // children, held through the child list
    eng::Sprite* m_base = nullptr;
    float m_fullScale = 1.0f;
    float m_fraction = 1.0f;
    int m_listType = 0;
};
