/*
 * Renders glyphs on demand into equal cells of page images, mirrors each page in a texture, and
 * lends the cells to glyph sprites. A request looks for a known glyph, then a free cell, then
 * evicts the longest unused cells, and adds a page only when all that fails. A CCDynChar counts a
 * reference on its cell for as long as it holds it, and that count alone bars eviction; a FontDef
 * pointer protects nothing. Configurations are shared through one process-wide cache keyed by font
 * name and size.
 */
#include "ui/label_nodes/dyn_bm_font_conf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/renderer.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "ui/label_nodes/text_codec.h"

namespace {

// Cell ages are measured in drawn frames, not clock time. Without an engine the stamp is 0, which
// makes a cell look oldest.
unsigned drawnFrames() {
    eng::Engine* e = eng::Engine::current();
    return e ? e->stage().drawnFrames() : 0;
}

float contentScale() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

// A copy of what the eviction needs, so sorting does not move the cells themselves.
struct FontRectSortItem {
    int page;
    int cell;
    std::uint32_t lastUsedTime;
};

// More recently used first.
bool FontRectCmpByLastUsedTime(const FontRectSortItem& a, const FontRectSortItem& b) {
    return a.lastUsedTime > b.lastUsedTime;
}

}  // namespace

// ---- cell

void CCDynBMFontConf::FontRect::subRefCount() {
    // An unbalanced release stops at zero. Going past it would leave the cell looking in use,
    // since both isUnused and freeSomeRects test for exactly 0.
    if (refCount == 0) {
        eng::assertBox(__FILE__, "CCDynBMFontConf::FontRect::subRefCount", __LINE__);
        return;
    }
    --refCount;
}

void CCDynBMFontConf::FontRect::touch() { lastUsedTime = drawnFrames(); }

// ---- page

CCDynBMFontConf::FontPage::~FontPage() = default;

bool CCDynBMFontConf::FontPage::init(int w, int h, int cells) {
    width = w;
    height = h;
    rects.assign(static_cast<std::size_t>(std::max(cells, 0)), FontRect{});
    freeSet.clear();
    // At the start the whole grid is free. From then on a cell is in this set exactly while its
    // `charId` is FREE_CELL, apart from the moment between taking the index and filling the cell.
    for (int i = 0; i < cells; ++i) freeSet.insert(i);
    image = eng::Ref<eng::Image>::adopt(new eng::Image());
    image->createManual(w, h, 8);
    // The texture keeps the page image, which is what a lost context rebuilds from.
    m_texture = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    return m_texture->initWithImage(image.get());
}

bool CCDynBMFontConf::FontPage::isUnused() const {
    // Cells that still cache a glyph count as unused when no sprite refers to them, so such a page
    // can be deleted with glyphs on it.
    return std::all_of(rects.begin(), rects.end(), [](const FontRect& r) { return r.refCount == 0; });
}

int CCDynBMFontConf::FontPage::popOneIndexFromFreeSet() {
    if (freeSet.empty()) return -1;
    const int i = *freeSet.begin();
    // Taking the index out reserves the cell; the caller has to fill it, as nothing puts it back
    // until the cell is evicted.
    freeSet.erase(freeSet.begin());
    return i;
}

