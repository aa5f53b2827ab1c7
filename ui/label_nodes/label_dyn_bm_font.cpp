/*
 * Keeps a text as one record per glyph, draws the glyphs as quads in one batch node per font page,
 * and adds colour and effects by range. New text or a new font runs destroyFontChars,
 * createFontChars and updateLabel in that order. The glyph records hold references on cells of the
 * current font, so they must be released before m_conf changes. Layout runs at once, while colour
 * and effect changes set dirty flags that visit works off before drawing.
 */
#include "ui/label_nodes/label_dyn_bm_font.h"

#include <algorithm>
#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/render/renderer.h"
#include "ui/label_nodes/text_codec.h"
#include "ui/sprite_nodes/font_batch_node.h"

namespace {

// Font pixels per point; layout divides by it to place quads. Without a renderer, pixels and
// points are taken as equal.
float contentScale() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

// Makes effect copies fainter than their glyph: 255 becomes 180, and 128 becomes 90.
std::uint8_t effectOpacity(std::uint8_t opacity) {
    return static_cast<std::uint8_t>(static_cast<float>(opacity) * 180.0f / 255.0f);
}

}  // namespace

// ---- range searches

bool findInRange(int g, const CCLabelDynBMFont::RangeList& list, CCLabelDynBMFont::EffectRange* out) {
    // Without a match `out` keeps its old value, and a null `out` just asks whether a range
    // exists. Effects use this search, so the earliest matching range decides.
    for (const auto& r : list)
        if (r.isGlobal() || r.contains(g)) {
            if (out) *out = r;
            return true;
        }
    return false;
}

bool reverseFindInRange(int g, const CCLabelDynBMFont::RangeList& list, CCLabelDynBMFont::EffectRange* out) {
    // Searching from the back lets a later colour range override an earlier one or a global one
    // before it.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->isGlobal() || it->contains(g)) {
            if (out) *out = *it;
            return true;
        }
    return false;
}

bool findGlobalRange(const CCLabelDynBMFont::RangeList& list, CCLabelDynBMFont::EffectRange* out) {
    for (const auto& r : list)
        if (r.isGlobal()) {
            if (out) *out = r;
            return true;
        }
    return false;
}

void removeGlobalRange(CCLabelDynBMFont::RangeList& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return r.isGlobal(); }), list.end());
}

// ---- creation

CCLabelDynBMFont* CCLabelDynBMFont::create() {
    auto* l = new CCLabelDynBMFont();
    // The autorelease pool takes over the creation reference, so a caller that keeps the label
    // must hold its own.
    l->autorelease();
    return l;
}

