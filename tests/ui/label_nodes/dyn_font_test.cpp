#include <filesystem>
#include <set>

#include "tests/ui/label_nodes/label_fixture.h"

namespace {

using Conf = CCDynBMFontConf;

class DynFont : public ltest::LabelRig {
protected:
    // Marks cell `i` of page `p` as shown `refs` times, last used at `time`.
    static void hold(Conf* c, int p, int i, unsigned refs, unsigned time = 0) {
        auto& r = c->page(p)->rects[static_cast<std::size_t>(i)];
        r.refCount = refs;
        r.lastUsedTime = time;
    }
    static void holdPage(Conf* c, int p) {
        for (std::size_t i = 0; i < c->page(p)->rects.size(); ++i) hold(c, p, static_cast<int>(i), 1);
    }
};

// The cell follows the larger of the real size and the height of "a", plus
// two; a page holds as many whole cells as fit. A cell larger than the page
// leaves pages without cells, and such a font never makes a page.
TEST_F(DynFont, CellSizeRowsAndColumns) {
    struct Case {
        int size;
        float scale;
        int forcedSide;  // height of every rendered glyph; 0: the fake's own (size + 2)
        int realSize, cell, rows;
    };
    const Case cases[] = {
        {20, 1, 0, 20, 24, 10},    // 121 would need 22: the fake draws "a" size + 2 high
        {20, 2, 0, 40, 44, 5},     // content scale doubles the pixels
        {15, 1.5f, 0, 22, 26, 9},  // 22.5 truncated
        {10, 1, 30, 10, 32, 8},    // "a" taller than the real size
        {300, 1, 0, 300, 304, 0},  // larger than the page
    };
    for (const auto& c : cases) {
        m_rig.renderer().setContentScaleFactor(c.scale);
        m_fake->forceGlyphSide(c.forcedSide);
        std::vector<std::string> log;
        auto old = eng::setLogSink([&log](const std::string& l) { log.push_back(l); });
        Conf* conf = Conf::create(256, 256, "Arial", c.size);
        eng::setLogSink(old);
        EXPECT_EQ(conf->getRealFontSize(), c.realSize) << c.size;
        EXPECT_EQ(conf->cellWidth(), c.cell) << c.size;
        EXPECT_EQ(conf->cellHeight(), c.cell) << c.size;
        EXPECT_EQ(conf->rows(), c.rows) << c.size;
        EXPECT_EQ(conf->columns(), c.rows) << c.size;
        EXPECT_EQ(conf->getCommonHeight(), c.cell - 2) << c.size;
        const bool tooBig = c.rows == 0;
        EXPECT_EQ(!log.empty() && log.back().rfind("[CCDynBMFontConf::init] font size too big!", 0) == 0, tooBig);
        if (tooBig) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(conf->getFontDef(u'a'), nullptr);
            EXPECT_TRUE(conf->pages().empty()) << "no page is made for a glyph that cannot fit";
        }
    }
    m_fake->forceGlyphSide(0);
    m_rig.renderer().setContentScaleFactor(1);
}

// Glyphs fill the smallest free cell of the first page with one; a present
// glyph is shared without rendering again; with every cell referenced a new
// page is made, and a deleted page leaves a hole the next page fills.
TEST_F(DynFont, PagesFillAndHolesAreReused) {
    Conf* c = Conf::create(48, 48, "Arial", 20);  // 24-pixel cells: 2 x 2 per page
    ASSERT_EQ(c->rows() * c->columns(), 4);
    for (char16_t ch : std::u16string(u"abcd")) {
        Conf::FontDef* d = c->getFontDef(ch);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->page, 0);
        EXPECT_EQ(d->cell, ch - u'a');
        EXPECT_EQ(d->rect.origin.x, (ch - u'a') % 2 * 24);
        EXPECT_EQ(d->rect.origin.y, (ch - u'a') / 2 * 24);
        EXPECT_EQ(d->rect.size.width, 10);
        EXPECT_EQ(d->rect.size.height, 22);
        EXPECT_EQ(d->xAdvance, 10);
    }
    const int renders = m_fake->renders();
    EXPECT_EQ(c->getFontDef(u'b')->cell, 1);
    EXPECT_EQ(m_fake->renders(), renders) << "a present glyph is not rendered again";

    holdPage(c, 0);
    EXPECT_EQ(c->getFontDef(u'e')->page, 1);
    for (char16_t ch : std::u16string(u"fgh")) EXPECT_EQ(c->getFontDef(ch)->page, 1);
    holdPage(c, 1);
    c->deleteFontPage(0);
    EXPECT_EQ(c->page(0), nullptr);
    EXPECT_EQ(c->glyphs().count(u'a'), 0u);
    EXPECT_EQ(c->pages().size(), 2u);
    Conf::FontDef* k = c->getFontDef(u'k');
    EXPECT_EQ(k->page, 0) << "the new page takes the hole";
    EXPECT_EQ(k->cell, 0);
    EXPECT_EQ(c->getFontDef(u'e')->page, 1) << "existing glyphs keep their page";
}