// Draws `c` into cell `i` of the page image. A glyph wider or taller than
// the cell is cut to it, so it can never paint into its neighbours.
void CCDynBMFontConf::FontPage::drawCell(CCDynBMFontConf* conf, int i, std::uint16_t c, eng::Rect* glyph) {
    const int cw = conf->cellWidth();
    const int ch = conf->cellHeight();
    // Cells run left to right, then down. With a 256 pixel page and 26 pixel cells there are 9
    // columns, so cell 20 is column 2, row 2 and starts at (52, 52).
    const int x = (i % conf->columns()) * cw;
    const int y = (i / conf->columns()) * ch;
    eng::Image g;
    // The result is not needed: a character that cannot be drawn leaves `g` empty, and the cell
    // becomes a blank one of zero size.
    conf->renderCharId(&g, c);
    if (g.getWidth() > cw || g.getHeight() > ch)
        eng::assertBox(__FILE__, "CCDynBMFontConf::FontPage::createFontDefAtIndex", __LINE__);
    // Eviction leaves the old pixels in place, so the cell is wiped here; a smaller glyph would
    // not cover them.
    image->fillWithColor(0, x, y, cw, ch);
    const int w = std::min(g.getWidth(), cw);
    const int h = std::min(g.getHeight(), ch);
    if (w > 0 && h > 0) {
        if (w != g.getWidth() || h != g.getHeight()) {
            eng::Image cut;  // the part of the glyph inside the cell
            cut.createManual(w, h, 8);
            cut.fillWithImage(&g, 0, 0);
            image->fillWithImage(&cut, x, y);
        } else {
            image->fillWithImage(&g, x, y);
        }
    }
    // Null when a page is redrawn, because the glyph definitions already hold their rectangles.
    // The rectangle covers the part that was drawn, not the whole cell.
    if (glyph)
        *glyph = eng::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

std::unique_ptr<CCDynBMFontConf::FontDef> CCDynBMFontConf::FontPage::createFontDefAtIndex(CCDynBMFontConf* conf, int i,
                                                                                          std::uint16_t c) {
    if (i < 0 || i >= static_cast<int>(rects.size())) {
        eng::assertBox(__FILE__, "CCDynBMFontConf::FontPage::createFontDefAtIndex", __LINE__);
        return nullptr;
    }
    FontRect& r = rects[static_cast<std::size_t>(i)];
    // Expects a cell just taken from the free set. One that still has a character or a reference
    // would change its picture under a living sprite.
    if (r.charId != FREE_CELL || r.refCount != 0)
        eng::assertBox(__FILE__, "CCDynBMFontConf::FontPage::createFontDefAtIndex", __LINE__);
    r.charId = c;
    r.lastUsedTime = drawnFrames();
    eng::Rect glyph;
    drawCell(conf, i, c, &glyph);
    // The whole page image is passed on, not just the new cell. With no GL texture name the upload
    // is skipped, but the page image has the glyph already.
    if (m_texture->name() != 0) m_texture->updateWithImage(image.get(), GL_LINEAR);
    auto def = std::make_unique<FontDef>();
    def->charId = c;
    def->cell = i;
    def->rect = glyph;
    // The advance is simply the drawn width, so a character with an empty image moves the pen by
    // nothing.
    def->xAdvance = static_cast<std::int16_t>(glyph.size.width);
    return def;
}

void CCDynBMFontConf::FontPage::rerenderFontRects(CCDynBMFontConf* conf) {
    if (!image) return;
    image->fillWithColor(0, 0, 0, width, height);
    // Each glyph returns to its own cell, so existing definitions and sprites keep their
    // rectangles.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].charId != FREE_CELL) drawCell(conf, static_cast<int>(i), rects[i].charId, nullptr);
    // The same texture object, so the labels' batch nodes keep drawing it.
    m_texture->initWithImage(image.get());
}

bool CCDynBMFontConf::FontPage::dumpToFile(const std::string& path) const {
    if (!image) {
        eng::assertBox(__FILE__, "CCDynBMFontConf::FontPage::dumpToFile", __LINE__);
        return false;
    }
    return image->saveToFile(path);
}

// ---- configuration

CCDynBMFontConf* CCDynBMFontConf::create(int pageWidth, int pageHeight, const std::string& fontName, int fontSize) {
    auto* c = new CCDynBMFontConf();
    c->init(pageWidth, pageHeight, fontName, fontSize);
    c->autorelease();
    return c;
}

CCDynBMFontConf::~CCDynBMFontConf() = default;

bool CCDynBMFontConf::init(int pageWidth, int pageHeight, const std::string& fontName, int fontSize) {
    m_fontName = fontName;
    m_fontSize = fontSize;
    // The scaled size is cut to a whole number: size 15 at scale 1.5 gives 22. It must be set
    // before the trial rendering below, which uses it.
    m_realFontSize = static_cast<int>(static_cast<float>(fontSize) * contentScale());
    m_pageWidth = pageWidth;
    m_pageHeight = pageHeight;
    eng::Image a;
    renderUTF8(&a, "a");
    // Cells are square, sized by the font size or the height of a rendered "a", whichever is
    // larger, plus 2 spare pixels. Glyphs sit at the top left, so the spare falls on the right and
    // below. Size 24 with an "a" image 28 high gives 30, so a 256 by 256 page has 8 rows of 8, or
    // 64 cells.
    const int cell = std::max(m_realFontSize, a.getHeight()) + 2;
    m_cellWidth = m_cellHeight = cell;
    // An oversized font is only logged here. At least one of rows and columns then becomes 0, and
    // getFontDef refuses each request on that ground.
    if (cell > pageWidth || cell > pageHeight)
        eng::logLine(
            "[CCDynBMFontConf::init] font size too big! fontName: %s; fontSize: %d; realFontSize: %d; "
            "fontImageSize: %d",
            m_fontName.c_str(), m_fontSize, m_realFontSize, a.getHeight());
    m_rows = cell > 0 ? pageHeight / cell : 0;
    m_columns = cell > 0 ? pageWidth / cell : 0;
    m_glyphs.clear();
    return true;
}

CCDynBMFontConf::FontPage* CCDynBMFontConf::page(int index) const {
    // Null also comes back for a deleted page, whose slot stays in the list, so callers must test
    // the result even for an index below the page count.
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[static_cast<std::size_t>(index)].get();
}

CCDynBMFontConf::FontDef* CCDynBMFontConf::getFontDef(std::uint16_t c) {
    // A hit does not renew the cell's time stamp; that happens when a sprite draws it.
    if (auto it = m_glyphs.find(c); it != m_glyphs.end()) return it->second.get();
    // A cell larger than the page: no page could ever hold the glyph, and
    // making one per request would only grow memory.
    if (m_rows * m_columns <= 0) {
        eng::assertBox(__FILE__, "CCDynBMFontConf::getFontDef", __LINE__);
        return nullptr;
    }
    int p = -1;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] && !m_pages[i]->freeSet.empty()) {
            p = static_cast<int>(i);
            break;
        }
    // Evicting up to 20 cells at once leaves room for the next new glyphs without sorting again
    // for each.
    if (p < 0) p = freeSomeRects(20);
    if (p < 0) {
        auto fresh = std::make_unique<FontPage>();
        fresh->init(m_pageWidth, m_pageHeight, m_rows * m_columns);
        // The slot of a deleted page is refilled before the list grows. Definitions store page
        // numbers, so pages are never shifted.
        auto hole = std::find(m_pages.begin(), m_pages.end(), nullptr);
        if (hole != m_pages.end()) {
            *hole = std::move(fresh);
            p = static_cast<int>(hole - m_pages.begin());
        } else {
            m_pages.push_back(std::move(fresh));
            p = static_cast<int>(m_pages.size()) - 1;
        }
    }
    FontPage* pg = m_pages[static_cast<std::size_t>(p)].get();
    const int cell = pg->popOneIndexFromFreeSet();
    if (cell < 0) {
        eng::assertBox(__FILE__, "CCDynBMFontConf::getFontDef", __LINE__);
        return nullptr;
    }
    auto def = pg->createFontDefAtIndex(this, cell, c);
    if (!def) return nullptr;
    def->page = p;
    if (def->rect.size.height > m_cellHeight) eng::assertBox(__FILE__, "CCDynBMFontConf::getFontDef", __LINE__);
    // The map owns the definition. The pointer dies when the cell is evicted or its page deleted,
    // so the caller should create the glyph sprite from it before asking for further glyphs.
    FontDef* raw = def.get();
    m_glyphs[c] = std::move(def);
    return raw;
}

