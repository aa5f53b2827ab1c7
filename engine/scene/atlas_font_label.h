// Bitmap fonts from a prepared atlas, and the label that shows them.
//
// A font is described by a text file of our own, one entry a line ("#"
// starts a comment):
//   page FILE                      the atlas image, beside the description
//   lineHeight H                   the line height in pixels
//   char CODE X Y W H ADVANCE      one glyph: its code point, its rectangle
//                                  in the atlas (pixels, y down) and advance
// Glyphs stand on the line's bottom edge. Characters the font lacks are
// skipped. A description that cannot be read or holds a malformed line loads
// no font (with a log line); a label without a font shows nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/geometry.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "engine/text/bm_font_conf_base.h"

namespace eng {

class AtlasFontConf : public CCBMFontConfBase {
public:
    struct Glyph {
        Rect rect;
        float advance = 0;
    };
    // Null when the description is missing or malformed, or its page cannot
    // be loaded.
    static AtlasFontConf* create(const std::string& file);
    // Parses a description; `error` names the first bad line.
    bool parse(const std::string& text, std::string& error);

    int getCommonHeight() override { return m_lineHeight; }
    const Glyph* glyph(char32_t c) const;
    const std::string& page() const { return m_page; }
    Texture* texture() const { return m_texture.get(); }

private:
    int m_lineHeight = 0;
    std::string m_page;
    std::map<char32_t, Glyph> m_glyphs;
    Ref<Texture> m_texture;
};

class AtlasFontLabel : public Node {
public:
    static AtlasFontLabel* create();
    static AtlasFontLabel* create(const std::string& text, const std::string& fontFile);

    void setString(const std::string& utf8);
    const std::string& getString() const { return m_text; }
    // False (and no font) when the file does not load.
    bool setFntFile(const std::string& file);
    const std::string& fntFile() const { return m_file; }
    AtlasFontConf* fontConf() const { return m_conf.get(); }
    // Extra space between two glyphs, in pixels.
    void setKerning(float kerning);
    float kerning() const { return m_kerning; }
    void setColor(const Color3B& c);
    const Color3B& getColor() const { return m_color; }
    void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return m_opacity; }

private:
    void rebuild();

    std::string m_text;
    std::string m_file;
    Ref<AtlasFontConf> m_conf;
    float m_kerning = 0;
    Color3B m_color{255, 255, 255};
    std::uint8_t m_opacity = 255;
};

}  // namespace eng