// With every page full, the least recently used unreferenced cells are
// reclaimed (up to 20), and the new glyph takes the smallest free cell of
// the page that held the least recently used one. Equal times keep page
// then cell order, the later ones going first.
TEST_F(DynFont, ReclaimTakesTheLeastRecentlyUsedCells) {
    Conf* c = Conf::create(48, 48, "Arial", 20);
    for (char16_t ch : std::u16string(u"abcd")) c->getFontDef(ch);
    holdPage(c, 0);
    for (char16_t ch : std::u16string(u"efgh")) EXPECT_EQ(c->getFontDef(ch)->page, 1);
    holdPage(c, 1);
    hold(c, 0, 2, 0, 5);  // 'c'
    hold(c, 1, 1, 0, 3);  // 'f', least recently used
    hold(c, 1, 3, 0, 9);  // 'h'
    Conf::FontDef* i = c->getFontDef(u'i');
    EXPECT_EQ(i->page, 1);
    EXPECT_EQ(i->cell, 1);
    for (char16_t gone : std::u16string(u"cfh")) EXPECT_EQ(c->glyphs().count(gone), 0u);
    EXPECT_EQ(c->page(0)->freeSet, std::set<int>{2});
    EXPECT_EQ(c->page(1)->freeSet, std::set<int>{3});
    EXPECT_EQ(c->page(0)->rects[2].charId, Conf::FREE_CELL);

    // A limited reclaim frees the oldest first; ties fall back to page and
    // cell order, the last of them being freed first.
    Conf* t = Conf::create(48, 48, "Arial", 20);
    for (char16_t ch : std::u16string(u"abcd")) t->getFontDef(ch);
    holdPage(t, 0);
    for (char16_t ch : std::u16string(u"efgh")) t->getFontDef(ch);
    for (int i = 0; i < 4; ++i) hold(t, 0, i, 0);
    EXPECT_EQ(t->freeSomeRects(2), 1);
    EXPECT_EQ(t->page(1)->freeSet, (std::set<int>{2, 3}));
    EXPECT_TRUE(t->page(0)->freeSet.empty());
    holdPage(t, 0);
    holdPage(t, 1);
    EXPECT_EQ(t->freeSomeRects(20), -1);
}

// A glyph larger than its cell raises the assertion box and is cut to the
// cell, so its neighbour's pixels stay clean; a glyph that fails to render
// is logged and gets a zero rectangle.
TEST_F(DynFont, OversizedAndFailedGlyphsStayInTheirCell) {
    Conf* c = Conf::create(256, 256, "Arial", 20);  // 24-pixel cells
    m_fake->forceGlyphSide(30);
    Conf::FontDef* w = c->getFontDef(u'W');
    m_fake->forceGlyphSide(0);
    EXPECT_GE(m_boxes.count(), 1u);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rect.size.width, 24);
    EXPECT_EQ(w->rect.size.height, 24);
    const eng::Image& page = *c->page(0)->image;
    EXPECT_GT(page.pixelAt(10, 10)[3], 0);
    for (int x = 24; x < 32; ++x)
        for (int y = 0; y < 30; ++y) ASSERT_EQ(page.pixelAt(x, y)[3], 0) << x << "," << y;
    for (int y = 24; y < 30; ++y) ASSERT_EQ(page.pixelAt(5, y)[3], 0) << "the row below, y " << y;

    m_boxes.clear();
    m_fake->forceFailure(true);
    std::vector<std::string> log;
    auto old = eng::setLogSink([&log](const std::string& l) { log.push_back(l); });
    Conf::FontDef* f = c->getFontDef(u'x');
    eng::setLogSink(old);
    m_fake->forceFailure(false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect.size.width, 0);
    EXPECT_EQ(f->xAdvance, 0);
    EXPECT_EQ(m_boxes.count(), 0u);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Failed to render string. Font name: Arial; Font size: 20. String: x");
}

