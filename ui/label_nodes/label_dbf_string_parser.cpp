/*
 * Turns text with inline effect markup into plain text plus colour, shadow and stroke ranges over
 * its glyphs, then hands these to a label. Each input form is converted step by step until
 * parseUTF16 does the scan. The result stays in the parser until the next parse or reset, so one
 * parse can serve several labels.
 */
#include "ui/label_nodes/label_dbf_string_parser.h"

#include "ui/label_nodes/text_codec.h"

namespace {

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// The colour of the six digits at `at`; false unless all six are hexadecimal.
bool readColour(const std::u16string& s, std::size_t at, eng::Color3B& out) {
    if (at + 6 > s.size()) return false;
    unsigned v = 0;
    for (std::size_t i = at; i < at + 6; ++i) {
        const int d = hexValue(s[i]);
        if (d < 0) return false;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    // The casts keep the low byte after each shift: FF8000 gives 255, 128 and 0.
    out = eng::Color3B{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v)};
    return true;
}

// Counts as the label numbers its glyphs, so "ab\nc" gives 3.
int glyphCount(const std::u16string& s) {
    int n = 0;
    for (char16_t c : s) n += c != u'\n';
    return n;
}

}  // namespace

void CCLabelDBFStringParser::reset() {
    m_parsed = false;
    m_text.clear();
    m_colorRanges.clear();
    m_shadowRanges.clear();
    m_strokeRanges.clear();
}

bool CCLabelDBFStringParser::parseUTF16(const std::u16string& s) {
    reset();
    using Range = CCLabelDynBMFont::EffectRange;
    Range colour, effect;
    bool colourOpen = false, effectOpen = false, effectIsStroke = false;
    // The index the next glyph will get. A range opens here with count 0 and grows by one per
    // glyph.
    int glyphs = 0;
    auto closeColour = [&] {
        if (colourOpen) m_colorRanges.push_back(colour);
        colourOpen = false;
    };
    auto closeEffect = [&] {
        if (effectOpen) (effectIsStroke ? m_strokeRanges : m_shadowRanges).push_back(effect);
        effectOpen = false;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'#' && i + 1 < s.size()) {
            const char16_t m = s[i + 1];
            eng::Color3B rgb;
            // When the digits fail, the "#" is kept as text and the scan goes on with the letter
            // after it.
            if ((m == u'c' || m == u's' || m == u'l') && readColour(s, i + 2, rgb)) {
                if (m == u'c') {
                    closeColour();
                    colour = Range{glyphs, 0, rgb};
                    colourOpen = true;
                } else {
                    // Shadow and stroke share one open range, which must be stored before
                    // effectIsStroke changes, since closeEffect picks its list by that flag.
                    closeEffect();
                    effect = Range{glyphs, 0, rgb};
                    effectOpen = true;
                    effectIsStroke = m == u'l';
                }
                // A colour marker is eight characters long: seven are skipped here and one by the
                // loop.
                i += 7;
                continue;
            }
            if (m == u'E' || m == u'e') {
                if (m == u'E')
                    closeColour();
                else
                    closeEffect();
                ++i;
                continue;
            }
        }
        m_text.push_back(c);
        if (c == u'\n') continue;
        ++glyphs;
        if (colourOpen) ++colour.count;
        if (effectOpen) ++effect.count;
    }
    // A range still open at the end of the text runs to the last glyph.
    closeColour();
    closeEffect();
    m_parsed = true;
    return true;
}

bool CCLabelDBFStringParser::parseUTF8(const std::string& text) {
    std::string t = text;
    for (std::size_t at = t.find("\\n"); at != std::string::npos; at = t.find("\\n", at + 1)) t.replace(at, 2, "\n");
    return parseUTF16(textcodec::utf8ToUtf16(t));
}

// Converting first matters: a GBK character may hold a backslash as its second byte, which the
// newline search would misread.
bool CCLabelDBFStringParser::parseMBCS(const std::string& gbk) { return parseUTF8(textcodec::gbkToUtf8(gbk)); }

bool CCLabelDBFStringParser::applyTo(CCLabelDynBMFont* label) const {
    if (!m_parsed || !label) return false;
    label->setString(m_text);
    // setString leaves the label's ranges in place, so empty lists are passed too and replace the
    // old ones.
    label->setColorRanges(m_colorRanges);
    label->setShadowRanges(m_shadowRanges);
    label->setLineStrokeRanges(m_strokeRanges);
    return true;
}

bool CCLabelDBFStringParser::appendApplyTo(CCLabelDynBMFont* label) const {
    if (!m_parsed || !label) return false;
    const std::u16string old = label->text();
    const int shift = glyphCount(old);
    // The joining newline has no glyph index, so the shift stays the old glyph count: after
    // "ab\nc", a range starting at 1 moves to 4.
    label->setString(old.empty() ? m_text : old + u'\n' + m_text);
    auto shifted = [shift](CCLabelDynBMFont::RangeList list, const CCLabelDynBMFont::RangeList& add) {
        for (auto r : add) {
            r.start += shift;
            list.push_back(r);
        }
        return list;
    };
    label->setColorRanges(shifted(label->getColorRanges(), m_colorRanges));
    label->setShadowRanges(shifted(label->getShadowRanges(), m_shadowRanges));
    label->setLineStrokeRanges(shifted(label->getLineStrokeRanges(), m_strokeRanges));
    return true;
}