// Frees at most `count` unreferenced cells, the longest unused first, and returns the page of the
// first one freed, or -1 if there was none. With 20 asked and 5 available it frees those 5. They
// may lie on several pages, but the returned page is sure to have a free cell.
int CCDynBMFontConf::freeSomeRects(int count) {
    std::vector<FontRectSortItem> items;
    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        if (!m_pages[p]) continue;
        const auto& rects = m_pages[p]->rects;
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].refCount == 0 && rects[i].charId != FREE_CELL)
                items.push_back({static_cast<int>(p), static_cast<int>(i), rects[i].lastUsedTime});
    }
    // Stable, so equal times keep page-then-cell order: of cells filled in
    // the same frame, the last-filled go first.
    std::stable_sort(items.begin(), items.end(), FontRectCmpByLastUsedTime);
    int first = -1;
    while (count > 0 && !items.empty()) {
        // The list is sorted newest first, so the oldest is at the back: times 9, 4 and 7 become
        // 9, 7, 4, and the cell stamped 4 goes first.
        const FontRectSortItem item = items.back();
        items.pop_back();
        if (first < 0) first = item.page;
        FontPage* pg = m_pages[static_cast<std::size_t>(item.page)].get();
        FontRect& r = pg->rects[static_cast<std::size_t>(item.cell)];
        auto it = m_glyphs.find(r.charId);
        if (it == m_glyphs.end())
            eng::assertBox(__FILE__, "CCDynBMFontConf::freeSomeRects", __LINE__);
        else
            m_glyphs.erase(it);
        // The map entry, this mark and the free set change together. If one were missed, a look-up
        // could return a cell that has been given to another character.
        r.charId = FREE_CELL;
        pg->freeSet.insert(item.cell);
        --count;
    }
    return first;
}

