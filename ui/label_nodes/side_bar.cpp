/*
 * Stretches two sprites into a scroll bar and moves one of them as the content scrolls.
 * setBarAndBase derives the scales from the node's size and the pictures' sizes, and must run
 * again whenever either changes. updateBar then combines the stored full-length scale with the
 * visible fraction, so a later layout keeps the bar's length. The content height is the bar's
 * length in both orientations.
 */
#include "ui/label_nodes/side_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_store.h"
#include "engine/scene/sprite.h"

CCSideBar* CCSideBar::create() {
    auto* bar = new CCSideBar();
    bar->autorelease();
    return bar;
}

CCSideBar* CCSideBar::create(const char* baseFile, const char* barFile, float thickness, const eng::Size& size) {
    auto* bar = new CCSideBar();
    if (!bar->initWithBase(baseFile, barFile, thickness, size)) {
        // Not yet autoreleased at this point, so the failed bar has to be released by hand.
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool CCSideBar::initWithBase(const char* baseFile, const char* barFile, float thickness, const eng::Size& size) {
    ENG_ASSERT_BOX(baseFile && barFile);
    if (!baseFile || !barFile) return false;
    if (!m_base) {
        m_base = eng::Sprite::create(baseFile);
        // A base that does not load is tolerated and the bar works alone; a bar sprite that does
        // not load makes the call fail.
        if (m_base) addChild(m_base, 0);
    }
    if (m_bar) return false;
    m_bar = eng::Sprite::create(barFile);
    if (!m_bar) return false;
    addChild(m_bar, 1);
    setAllSize(thickness, size, false);
    return true;
}

void CCSideBar::setAllSize(float thickness, const eng::Size& size, bool flip) {
    // Size and thickness must be stored first, since setBarAndBase reads both.
    setContentSize(size);
    m_thickness = thickness;
    setBarAndBase(flip);
}

void CCSideBar::setBarAndBase(bool flip) {
    const eng::Size s = contentSize();
    auto place = [&](eng::Sprite* sprite) {
        if (horizontal()) {
            // Both orientations anchor at the picture's top edge, so scaling keeps the start of
            // the bar fixed and moves its far end. The rotation lays the length along x, the axis
            // updateBar moves in this case.
            sprite->setAnchorPoint(eng::Point(flip ? 1.0f : 0.0f, 1.0f));
            sprite->setPosition(0, 0);
            sprite->setRotation(-90.0f);
        } else {
            sprite->setAnchorPoint(eng::Point(flip ? 0.0f : 1.0f, 1.0f));
            sprite->setPosition(s.width, s.height);
        }
    };
    // A sprite without a picture has no size to scale from.
    auto ratio = [](float want, float have) { return have != 0 ? want / have : 1.0f; };
    if (m_bar) {
        place(m_bar);
        const eng::Size b = m_bar->contentSize();
        m_bar->setScaleX(ratio(m_thickness, b.width));
        // A length of 200 and a picture 50 high give a full scale of 4; at a visible fraction of
        // 0.25 the bar is scaled by 1 and is 50 long.
        m_fullScale = ratio(s.height, b.height);
        m_bar->setScaleY(m_fullScale * m_fraction);
    }
    if (m_base) {
        place(m_base);
        const eng::Size b = m_base->contentSize();
        m_base->setScaleX(ratio(m_thickness, b.width));
        m_base->setScaleY(ratio(s.height, b.height));
    }
}

// The slot is a reference to m_bar or m_base, so a sprite made here is stored in that member.
void CCSideBar::setSlotTexture(eng::Sprite*& slot, const char* file, int z, bool flip) {
    const bool named = file && *file;
    if (!slot) {
        if (!named) return;
        slot = eng::Sprite::create(file);
        if (!slot) return;
        if (z)
            addChild(slot, z);
        else
            addChild(slot);
        setBarAndBase(flip);
        return;
    }
    if (!named) {
        slot->setTexture(nullptr);
        return;
    }
    eng::Renderer* r = eng::Renderer::current();
    eng::Texture* tex = r ? r->textures().load(file) : nullptr;
    slot->setTexture(tex);
    // The sprite must cover the whole new picture before setBarAndBase computes scales from its
    // size.
    if (tex) slot->setTextureRect(eng::Rect(0, 0, tex->contentWidth(), tex->contentHeight()));
    setBarAndBase(flip);
}

void CCSideBar::setBarTexture(const char* file, bool flip) { setSlotTexture(m_bar, file, 1, flip); }

void CCSideBar::setBaseTexture(const char* file, bool flip) { setSlotTexture(m_base, file, 0, flip); }

void CCSideBar::updateBar(float offset, float total) {
    // A total of zero or less changes nothing, which also keeps the division below away from zero.
    if (!m_bar || total <= 0.000001f) return;
    const float L = contentSize().height;
    const bool show = !(L >= total && std::fabs(offset) < 0.000001f);
    m_bar->setVisible(show);
    if (m_base) m_base->setVisible(show);
    if (!show) return;
    float length = std::max(total, L);
    // Past either end the length grows by the excess, so the bar shrinks against that end. With L
    // = 100 and a total of 300, an offset of -100 gives 400 and a fraction of 0.25; an offset of
    // 250 gives 350, and the bar still finishes exactly at the end of its track.
    if (offset < 0) {
        length = total - offset;
        offset = 0;
    } else if (length - L < offset) {
        length = offset + L;
    }
    m_fraction = L / length;
    m_bar->setScaleY(m_fraction * m_fullScale);
    if (horizontal())
        m_bar->setPosition(offset * m_fraction, m_bar->position().y);
    else
        m_bar->setPosition(m_bar->position().x, L - offset * m_fraction);
}
