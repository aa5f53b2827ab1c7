#include "engine/scene/offscreen_target.h"

#include "engine/base/diagnostics.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
OffscreenTarget* g_current = nullptr;
}

OffscreenTarget* OffscreenTarget::current() { return g_current; }

OffscreenTarget::~OffscreenTarget() {
    if (m_begun) end();
}

OffscreenTarget* OffscreenTarget::create(int width, int height) {
    auto* t = new OffscreenTarget();
    if (!t->init(width, height)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool OffscreenTarget::init(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    return true;
}

void OffscreenTarget::begin() {
    if (m_begun) return;
    m_begun = true;
    m_previous = g_current;
    g_current = this;
}

void OffscreenTarget::beginWithClear(const Color4F&) { begin(); }

void OffscreenTarget::end() {
    if (!m_begun) return;
    m_begun = false;
    g_current = m_previous;
    m_previous = nullptr;
}

bool OffscreenTarget::readPixels(Image&) { return false; }

}  // namespace eng