void CCDynBMFontConf::deleteFontPage(int p) {
    if (!page(p)) return;
    // The definitions go first, since they name this page by number and a later page may take the
    // same slot. Sprites still on the page are not told; their `rect` finds the page gone.
    for (auto it = m_glyphs.begin(); it != m_glyphs.end();)
        it = it->second->page == p ? m_glyphs.erase(it) : std::next(it);
    m_pages[static_cast<std::size_t>(p)].reset();
}

void CCDynBMFontConf::rerenderFontRects() {
    for (auto& pg : m_pages)
        if (pg) pg->rerenderFontRects(this);
}

bool CCDynBMFontConf::renderUTF8(eng::Image* image, const std::string& text) {
    // Needs an image without pixel data, so a used one cannot be passed in again.
    if (!image || image->data()) {
        eng::assertBox(__FILE__, "CCDynBMFontConf::renderUTF8", __LINE__);
        return false;
    }
    eng::FontSpec spec;
    spec.name = m_fontName;
    spec.size = static_cast<float>(m_realFontSize);
    spec.hAlign = eng::TextHAlign::CENTER;
    if (!image->initWithString(text, spec)) {
        eng::logLine("Failed to render string. Font name: %s; Font size: %d. String: %s", m_fontName.c_str(),
                     m_realFontSize, text.c_str());
        return false;
    }
    return true;
}

bool CCDynBMFontConf::renderCharId(eng::Image* image, std::uint16_t c) {
    // Half of a pair stands for nothing on its own: an empty glyph.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return renderUTF8(image, textcodec::unitToUtf8(c));
}

bool CCDynBMFontConf::renderMBCS(eng::Image* image, const std::string& gbk) {
    return renderUTF8(image, textcodec::gbkToUtf8(gbk));
}

// ---- cache

namespace {

// Insertion order is kept for the dumps; the key is "<name>_<size>".
std::vector<std::pair<std::string, eng::Ref<CCDynBMFontConf>>>* g_cache = nullptr;

std::string cacheKey(const std::string& name, int size) { return name + "_" + std::to_string(size); }

// No separator survives, so the name cannot leave the dump folder (it always
// follows a prefix, so a leading dot is harmless).
std::string safeName(const std::string& s) {
    std::string out;
    // The bytes are read as unsigned because `isalnum` is undefined for negative values.
    // Characters outside ASCII turn into one underscore per byte in the C locale, so different
    // names can give the same text.
    for (unsigned char c : s) out += std::isalnum(c) || c == '-' || c == '.' ? static_cast<char>(c) : '_';
    return out;
}

}  // namespace

CCDynBMFontConf* createDynBMFontConf(const std::string& fontName, int fontSize) {
    if (!g_cache) g_cache = new std::vector<std::pair<std::string, eng::Ref<CCDynBMFontConf>>>();
    const std::string key = cacheKey(fontName, fontSize);
    for (auto& [k, conf] : *g_cache)
        if (k == key) return conf.get();
    auto* conf = new CCDynBMFontConf();
    conf->init(256, 256, fontName, fontSize);
    // The cache adopts the creation reference, so the returned pointer is borrowed; a caller that
    // keeps it across a cache clean-up has to retain it.
    g_cache->emplace_back(key, eng::Ref<CCDynBMFontConf>::adopt(conf));
    return conf;
}

void removeDynBMFontConfCache() {
    // Drops the cache's references only. A configuration still held elsewhere lives on, but the
    // next request for the same key builds a second one.
    delete g_cache;
    g_cache = nullptr;
}

void removeUnusedDynBMFontConfs() {
    if (!g_cache) return;
    for (auto it = g_cache->begin(); it != g_cache->end();) {
        CCDynBMFontConf* conf = it->second.get();
        bool kept = false;
        // Deleting a page only empties its slot, so the page count and the indexes stay valid
        // during this loop.
        for (int p = 0; p < static_cast<int>(conf->pages().size()); ++p) {
            CCDynBMFontConf::FontPage* pg = conf->page(p);
            if (!pg) continue;
            if (pg->isUnused())
                conf->deleteFontPage(p);
            else
                kept = true;
        }
        // The configuration goes when no page is in use and the cache holds the only reference. If
        // something else holds it, it stays without pages and makes new ones on demand.
        it = !kept && conf->refCount() < 2 ? g_cache->erase(it) : std::next(it);
    }
}

void rerenderAllFontRects() {
    if (!g_cache) return;
    for (auto& entry : *g_cache) entry.second->rerenderFontRects();
}