// The unused-pages sweep deletes pages no label shows and keeps the
// configuration while a page is kept; a configuration left without pages
// and held only by the cache is dropped.
TEST_F(DynFont, UnusedPagesAndConfigurationsAreFreed) {
    // 64-pixel cells: 16 per page, so the seventeenth glyph opens page 1.
    CCLabelDynBMFont* first = label("ABCDEFGHIJKLMNOP", 60);
    CCLabelDynBMFont* second = label("Q", 60);
    Conf* conf = first->fontConf();
    ASSERT_EQ(conf->pages().size(), 2u);
    EXPECT_EQ(conf->glyphs().at(u'Q')->page, 1);
    Conf* other = createDynBMFontConf("Other", 20);
    other->getFontDef(u'z');
    ASSERT_EQ(other->pages().size(), 1u);

    first->removeFromParent();
    eng::ReleasePool::drainCurrent();
    removeUnusedDynBMFontConfs();
    EXPECT_EQ(conf->page(0), nullptr) << "no label shows page 0 any more";
    EXPECT_NE(conf->page(1), nullptr);
    EXPECT_EQ(createDynBMFontConf("Arial", 60), conf);
    EXPECT_TRUE(createDynBMFontConf("Other", 20)->glyphs().empty()) << "a fresh configuration";
    EXPECT_EQ(second->fontConf(), conf);
}

// A glyph sprite holds one reference on its cell, moves it on a new cell,
// keeps its configuration alive through a purge of the cache, and marks its
// cell used when drawn.
TEST_F(DynFont, GlyphSpriteHoldsItsCell) {
    Conf* c = createDynBMFontConf("Arial", 20);
    Conf::FontDef* a = c->getFontDef(u'a');
    Conf::FontDef* b = c->getFontDef(u'b');
    CCDynChar* ch = CCDynChar::create(c, a->page, a->cell, a->rect);
    ASSERT_NE(ch, nullptr);
    auto& cellA = c->page(0)->rects[static_cast<std::size_t>(a->cell)];
    auto& cellB = c->page(0)->rects[static_cast<std::size_t>(b->cell)];
    EXPECT_EQ(cellA.refCount, 1u);
    EXPECT_TRUE(ch->init(c, a->page, a->cell, a->rect));
    EXPECT_EQ(cellA.refCount, 1u) << "the same cell twice keeps one reference";
    EXPECT_TRUE(ch->init(c, b->page, b->cell, b->rect));
    EXPECT_EQ(cellA.refCount, 0u);
    EXPECT_EQ(cellB.refCount, 1u);
    EXPECT_EQ(CCDynChar::create(c, 5, 0, a->rect), nullptr) << "no such page";

    m_rig.scene()->addChild(ch);
    for (int i = 0; i < 3; ++i) m_rig.frame();
    EXPECT_EQ(cellB.lastUsedTime, eng::engine().stage().drawnFrames() - 1);

    eng::Ref<CCDynChar> held(ch);
    ch->removeFromParent();
    removeDynBMFontConfCache();  // the sprite still holds the configuration
    EXPECT_EQ(cellB.refCount, 1u);
    held.reset();
    // Gone with the sprite: nothing is left to leak-check in a fresh cache.
}

// Page dumps land in the folder given, under a name made safe from the font
// name (which may be a path); a label whose font cannot fit a page draws
// nothing and lays out as empty.
TEST_F(DynFont, DumpsStayInTheirFolderAndHugeFontsDrawNothing) {
    const std::string dir = rtest::scratchDir() + "/dumps";
    std::filesystem::remove_all(dir);
    Conf* c = createDynBMFontConf("../up/font.ttf", 20);
    c->getFontDef(u'a');
    dumpFontPages(dir);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"dumpFontPage_.._up_font.ttf_20_20_0.png"});
    EXPECT_FALSE(std::filesystem::exists(rtest::scratchDir() + "/up"));

    std::vector<std::string> log;
    auto old = eng::setLogSink([&log](const std::string& l) { log.push_back(l); });
    CCLabelDynBMFont* huge = label("ab", 300);
    m_rig.frame();
    eng::setLogSink(old);
    EXPECT_TRUE(huge->fontConf()->pages().empty());
    EXPECT_EQ(huge->getFontBatchNode(0), nullptr);
    EXPECT_EQ(huge->contentSize().width, 0);
}

}  // namespace
