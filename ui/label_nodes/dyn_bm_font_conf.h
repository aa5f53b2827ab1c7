// Fonts rendered at run time into glyph pages.
//
// A configuration stands for one font name and one size. Each character a
// label asks for is drawn once by the glyph renderer into a square cell of a
// 256 x 256 page image, and the page is kept as a texture that labels cut
// their quads from. Cells count the glyph quads and glyph sprites that show
// them; cells nobody shows are reclaimed, least recently used first, only
// when every page is full. Pages appear on demand and go only when deleted,
// leaving a hole the next page fills, so a glyph's page index never changes.
//
// A character is one UTF-16 code unit: a surrogate half draws nothing and
// has zero size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/object.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/text/bm_font_conf_base.h"

class CCDynBMFontConf : public CCBMFontConfBase {
public:
    static constexpr std::uint16_t FREE_CELL = 0xFFFF;

    struct FontRect {
        std::uint16_t charId = FREE_CELL;
        std::uint32_t refCount = 0;
        std::uint32_t lastUsedTime = 0;
        // The count must be above 0 (the assertion box otherwise).
        void subRefCount();
        // Last-used time := the stage's drawn-frame count.
        void touch();
    };

    struct FontDef {
        std::uint32_t charId = 0;
        int page = 0;
        int cell = 0;
        eng::Rect rect;  // page pixels
        std::int16_t xAdvance = 0;
    };

    class FontPage {
    public:
        virtual ~FontPage();
        bool init(int width, int height, int cells);
        bool isUnused() const;
        // The smallest free cell index, removed from the free set; -1 when none.
        int popOneIndexFromFreeSet();
        // Renders `c` into free cell `i`; the definition's page index is the caller's.
        std::unique_ptr<FontDef> createFontDefAtIndex(CCDynBMFontConf* conf, int i, std::uint16_t c);
        void rerenderFontRects(CCDynBMFontConf* conf);
        bool dumpToFile(const std::string& path) const;
        virtual eng::Texture* getTexture() { return m_texture.get(); }

        std::vector<FontRect> rects;
        std::set<int> freeSet;
        int width = 0;
        int height = 0;
        eng::Ref<eng::Image> image;

    private:
        void drawCell(CCDynBMFontConf* conf, int i, std::uint16_t c, eng::Rect* glyph);
        eng::Ref<eng::Texture> m_texture;
    };

    static CCDynBMFontConf* create(int pageWidth, int pageHeight, const std::string& fontName, int fontSize);
    ~CCDynBMFontConf() override;
    bool init(int pageWidth, int pageHeight, const std::string& fontName, int fontSize);

    int getCommonHeight() override { return m_cellHeight - 2; }
    virtual const std::string& getFontName() const { return m_fontName; }
    virtual int getFontSize() const { return m_fontSize; }
    virtual int getRealFontSize() const { return m_realFontSize; }

    // The glyph, rendered into a cell first when not present yet. Null when
    // the font's cell is larger than a page (no page is made for it).
    FontDef* getFontDef(std::uint16_t c);
    // Reclaims up to `count` unreferenced cells; the page of the first, or -1.
    int freeSomeRects(int count);
    void deleteFontPage(int page);
    void rerenderFontRects();

    bool renderUTF8(eng::Image* image, const std::string& text);
    bool renderCharId(eng::Image* image, std::uint16_t c);
    bool renderMBCS(eng::Image* image, const std::string& gbk);

    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Positions may hold no page (a hole).
    const std::vector<std::unique_ptr<FontPage>>& pages() const { return m_pages; }
    FontPage* page(int index) const;
    const std::map<std::uint32_t, std::unique_ptr<FontDef>>& glyphs() const { return m_glyphs; }

private:
    int m_pageWidth = 256;
    int m_pageHeight = 256;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_rows = 0;
    int m_columns = 0;
    std::string m_fontName;
    int m_fontSize = 21;
    int m_realFontSize = 21;
    std::map<std::uint32_t, std::unique_ptr<FontDef>> m_glyphs;
    std::vector<std::unique_ptr<FontPage>> m_pages;
};

// The process-wide cache of configurations by font name and size.
CCDynBMFontConf* createDynBMFontConf(const std::string& fontName, int fontSize);
void removeDynBMFontConfCache();
void removeUnusedDynBMFontConfs();
void rerenderAllFontRects();
// Page images go to `folder` (created when missing) under names made safe
// from the font name; the writable folder's "diagnostics/" when empty.
void dumpFontPages(const std::string& folder = "");
// True when some cell still has a non-zero count (a leak of a label).
bool dumpFontRectRefCounts(bool onlyNonZero);

// A sprite showing one cell; holds a reference on the cell and on its
// configuration, so a purge of the cache cannot free the page under it.
class CCDynChar : public eng::Sprite {
public:
    static CCDynChar* create(CCDynBMFontConf* conf, int page, int cell, const eng::Rect& rect);
    ~CCDynChar() override;
    using eng::Sprite::init;
    bool init(CCDynBMFontConf* conf, int page, int cell, const eng::Rect& rect);
    void retainFontRect();
    void releaseFontRect();
    void touchFontRect();
    void draw() override;

    int cellIndex() const { return m_cell; }
    CCDynBMFontConf::FontPage* fontPage() const { return m_page; }

private:
    CCDynBMFontConf::FontRect* rect() const;
    eng::Ref<CCDynBMFontConf> m_conf;
    CCDynBMFontConf::FontPage* m_page = nullptr;  // checked against the configuration before use
    int m_cell = -1;
};
