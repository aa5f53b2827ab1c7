#include <cmath>

#include "tests/ui/label_nodes/label_fixture.h"
#include "ui/label_nodes/label_dbf_string_parser.h"

namespace {

using Range = CCLabelDynBMFont::EffectRange;
using Ranges = CCLabelDynBMFont::RangeList;
using eng::Color3B;

// Fake glyphs at size 20: ASCII 10 wide, others 20, every glyph 22 high; the
// common line height is 22.
class Labels : public ltest::LabelRig {};

// Lines break at newlines (multi-line only) and at the wrap width; glyph
// centres sit at pen x + w/2 and line y + H - h/2, the first line on top.
TEST_F(Labels, LinesAndPositions) {
    struct Case {
        const char* text;
        bool multiLine;
        float width;
        int lines;
        std::vector<eng::Point> centres;  // per glyph
        eng::Size content;
    };
    const Case cases[] = {
        {"ab", false, -1, 1, {{5, 11}, {15, 11}}, {20, 22}},
        {"a\nb", false, -1, 1, {{5, 11}, {15, 11}}, {20, 22}},  // newline neither drawn nor breaking
        {"ab\n\ncd", true, -1, 3, {{5, 55}, {15, 55}, {5, 11}, {15, 11}}, {20, 66}},  // the second line empty
        {"abcdef", true, 25, 3, {{5, 55}, {15, 55}, {5, 33}, {15, 33}, {5, 11}, {15, 11}}, {20, 66}},
        {"abcdef", true, 0, 1, {{5, 11}, {15, 11}, {25, 11}, {35, 11}, {45, 11}, {55, 11}}, {60, 22}},
        {"ab", true, 5, 3, {{5, 33}, {5, 11}}, {10, 66}},  // wider than the box: an empty line first
        {"a\xE4\xB8\xAD"
         "b",
         false,
         -1,
         1,
         {{5, 11}, {20, 11}, {35, 11}},
         {40, 22}},
    };
    for (const auto& c : cases) {
        CCLabelDynBMFont* l = label(c.text, 20, c.multiLine, c.width);
        EXPECT_EQ(l->calLineNumber(), c.lines) << c.text;
        for (std::size_t g = 0; g < c.centres.size(); ++g) {
            const eng::Point p = centre(glyphQuad(l, static_cast<int>(g)));
            EXPECT_FLOAT_EQ(p.x, c.centres[g].x) << c.text << " glyph " << g;
            EXPECT_FLOAT_EQ(p.y, c.centres[g].y) << c.text << " glyph " << g;
        }
        EXPECT_EQ(l->contentSize(), c.content) << c.text;
    }
}

// Centre and right alignment move shorter lines right by half or all of the
// difference; the longest stays at 0. A line margin spaces the lines.
TEST_F(Labels, AlignmentAndLineMargin) {
    const float shifts[] = {0, 10, 20};
    for (int a = 0; a < 3; ++a) {
        CCLabelDynBMFont* l = label("abcd\nab", 20, true);
        l->setAlignment(a);
        EXPECT_FLOAT_EQ(centre(glyphQuad(l, 0)).x, 5) << a;
        EXPECT_FLOAT_EQ(centre(glyphQuad(l, 4)).x, 5 + shifts[a]) << a;
        EXPECT_FLOAT_EQ(centre(glyphQuad(l, 5)).x, 15 + shifts[a]) << a;
    }
    CCLabelDynBMFont* l = label("a\nb", 20, true);
    l->setLineMargin(4);
    EXPECT_FLOAT_EQ(centre(glyphQuad(l, 0)).y, 26 + 11);
    EXPECT_FLOAT_EQ(centre(glyphQuad(l, 1)).y, 11);
    EXPECT_FLOAT_EQ(l->contentSize().height, 48);
    // Content scale: pixels over points.
    m_rig.renderer().setContentScaleFactor(2);
    CCLabelDynBMFont* hi = label("ab", 10);
    EXPECT_EQ(hi->contentSize(), eng::Size(10, 11)) << "20-pixel glyphs of 10 pixels each, in points";
    EXPECT_FLOAT_EQ(centre(glyphQuad(hi, 1)).x, 7.5f);
    m_rig.renderer().setContentScaleFactor(1);
}

// Text changes: the same text twice is refused and keeps the quads; cells
// are counted once per glyph quad; getString shares one buffer.
TEST_F(Labels, TextAndCellCounts) {
    CCLabelDynBMFont* l = label("aab", 20);
    CCDynBMFontConf* conf = l->fontConf();
    auto count = [&](char16_t c) {
        const auto* d = conf->glyphs().at(c).get();
        return conf->page(d->page)->rects[static_cast<std::size_t>(d->cell)].refCount;
    };
    EXPECT_EQ(count(u'a'), 2u);
    EXPECT_EQ(count(u'b'), 1u);
    const int quads = batch(l)->quadCount();
    EXPECT_FALSE(l->setString(std::string("aab")));
    EXPECT_EQ(batch(l)->quadCount(), quads);
    EXPECT_TRUE(l->setString(std::string("b")));
    EXPECT_EQ(count(u'a'), 0u);
    EXPECT_EQ(count(u'b'), 1u);

    CCLabelDynBMFont* other = label("xyz", 20);
    const char* s1 = l->getString();
    const char* s2 = other->getString();
    EXPECT_EQ(s1, s2) << "one buffer for every label";
    EXPECT_STREQ(s1, "xyz");

    // A surrogate pair is two empty glyphs, so glyph counting stays per unit.
    CCLabelDynBMFont* emoji = label(
        "c\xF0\x9F\x98\x80"
        "d",
        20);
    EXPECT_EQ(emoji->text().size(), 4u);
    EXPECT_FLOAT_EQ(centre(glyphQuad(emoji, 3)).x, 15) << "the halves are empty glyphs";
    l->setFontSize(30);
    EXPECT_EQ(count(u'b'), 0u) << "the old font's cells are let go";
    EXPECT_EQ(l->fontConf()->getFontSize(), 30);
}

// Shadow and stroke width, colour and ranges.
TEST_F(Labels, EffectSettings) {
    CCLabelDynBMFont* l = label("ab", 20);
    l->setShadowColor(Color3B{1, 2, 3});
    EXPECT_TRUE(l->getShadowRanges().empty()) << "no global shadow to colour yet";
    l->setShadowWidth(2);
    EXPECT_FLOAT_EQ(l->getShadowWidth(), 2);
    l->setShadowColor(Color3B{1, 2, 3});
    EXPECT_EQ(l->getShadowRanges(), (Ranges{{-1, -1, {1, 2, 3}}}));
    EXPECT_EQ(l->getShadowColor(), (Color3B{1, 2, 3}));
    EXPECT_FLOAT_EQ(l->getShadowAngle(), -45);

    CCLabelDynBMFont* r = label("ab", 20);
    r->setShadowRanges(Ranges{{0, 1, {9, 9, 9}}});
    EXPECT_FLOAT_EQ(r->effectWidth(), 3.0f);
    EXPECT_FLOAT_EQ(r->getShadowWidth(), 0) << "no global range";
    r->setLineStrokeRanges(Ranges{{1, 1, {7, 7, 7}}});
    r->setLineWidth(2);
    EXPECT_EQ(r->getLineStrokeRanges().size(), 2u);
    r->setLineWidth(0);
    EXPECT_EQ(r->getLineStrokeRanges(), (Ranges{{1, 1, {7, 7, 7}}})) << "explicit ranges stay";
}

// At the visit: two shadow copies per glyph at 120 and 150 degrees (right
// and below), twelve stroke copies every 30 degrees, tinted with the range
// colour at 180/255 of the opacity; colour ranges, the last match winning.
TEST_F(Labels, ShadowStrokeAndColourQuads) {
    CCLabelDynBMFont* l = label("ab", 20);
    l->setShadowRanges(Ranges{{0, 1, {255, 0, 0}}});
    l->setLineStrokeRanges(Ranges{{1, 1, {0, 0, 255}}});
    l->setColorRanges(Ranges{{-1, -1, {0, 255, 0}}, {1, 1, {255, 255, 0}}});
    m_rig.frame();
    CCFontBatchNode* b = batch(l);
    ASSERT_EQ(b->quadCount(), 2 + 2 + 12);
    const eng::Point g0 = centre(glyphQuad(l, 0));
    const eng::Point g1 = centre(glyphQuad(l, 1));
    auto shadow = [&](int tag) { return *b->getQuad(b->tags().at(tag)); };
    const double rad = static_cast<float>(M_PI / 180.0);
    const double angles[] = {120, 150};
    for (int k = 0; k < 2; ++k) {
        const eng::Point p = centre(shadow(-1 - k));
        EXPECT_NEAR(p.x - g0.x, 3 * std::sin(angles[k] * rad), 1e-4);
        EXPECT_NEAR(p.y - g0.y, 3 * std::cos(angles[k] * rad), 1e-4);
        EXPECT_GT(p.x, g0.x);
        EXPECT_LT(p.y, g0.y);
        EXPECT_EQ(shadow(-1 - k).tl.color.a, 180);
        EXPECT_GT(shadow(-1 - k).tl.color.r, 0);
        EXPECT_EQ(shadow(-1 - k).tl.color.b, 0);
    }
    for (int k = 0; k < 12; ++k) {
        const eng::Point p = centre(shadow(-3 - k));
        EXPECT_NEAR(p.x - g1.x, 3 * std::sin(30 * k * rad), 1e-4) << k;
        EXPECT_NEAR(p.y - g1.y, 3 * std::cos(30 * k * rad), 1e-4) << k;
        EXPECT_GT(shadow(-3 - k).tl.color.b, 0);
    }
    EXPECT_EQ(glyphQuad(l, 0).tl.color.g, 255);
    EXPECT_EQ(glyphQuad(l, 0).tl.color.r, 0);
    EXPECT_EQ(glyphQuad(l, 1).tl.color.r, 255);
    EXPECT_EQ(glyphQuad(l, 1).tl.color.g, 255);
    // In the atlas, every copy is drawn before the glyphs.
    EXPECT_EQ(b->getQuadIndexByTag(0), 14);

    // A fade keeps each range's own colour on its copies.
    l->setOpacity(100);
    m_rig.frame();
    EXPECT_EQ(batch(l)->quadCount(), 16) << "rebuilt, not added to";
    const eng::Quad s = *batch(l)->getQuad(batch(l)->tags().at(-1));
    EXPECT_EQ(s.tl.color.a, 70);
    EXPECT_GT(s.tl.color.r, 0) << "the shadow stays red";
    EXPECT_EQ(glyphQuad(l, 0).tl.color.a, 100);
}

// Positions the text fields place their caret with.
TEST_F(Labels, CharacterPositions) {
    CCLabelDynBMFont* l = label("ab\nc", 20, true);
    int x = -1, y = -1;
    EXPECT_TRUE(l->calCharIntPos(2, x, y));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 22);
    EXPECT_TRUE(l->calCharIntPos(4, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(l->calCharIntPos(5, x, y));
    EXPECT_EQ(l->calLastPosForChar(u'|'), eng::Point(15, 11));
    EXPECT_EQ(l->calFirstPosForChar(u'|'), eng::Point(5, 33));
    CCDynBMFontConf::FontDef* def = nullptr;
    CCDynChar* caret = l->createDynChar(u'|', 20, 22, &def);
    ASSERT_NE(caret, nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(caret->position(), eng::Point(25, 33));
}

// Markup to clean text and ranges.
TEST(Markup, TextAndRanges) {
    struct Case {
        const char* in;
        std::u16string clean;
        Ranges colour, shadow, stroke;
    };
    const Color3B red{255, 0, 0};
    const Case cases[] = {
        {"#cFF0000abc#E def", u"abc def", {{0, 3, red}}, {}, {}},
        {"#cFF00G0abc", u"#cFF00G0abc", {}, {}, {}},  // a letter outside A-F: text
        {"ab#c12345", u"ab#c12345", {}, {}, {}},      // fewer than eight units
        {"#c00ff00x", u"x", {{0, 1, {0, 255, 0}}}, {}, {}},
        {"#E#e#", u"#", {}, {}, {}},  // closers always go; a final # is text
        {"#xab", u"#xab", {}, {}, {}},
        {"#s0000FFab#l00FF00cd#eef", u"abcdef", {}, {{0, 2, {0, 0, 255}}}, {{2, 2, {0, 255, 0}}}},
        {"#s112233a#cFF0000b#ec#Ed", u"abcd", {{1, 2, red}}, {{0, 2, {0x11, 0x22, 0x33}}}, {}},
        {"#cFF0000ab\ncd", u"ab\ncd", {{0, 4, red}}, {}, {}},  // newlines are not glyphs
        {"a\\nb", u"a\nb", {}, {}, {}},
        {"#cFF0000a#c0000FFb", u"ab", {{0, 1, red}, {1, 1, {0, 0, 255}}}, {}, {}},
    };
    for (const auto& c : cases) {
        CCLabelDBFStringParser p;
        EXPECT_TRUE(p.parseUTF8(c.in));
        EXPECT_EQ(p.cleanText(), c.clean) << c.in;
        EXPECT_EQ(p.colorRanges(), c.colour) << c.in;
        EXPECT_EQ(p.shadowRanges(), c.shadow) << c.in;
        EXPECT_EQ(p.strokeRanges(), c.stroke) << c.in;
    }
}

// Applied to a label: replacing, or appended as a new line with every range
// moved past the glyphs already there.
TEST_F(Labels, MarkupAppliesAndAppends) {
    CCLabelDynBMFont* l = label("", 20, true);
    CCLabelDBFStringParser p;
    EXPECT_FALSE(p.applyTo(l)) << "nothing parsed";
    ASSERT_TRUE(p.parseUTF8("ab\\n#cFF0000cde"));
    EXPECT_TRUE(p.applyTo(l));
    EXPECT_EQ(l->text(), u"ab\ncde");
    EXPECT_EQ(l->getColorRanges(), (Ranges{{2, 3, {255, 0, 0}}}));
    CCLabelDBFStringParser q;
    ASSERT_TRUE(q.parseUTF8("#s00FF00x#eyz#l0000FFw"));
    EXPECT_TRUE(q.appendApplyTo(l));
    EXPECT_EQ(l->text(), u"ab\ncde\nxyzw");
    EXPECT_EQ(l->getColorRanges(), (Ranges{{2, 3, {255, 0, 0}}}));
    EXPECT_EQ(l->getShadowRanges(), (Ranges{{5, 1, {0, 255, 0}}}));
    EXPECT_EQ(l->getLineStrokeRanges(), (Ranges{{8, 1, {0, 0, 255}}}));
    CCLabelDynBMFont* empty = label("", 20, true);
    EXPECT_TRUE(q.appendApplyTo(empty));
    EXPECT_EQ(empty->text(), u"xyzw") << "no newline before the first line";
    EXPECT_EQ(empty->getShadowRanges(), (Ranges{{0, 1, {0, 255, 0}}}));
    m_rig.frame();
}

}  // namespace