CCLabelDynBMFont* CCLabelDynBMFont::create(const char* text, const char* fontName, int fontSize, float width,
                                           float height, int alignment, const eng::Point& offset) {
    auto* l = new CCLabelDynBMFont();
    if (!l->initWithString(text, fontName, fontSize, width, height, alignment, offset)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

// The body runs before the members are destroyed, so m_conf is still there to take the cell
// references back.
CCLabelDynBMFont::~CCLabelDynBMFont() { destroyFontChars(); }

bool CCLabelDynBMFont::initWithString(const char* text, const char* fontName, int fontSize, float width, float height,
                                      int, const eng::Point&) {
    if ((text == nullptr) != (fontName == nullptr))
        eng::assertBox(__FILE__, "CCLabelDynBMFont::initWithString", __LINE__);
    m_colorRanges.clear();
    m_shadowRanges.clear();
    m_strokeRanges.clear();
    // Must come before m_conf is replaced below, because the cell references belong to the old
    // font.
    destroyFontChars();
    m_text.clear();
    // Without this, setString would find an empty text equal to the cleared m_text and return
    // before doing any work.
    m_hasText = false;
    // With no name or no positive size the label has no font: it stores its text but creates no
    // glyphs.
    if (fontName && *fontName && fontSize > 0) {
        CCDynBMFontConf* conf = createDynBMFontConf(fontName, fontSize);
        if (!conf) eng::assertBox(__FILE__, "CCLabelDynBMFont::initWithString", __LINE__);
        m_conf = conf;
    } else {
        m_conf.reset();
    }
    // Fractions are cut off, so 100.7 becomes 100. The default of -1 stays negative and means no
    // wrapping.
    m_dimWidth = static_cast<std::int16_t>(width);
    m_dimHeight = static_cast<std::int16_t>(height);
    setString(std::string(text ? text : ""));
    return true;
}

bool CCLabelDynBMFont::initWithString(const char* text, const eng::Size& d, int, int, const char* fontName,
                                      float fontSize) {
    return initWithString(text, fontName, static_cast<int>(fontSize), d.width, d.height, 0, eng::Point());
}

// ---- text

bool CCLabelDynBMFont::setString(const std::u16string& text) {
    // m_hasText tells a label that was never given a text from one whose text is empty.
    if (m_hasText && text == m_text) return false;
    destroyFontChars();
    m_text = text;
    m_hasText = true;
    createFontChars();
    updateLabel();
    return true;
}

bool CCLabelDynBMFont::setString(const std::string& utf8) { return setString(textcodec::utf8ToUtf16(utf8)); }

// Rebuilds glyphs and layout for the unchanged text, which setString would refuse to do.
void CCLabelDynBMFont::updateString() {
    destroyFontChars();
    createFontChars();
    updateLabel();
}

const char* CCLabelDynBMFont::getString() const {
    static std::string shared;
    shared = textcodec::utf16ToUtf8(m_text);
    return shared.c_str();
}

// ---- font

const std::string& CCLabelDynBMFont::getFontName() const {
    // Static, so the returned reference stays valid for a label without a font.
    static const std::string empty;
    return m_conf ? m_conf->getFontName() : empty;
}

float CCLabelDynBMFont::getFontSize() const { return m_conf ? static_cast<float>(m_conf->getFontSize()) : 0.0f; }

void CCLabelDynBMFont::setFontName(const std::string& name) {
    CCDynBMFontConf* conf = createDynBMFontConf(name, static_cast<int>(getFontSize()));
    // Compares font objects, not names: getting the same object back means the glyphs can stay.
    if (conf == m_conf.get()) return;
    // The glyph records point into the old font and hold its cells, so they go before m_conf is
    // switched.
    destroyFontChars();
    m_conf = conf;
    createFontChars();
    updateLabel();
}

void CCLabelDynBMFont::setFontSize(int size) {
    CCDynBMFontConf* conf = createDynBMFontConf(getFontName(), size);
    if (conf == m_conf.get()) return;
    // Same order as in setFontName: release against the old font, switch, then rebuild.
    destroyFontChars();
    m_conf = conf;
    createFontChars();
    updateLabel();
}

// ---- glyphs

CCFontBatchNode* CCLabelDynBMFont::getFontBatchNode(int page) const {
    // Batch nodes are children tagged with their page number. The result is null when no child has
    // that tag or the child is of another type.
    return dynamic_cast<CCFontBatchNode*>(childByTag(page));
}

CCFontBatchNode* CCLabelDynBMFont::createFontBatchNode(int page, eng::Texture* texture) {
    // A page keeps its first batch node; `texture` matters only when the page has none yet.
    if (CCFontBatchNode* b = getFontBatchNode(page)) return b;
    CCFontBatchNode* b = CCFontBatchNode::create(texture, 30);
    if (b) addChild(b, 0, page);
    return b;
}

void CCLabelDynBMFont::createFontChars() {
    m_glyphs.clear();
    if (!m_hasText || !m_conf) return;
    const float k = contentScale();
    int g = 0;
    // A record is stored even for a character the font cannot give, so that m_glyphs stays in step
    // with the glyph indices used by ranges and layout.
    for (char16_t c : m_text) {
        if (c == u'\n') continue;
        Glyph glyph;
        glyph.c = c;
        CCDynBMFontConf::FontDef* def = m_conf->getFontDef(c);
        CCDynBMFontConf::FontPage* page = def ? m_conf->page(def->page) : nullptr;
        if (def && page) {
            CCFontBatchNode* batch = createFontBatchNode(def->page, page->getTexture());
            // The font gives its rectangles in pixels, the quad takes points.
            const eng::Rect r(def->rect.origin.x / k, def->rect.origin.y / k, def->rect.size.width / k,
                              def->rect.size.height / k);
            // The glyph index goes in as the quad's tag, by which glyphQuad finds it again.
            const int quad = batch ? batch->addFontQuad(g, r) : -1;
            if (quad >= 0) batch->setQuadColor(quad, m_color, m_opacity);
            CCDynBMFontConf::FontRect& cell = page->rects[static_cast<std::size_t>(def->cell)];
            // Marks the cell as used by this glyph. destroyFontChars gives back one reference for
            // each record whose page is set, so the count and glyph.page must be changed together.
            ++cell.refCount;
            // The cell must still belong to this character; if another one had taken it, the quad
            // would show the wrong glyph.
            if (def->charId != c || cell.charId != c)
                eng::assertBox(__FILE__, "CCLabelDynBMFont::createFontChars", __LINE__);
            glyph.page = def->page;
            glyph.cell = def->cell;
            glyph.def = def;
        } else if (def) {
            // A glyph whose page cannot be found keeps a null def, so it draws nothing and takes
            // no width.
            eng::assertBox(__FILE__, "CCLabelDynBMFont::createFontChars", __LINE__);
        }
        m_glyphs.push_back(glyph);
        ++g;
    }
}

void CCLabelDynBMFont::destroyFontChars() {
    if (m_conf)
        for (const Glyph& glyph : m_glyphs) {
            // No page means no reference was taken, so there is none to give back.
            if (glyph.page < 0) continue;
            CCDynBMFontConf::FontPage* page = m_conf->page(glyph.page);
            if (!page) {
                eng::assertBox(__FILE__, "CCLabelDynBMFont::destroyFontChars", __LINE__);
                continue;
            }
            page->rects[static_cast<std::size_t>(glyph.cell)].subRefCount();
        }
    m_glyphs.clear();
    // Takes the batch nodes and their quads away. Children that other code added to the label go
    // with them.
    removeAllChildren(true);
}

int CCLabelDynBMFont::glyphQuad(int g, CCFontBatchNode** batch) const {
    *batch = nullptr;
    // Covers an index out of range as well as a glyph without a page; `*batch` is already null by
    // then.
    if (g < 0 || g >= static_cast<int>(m_glyphs.size()) || m_glyphs[static_cast<std::size_t>(g)].page < 0) return -1;
    *batch = getFontBatchNode(m_glyphs[static_cast<std::size_t>(g)].page);
    if (!*batch) {
        eng::assertBox(__FILE__, "CCLabelDynBMFont::glyphQuad", __LINE__);
        return -1;
    }
    // A glyph index is not a quad index: each page has its own batch, so glyphs of one line may be
    // spread over several.
    return (*batch)->getQuadIndexByTag(g);
}

// ---- layout

int CCLabelDynBMFont::toMultiLines(std::vector<Line>& lines) const {
    lines.clear();
    // No text or no font gives no lines, whereas an empty text with a font gives one empty line.
    if (!m_hasText || !m_conf) return 0;
    const float k = contentScale();
    Line line;
    float width = 0;
    int g = 0;
    for (char16_t c : m_text) {
        if (c == u'\n') {
            // In single-line mode the newline is dropped and the characters after it continue the
            // same line.
            if (m_multiLine) {
                lines.push_back(line);
                line.clear();
                width = 0;
            }
            continue;
        }
        if (m_dimWidth > 0 && m_multiLine) {
            // Relies on m_glyphs having been built from the current m_text; otherwise the index
            // could run past its end.
            const CCDynBMFontConf::FontDef* def = m_glyphs[static_cast<std::size_t>(g)].def;
            const float advance = def ? def->xAdvance / k : 0.0f;
            width += advance;
            // Breaks between any two characters, with no regard for words. With a width of 100 and
            // advances of 40, the third character would reach 120, so it starts the next line,
            // whose width is then 40.
            if (width > m_dimWidth) {
                lines.push_back(line);
                line.clear();
                width = advance;
            }
        }
        line.push_back(c);
        ++g;
    }
    // The last line has no newline to end it, so it is added here; in multi-line mode "a\n"
    // therefore gives two lines, the second empty.
    lines.push_back(line);
    return static_cast<int>(lines.size());
}

eng::Point CCLabelDynBMFont::calCharSpritePos(std::uint16_t c, float penX, float lineY) const {
    if (!m_conf) return {};
    const CCDynBMFontConf::FontDef* def = m_conf->getFontDef(c);
    const float w = def ? def->rect.size.width : 0;
    const float h = def ? def->rect.size.height : 0;
    const float H = static_cast<float>(m_conf->getCommonHeight());
    const float k = contentScale();
    return eng::Point((penX + w * 0.5f) / k, (lineY + H - h * 0.5f) / k);
}

void CCLabelDynBMFont::leftAlignChars(const std::vector<Line>& lines) {
    if (!m_conf) return;
    const int n = static_cast<int>(lines.size());
    const float H = static_cast<float>(m_conf->getCommonHeight());
    const float step = H + m_lineMargin;
    // The margin lies between lines, not around them. Three lines of height 20 with margin 4 give
    // a total of 68.
    const float total = n * H + (n >= 2 ? m_lineMargin * (n - 1) : 0);
    // y grows upwards, so the first line gets the highest position: 48, then 24 and 0 in the same
    // example.
    float lineY = step * static_cast<float>(n - 1);
    float widest = 0;
    int g = 0;
    for (const Line& line : lines) {
        float pen = 0;
        for (std::uint16_t c : line) {
            // `g` runs on across lines. The lines hold no newlines, so it matches the order of
            // m_glyphs.
            const Glyph& glyph = m_glyphs[static_cast<std::size_t>(g)];
            CCFontBatchNode* batch = nullptr;
            const int quad = glyphQuad(g, &batch);
            if (quad >= 0) batch->setQuadPosition(quad, calCharSpritePos(c, pen, lineY));
            // The pen moves on by the definition alone, so a glyph that has one but no quad still
            // leaves its gap.
            if (glyph.def) pen += glyph.def->xAdvance;
            ++g;
        }
        widest = std::max(widest, pen);
        lineY -= step;
    }
    const float k = contentScale();
    setContentSize(eng::Size(widest / k, n > 0 ? total / k : 0));
}

void CCLabelDynBMFont::updateLabel() {
    std::vector<Line> lines;
    toMultiLines(lines);
    // Must run before the alignment below, which reads the content size and the quad positions set
    // here.
    leftAlignChars(lines);
    // 1 centres and 2 aligns right, within the widest line and not within the set dimensions.
    // Other values leave the lines at the left.
    if (m_alignment == 1 || m_alignment == 2) {
        const float contentWidth = contentSize().width;
        int first = 0;
        for (const Line& line : lines) {
            const int count = static_cast<int>(line.size());
            if (count > 0) {
                CCFontBatchNode* batch = nullptr;
                const int last = glyphQuad(first + count - 1, &batch);
                if (last >= 0) {
                    // The line's end is the right edge of its last quad. If the last glyph has no
                    // quad, the line is not moved.
                    const float right = batch->getQuadPosition(last).x + batch->getQuadSize(last).width * 0.5f;
                    // With a content width of 100 and a right edge at 60, centring moves the line
                    // by 20 and right alignment by 40.
                    const float shift = m_alignment == 1 ? (contentWidth - right) * 0.5f : contentWidth - right;
                    if (shift > 0)
                        for (int g = first; g < first + count; ++g) {
                            CCFontBatchNode* b = nullptr;
                            const int q = glyphQuad(g, &b);
                            if (q < 0) continue;
                            eng::Point p = b->getQuadPosition(q);
                            b->setQuadPosition(q, eng::Point(p.x + shift, p.y));
                        }
                }
            }
            first += count;
        }
    }
    // Effect copies are made from the glyph quads' positions, so they are out of date once a
    // layout has run.
    m_shadowDirty = true;
}

void CCLabelDynBMFont::setDimensions(const eng::Size& size) {
    // Compares with the stored whole numbers, so a size with a fraction lays the text out again on
    // each call. Of the two, the width alone affects line breaks.
    if (size.width == static_cast<float>(m_dimWidth) && size.height == static_cast<float>(m_dimHeight)) return;
    m_dimWidth = static_cast<std::int16_t>(size.width);
    m_dimHeight = static_cast<std::int16_t>(size.height);
    updateLabel();
}

void CCLabelDynBMFont::setMultiLineEnabled(bool on) {
    if (on == m_multiLine) return;
    m_multiLine = on;
    updateLabel();
}

void CCLabelDynBMFont::setAlignment(int alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    updateLabel();
}

void CCLabelDynBMFont::setLineMargin(std::int16_t margin) {
    if (margin == m_lineMargin) return;
    m_lineMargin = margin;
    updateLabel();
}

void CCLabelDynBMFont::setScale(float s) {
    if (s == scaleX()) return;
    eng::Node::setScale(s);
    updateLabel();
}

void CCLabelDynBMFont::setScaleX(float s) {
    if (s == scaleX()) return;
    eng::Node::setScaleX(s);
    updateLabel();
}

void CCLabelDynBMFont::setScaleY(float s) {
    if (s == scaleY()) return;
    eng::Node::setScaleY(s);
    updateLabel();
}

void CCLabelDynBMFont::setAnchorPoint(const eng::Point& p) {
    if (p == anchorPoint()) return;
    eng::Node::setAnchorPoint(p);
    updateLabel();
    // updateLabel is virtual; setting the flag here keeps the effects up to date even if an
    // override does not set it.
    m_shadowDirty = true;
}

// ---- colour

void CCLabelDynBMFont::setColor(const eng::Color3B& color) {
    if (color == m_color) return;
    m_color = color;
    // The quads are recoloured at the next visit, where glyphs inside a colour range keep the
    // range's colour.
    m_colorDirty = true;
}

// Each shadow and stroke range keeps its own colour through a fade: the
// copies are rebuilt with the new opacity at the next visit.
void CCLabelDynBMFont::setOpacity(std::uint8_t opacity) {
    m_opacity = opacity;
    // Opacity is stored with each quad's colour, so glyph quads need the colour pass and effect
    // copies a rebuild.
    m_colorDirty = true;
    m_shadowDirty = true;
}

// ---- ranges

void CCLabelDynBMFont::setColorRanges(const RangeList& ranges) {
    m_colorRanges = ranges;
    m_colorDirty = true;
}

void CCLabelDynBMFont::setShadowRanges(const RangeList& ranges) {
    m_shadowRanges = ranges;
    // Ranges carry no width of their own. With a width of 0 the copies would lie exactly behind
    // their glyphs, so a default is set unless a width was given before.
    if (m_effectWidth <= 0 && !ranges.empty()) m_effectWidth = 3.0f;
    m_shadowDirty = true;
}

void CCLabelDynBMFont::setLineStrokeRanges(const RangeList& ranges) {
    m_strokeRanges = ranges;
    if (m_effectWidth <= 0 && !ranges.empty()) m_effectWidth = 3.0f;
    m_shadowDirty = true;
}

void CCLabelDynBMFont::clearAllRanges() {
    m_colorRanges.clear();
    m_shadowRanges.clear();
    m_strokeRanges.clear();
    m_shadowDirty = true;
}

void CCLabelDynBMFont::setEffectWidth(RangeList& list, float w) {
    if (w > 0) {
        m_effectWidth = w;
        // The global range goes to the end of the list, so ranges already there are found first
        // and keep their colours. It starts black until setGlobalColor changes it.
        if (!findGlobalRange(list, nullptr)) list.push_back(EffectRange{-1, -1, eng::Color3B{0, 0, 0}});
    } else {
        // Removes the effect from the text as a whole; ranges over single glyphs stay, and
        // m_effectWidth is kept for them.
        removeGlobalRange(list);
    }
    m_shadowDirty = true;
}

void CCLabelDynBMFont::setGlobalColor(RangeList& list, const eng::Color3B& c) {
    // Changes a global range but never creates one, so the colour is lost unless a positive width
    // was set first.
    for (auto& r : list)
        if (r.isGlobal()) {
            r.color = c;
            break;
        }
    m_shadowDirty = true;
}

void CCLabelDynBMFont::setShadowWidth(float w) { setEffectWidth(m_shadowRanges, w); }
// Shadows and strokes share m_effectWidth: a shadow width of 2 followed by a line width of 5 draws
// both at 5.
void CCLabelDynBMFont::setLineWidth(float w) { setEffectWidth(m_strokeRanges, w); }
void CCLabelDynBMFont::setShadowColor(const eng::Color3B& c) { setGlobalColor(m_shadowRanges, c); }
void CCLabelDynBMFont::setLineColor(const eng::Color3B& c) { setGlobalColor(m_strokeRanges, c); }

void CCLabelDynBMFont::setShadowAngle(float degrees) {
    // Stored turned by half a circle, which getShadowAngle takes off again: 45 is kept as 225 and
    // read back as 45.
    m_shadowAngle = degrees + 180.0f;
    m_shadowDirty = true;
}

void CCLabelDynBMFont::setShadow(float width, const eng::Color3B& color, int, float angle) {
    // The width comes first because it creates the global range that the colour is written to.
    setShadowWidth(width);
    setShadowColor(color);
    setShadowAngle(angle);
}

void CCLabelDynBMFont::setLineStroke(float width, const eng::Color3B& color) {
    setLineWidth(width);
    setLineColor(color);
}

// Reports the width of the global effect, so it is 0 when there are just ranges over single
// glyphs, even though those are drawn with m_effectWidth.
float CCLabelDynBMFont::getShadowWidth() const { return findGlobalRange(m_shadowRanges, nullptr) ? m_effectWidth : 0; }
float CCLabelDynBMFont::getLineWidth() const { return findGlobalRange(m_strokeRanges, nullptr) ? m_effectWidth : 0; }

eng::Color3B CCLabelDynBMFont::getShadowColor() const {
    EffectRange r;
    return findGlobalRange(m_shadowRanges, &r) ? r.color : eng::Color3B{0, 0, 0};
}

eng::Color3B CCLabelDynBMFont::getLineColor() const {
    EffectRange r;
    return findGlobalRange(m_strokeRanges, &r) ? r.color : eng::Color3B{0, 0, 0};
}

void CCLabelDynBMFont::applyColorRanges() {
    for (int g = 0; g < static_cast<int>(m_glyphs.size()); ++g) {
        CCFontBatchNode* batch = nullptr;
        const int quad = glyphQuad(g, &batch);
        if (quad < 0) continue;
        EffectRange r;
        // Glyphs outside the ranges are written too, which takes them back to the label's colour
        // after a range is gone. With red over glyphs 0 to 4 and then blue over glyph 2, glyph 2
        // is blue.
        batch->setQuadColor(quad, reverseFindInRange(g, m_colorRanges, &r) ? r.color : m_color, m_opacity);
    }
}

void CCLabelDynBMFont::applyEffectRanges(const RangeList& ranges, bool stroke) {
    if (ranges.empty()) return;
    const double toRadians = static_cast<double>(static_cast<float>(M_PI / 180.0));
    // A stroke surrounds the glyph with twelve copies 30 degrees apart, a full circle. A shadow
    // has two.
    const int copies = stroke ? 12 : 2;
    for (int g = 0; g < static_cast<int>(m_glyphs.size()); ++g) {
        EffectRange r;
        if (!findInRange(g, ranges, &r)) continue;
        CCFontBatchNode* batch = nullptr;
        const int quad = glyphQuad(g, &batch);
        if (quad < 0) continue;
        for (int k = 0; k < copies; ++k) {
            // The two shadow copies lie 15 degrees either side of the angle: 120 and 150 for the
            // initial 135.
            const double degrees = stroke ? 30.0 * k : m_shadowAngle + (k - 0.5) * 30.0;
            const double a = degrees * toRadians;
            // Angles start at the positive y axis and turn towards positive x: a width of 3 at 90
            // degrees moves the copy by 3 in x and, rounding aside, 0 in y.
            const float dx = static_cast<float>(m_effectWidth * std::sin(a));
            const float dy = static_cast<float>(m_effectWidth * std::cos(a));
            eng::Quad q = *batch->getQuad(quad);  // read again: adding may grow the atlas
            for (eng::QuadVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
                v->x += dx;
                v->y += dy;
            }
            const int copy = batch->addShadowQuad(q);
            if (copy >= 0) batch->setQuadColor(copy, r.color, effectOpacity(m_opacity));
        }
    }
}

void CCLabelDynBMFont::visit() {
    if (m_shadowDirty) {
        // The old copies must go first, or each rebuild would add another set on top of them.
        for (const auto& child : children())
            if (auto* b = dynamic_cast<CCFontBatchNode*>(child.get())) b->removeAllShadowQuads();
        applyEffectRanges(m_shadowRanges, false);
        applyEffectRanges(m_strokeRanges, true);
        m_shadowDirty = false;
    }
    if (m_colorDirty) {
        applyColorRanges();
        m_colorDirty = false;
    }
    // Comes last so that this frame already draws the rebuilt copies and new colours.
    eng::Node::visit();
}

// ---- positions

int CCLabelDynBMFont::calLineNumber() const {
    std::vector<Line> lines;
    return toMultiLines(lines);
}

bool CCLabelDynBMFont::calCharIntPos(int n, int& x, int& y) const {
    // `n` counts characters including newlines. The text's length is allowed and gives the pen
    // position after the last character.
    if (n < 0 || n > static_cast<int>(m_text.size())) return false;
    const int H = m_conf ? m_conf->getCommonHeight() : 0;
    x = 0;
    // Starts at the top line and steps down at each newline. For "ab\nc" with height 20,
    // multi-line on and no width limit, y starts at 20 and n = 3 gives (0, 0).
    y = (calLineNumber() - 1) * H;
    int g = 0;
    for (int i = 0; i < n; ++i) {
        if (m_text[static_cast<std::size_t>(i)] == u'\n') {
            x = 0;
            y -= H;
            continue;
        }
        // `g` counts glyphs while `i` counts characters; they drift apart by one at each newline.
        const CCDynBMFontConf::FontDef* def =
            g < static_cast<int>(m_glyphs.size()) ? m_glyphs[static_cast<std::size_t>(g)].def : nullptr;
        if (def) x += def->xAdvance;
        ++g;
    }
    return true;
}

eng::Point CCLabelDynBMFont::calFirstPosForChar(std::uint16_t c) const {
    const int H = m_conf ? m_conf->getCommonHeight() : 0;
    // Pen 0 on the top line, whether or not `c` is in the text.
    return calCharSpritePos(c, 0, static_cast<float>((calLineNumber() - 1) * H));
}

eng::Point CCLabelDynBMFont::calLastPosForChar(std::uint16_t c) const {
    int x = 0, y = 0;
    // Cannot fail, as the text's own length is within range. The result is where `c` would stand
    // if it were added at the end.
    calCharIntPos(static_cast<int>(m_text.size()), x, y);
    return calCharSpritePos(c, static_cast<float>(x), static_cast<float>(y));
}

CCDynChar* CCLabelDynBMFont::createDynChar(std::uint16_t c, CCDynBMFontConf::FontDef** out) {
    if (!m_conf) return nullptr;
    CCDynBMFontConf::FontDef* def = m_conf->getFontDef(c);
    if (!def) return nullptr;
    const float k = contentScale();
    const eng::Rect r(def->rect.origin.x / k, def->rect.origin.y / k, def->rect.size.width / k,
                      def->rect.size.height / k);
    // Makes a separate node for one character from the same font cell, without adding it to the
    // label or to m_glyphs. The caller has to place it in the scene.
    CCDynChar* ch = CCDynChar::create(m_conf.get(), def->page, def->cell, r);
    if (!ch) return nullptr;
    ch->setColor(m_color);
    if (m_opacity != 255) ch->setOpacity(m_opacity);
    // Written on success alone; after a null result `*out` holds what it held before.
    if (out) *out = def;
    return ch;
}

CCDynChar* CCLabelDynBMFont::createDynChar(std::uint16_t c, float penX, float lineY, CCDynBMFontConf::FontDef** out) {
    CCDynChar* ch = createDynChar(c, out);
    // The pen and line are in pixels, the position set on the node is in points.
    if (ch) ch->setPosition(calCharSpritePos(c, penX, lineY));
    return ch;
}

void CCLabelDynBMFont::purgeCachedData() { removeDynBMFontConfCache(); }
