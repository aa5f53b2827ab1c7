// The drawing surface as the stage sees it: its size in pixels, and the hand
// back to the platform when the stage ends (on the device that ends the
// process; the desktop host stops its loop).
#pragma once

#include <functional>

#include "engine/base/geometry.h"

namespace eng {

class View {
public:
    void setFrameSize(float width, float height) { m_frameSize = Size(width, height); }
    Size frameSize() const { return m_frameSize; }

    void setEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }
    void end() {
        m_ended = true;
        if (m_onEnd) m_onEnd();
    }
    bool ended() const { return m_ended; }

private:
    Size m_frameSize;
    std::function<void()> m_onEnd;
    bool m_ended = false;
};

}  // namespace eng