void dumpFontPages(const std::string& folder) {
    if (!g_cache) return;
    std::string dir = folder.empty() ? eng::FileAccess::shared().writableFolder() + "diagnostics" : folder;
    std::error_code ec;
    // The error code overload does not throw; if the folder cannot be made, the saves below fail
    // instead.
    std::filesystem::create_directories(dir, ec);
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (auto& entry : *g_cache) {
        CCDynBMFontConf* conf = entry.second.get();
        for (int p = 0; p < static_cast<int>(conf->pages().size()); ++p)
            if (CCDynBMFontConf::FontPage* pg = conf->page(p)) {
                // Three numbers of at most 11 characters, three underscores and ".png" come to 40
                // characters, so 64 is enough.
                char tail[64];
                std::snprintf(tail, sizeof tail, "_%d_%d_%d.png", conf->getFontSize(), conf->getRealFontSize(), p);
                pg->dumpToFile(dir + "dumpFontPage_" + safeName(conf->getFontName()) + tail);
            }
    }
}

// Returns true if some cell is still referenced, whether or not `onlyNonZero` hides the others
// from the log. Living glyph sprites hold references too, so the closing error line means
// something only once they should all be gone.
bool dumpFontRectRefCounts(bool onlyNonZero) {
    bool nonZero = false;
    eng::logLine("================================");
    eng::logLine("Begin dump font rect ref counts:");
    if (g_cache)
        for (auto& entry : *g_cache) {
            CCDynBMFontConf* conf = entry.second.get();
            eng::logLine("Begin dump conf: %s %d %d", textcodec::gbkToUtf8(conf->getFontName()).c_str(),
                         conf->getFontSize(), conf->getRealFontSize());
            for (int p = 0; p < static_cast<int>(conf->pages().size()); ++p) {
                CCDynBMFontConf::FontPage* pg = conf->page(p);
                if (!pg) continue;
                eng::logLine("Begin dump page: %d", p);
                for (std::size_t i = 0; i < pg->rects.size(); ++i) {
                    const std::uint32_t n = pg->rects[i].refCount;
                    if (n != 0) nonZero = true;
                    if (!onlyNonZero || n != 0) eng::logLine("Font rect %d ref count: %u", static_cast<int>(i), n);
                }
                eng::logLine("End dump page");
            }
            eng::logLine("End dump conf");
        }
    eng::logLine("End dump font rect ref counts");
    eng::logLine(nonZero ? "There are some font rects whose ref count are not zero. Font cache error!!"
                         : "Congratulations!! NO non-zero ref count found.");
    eng::logLine("================================");
    return nonZero;
}

// ---- glyph sprite

CCDynChar* CCDynChar::create(CCDynBMFontConf* conf, int page, int cell, const eng::Rect& rect) {
    auto* c = new CCDynChar();
    if (!c->init(conf, page, cell, rect)) {
        c->release();
        return nullptr;
    }
    c->autorelease();
    return c;
}

CCDynChar::~CCDynChar() { releaseFontRect(); }

bool CCDynChar::init(CCDynBMFontConf* conf, int page, int cell, const eng::Rect& rect) {
    CCDynBMFontConf::FontPage* pg = conf ? conf->page(page) : nullptr;
    if (!pg || cell < 0 || cell >= static_cast<int>(pg->rects.size())) return false;
    // The sprite already holds this cell, so the count must not change; the call returns without
    // applying `rect`.
    if (m_conf.get() == conf && m_page == pg && m_cell == cell) return true;
    releaseFontRect();
    m_conf = conf;
    m_page = pg;
    m_cell = cell;
    // Comes after the three fields are set, because `rect` finds the cell through them. If the
    // texture step then fails, the destructor gives the reference back.
    retainFontRect();
    return initWithTexture(pg->getTexture(), rect);
}

CCDynBMFontConf::FontRect* CCDynChar::rect() const {
    if (!m_conf || !m_page || m_cell < 0) return nullptr;
    // The page pointer is not owned, so it is matched against the living pages before it is
    // followed.
    for (const auto& pg : m_conf->pages())
        if (pg.get() == m_page) return &m_page->rects[static_cast<std::size_t>(m_cell)];
    return nullptr;  // the page was deleted under the sprite
}

void CCDynChar::retainFontRect() {
    if (auto* r = rect()) ++r->refCount;
}

void CCDynChar::releaseFontRect() {
    if (auto* r = rect()) r->subRefCount();
    // With the fields cleared `rect` gives null, so a second release, such as the one in the
    // destructor, does not lower the count again.
    m_page = nullptr;
    m_cell = -1;
    m_conf.reset();
}

void CCDynChar::touchFontRect() {
    if (auto* r = rect()) r->touch();
}

void CCDynChar::draw() {
    // The reference already bars eviction while the sprite holds the cell. The stamp matters
    // afterwards: the cell then ages from the last frame in which it was drawn.
    touchFontRect();
    eng::Sprite::draw();
}
