// Inline effect markup in label texts: "#cRRGGBB" opens a colour range and
// "#E" closes it; "#sRRGGBB" opens a shadow range, "#lRRGGBB" a stroke range,
// and "#e" closes either (a shadow and a stroke range never overlap). A
// marker with a colour needs six hexadecimal digits after its letter, or the
// "#" is plain text. The parser gives the text without markup and the
// ranges over its glyphs (characters other than newlines), and applies them
// to a label: replacing its text, or appending a new line to it.
//
// The markup gives colours and nothing else, so server and player text may
// go through it.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "ui/label_nodes/label_dyn_bm_font.h"

class CCLabelDBFStringParser : public eng::Object {
public:
    bool parseUTF16(const std::u16string& text);
    // A backslash followed by "n" is a newline first.
    bool parseUTF8(const std::string& text);
    bool parseMBCS(const std::string& gbk);

    // False when nothing was parsed.
    bool applyTo(CCLabelDynBMFont* label) const;
    bool appendApplyTo(CCLabelDynBMFont* label) const;
    void reset();

    bool parsed() const { return m_parsed; }
    const std::u16string& cleanText() const { return m_text; }
    const CCLabelDynBMFont::RangeList& colorRanges() const { return m_colorRanges; }
    const CCLabelDynBMFont::RangeList& shadowRanges() const { return m_shadowRanges; }
    const CCLabelDynBMFont::RangeList& strokeRanges() const { return m_strokeRanges; }

private:
    bool m_parsed = false;
    std::u16string m_text;
    CCLabelDynBMFont::RangeList m_colorRanges;
    CCLabelDynBMFont::RangeList m_shadowRanges;
    CCLabelDynBMFont::RangeList m_strokeRanges;
};
