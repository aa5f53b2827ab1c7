/*
 * Loads a bitmap font description with its atlas page, and lays text out as a row of child sprites
 * cut from that page. AtlasFontConf::create reads and parses the file, then loads the texture; the
 * label holds the result in m_conf. Changes to text, font or kerning go through rebuild, which
 * replaces the children, while colour and opacity are also applied to the sprites already there.
 */
#include "engine/scene/atlas_font_label.h"

#include <sstream>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_store.h"
#include "engine/scene/sprite.h"
#include "engine/text/glyph_renderer.h"

namespace eng {

// ---- the font

bool AtlasFontConf::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    int lineHeight = 0;
    std::string page;
    std::map<char32_t, Glyph> glyphs;
    while (std::getline(in, raw)) {
        ++number;
        const std::size_t hash = raw.find('#');
        // The cut is made at the first '#' wherever it stands, so a page name cannot contain one.
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string what;
        if (!(words >> what)) continue;
        // Stays false for an unknown keyword, which therefore fails the whole parse.
        bool ok = false;
        if (what == "page") {
            ok = static_cast<bool>(words >> page) && FileAccess::isContainedPath(page);
        } else if (what == "lineHeight") {
            ok = static_cast<bool>(words >> lineHeight) && lineHeight > 0;
        } else if (what == "char") {
            long code = 0;
            float x = 0, y = 0, w = 0, h = 0, advance = 0;
            // 0x10FFFF is the last Unicode code point. The advance has no range check, so it may
            // be zero or negative.
            ok = static_cast<bool>(words >> code >> x >> y >> w >> h >> advance) && code >= 0 && code <= 0x10FFFF &&
                 x >= 0 && y >= 0 && w >= 0 && h >= 0;
            // A code listed twice keeps its last glyph.
            if (ok) glyphs[static_cast<char32_t>(code)] = Glyph{Rect(x, y, w, h), advance};
        }
        std::string extra;
        // Leftover words fail the line too: "lineHeight 12.5" reads 12 and leaves ".5".
        if (!ok || (words >> extra)) {
            error = "line " + std::to_string(number);
            return false;
        }
    }
    if (page.empty() || lineHeight <= 0) {
        error = "no page or line height";
        return false;
    }
    // Members change after the whole text has passed, so a failed parse leaves the earlier font
    // data as it was.
    m_lineHeight = lineHeight;
    m_page = page;
    m_glyphs = std::move(glyphs);
    return true;
}

AtlasFontConf* AtlasFontConf::create(const std::string& file) {
    if (file.empty() || !FileAccess::isContainedPath(file)) return nullptr;
    Bytes bytes;
    if (!FileAccess::shared().readFile(file, "rb", false, bytes)) {
        logLine("AtlasFontConf: cannot read %s", file.c_str());
        return nullptr;
    }
    // Owned by the Ref from here, so the early returns below release it.
    auto conf = Ref<AtlasFontConf>::adopt(new AtlasFontConf());
    std::string error;
    if (!conf->parse(std::string(bytes.begin(), bytes.end()), error)) {
        logLine("AtlasFontConf: %s: %s", file.c_str(), error.c_str());
        return nullptr;
    }
    const std::size_t slash = file.rfind('/');
    // The page is looked up beside the description: "fonts/a.txt" with page "a.png" gives
    // "fonts/a.png".
    const std::string image = slash == std::string::npos ? conf->m_page : file.substr(0, slash + 1) + conf->m_page;
    Renderer* r = Renderer::current();
    Texture* t = r ? r->textures().load(image) : nullptr;
    if (!t) {
        logLine("AtlasFontConf: %s: cannot load the page %s", file.c_str(), image.c_str());
        return nullptr;
    }
    conf->m_texture = t;
    // The Ref gives up its reference on return; this extra one, handed to autorelease, keeps the
    // object alive for the caller.
    conf->retain();
    conf->autorelease();
    return conf.get();
}

// The pointer leads into the map and is good while the font lives and is not parsed again.
const AtlasFontConf::Glyph* AtlasFontConf::glyph(char32_t c) const {
    auto it = m_glyphs.find(c);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

// ---- the label

AtlasFontLabel* AtlasFontLabel::create() {
    auto* l = new AtlasFontLabel();
    l->autorelease();
    return l;
}

AtlasFontLabel* AtlasFontLabel::create(const std::string& text, const std::string& fontFile) {
    AtlasFontLabel* l = create();
    l->setFntFile(fontFile);
    l->setString(text);
    return l;
}

void AtlasFontLabel::setString(const std::string& utf8) {
    if (utf8 == m_text) return;
    m_text = utf8;
    rebuild();
}

bool AtlasFontLabel::setFntFile(const std::string& file) {
    // The name is kept even if loading fails, and the former font is dropped in that case.
    m_file = file;
    m_conf = AtlasFontConf::create(file);
    rebuild();
    return m_conf.get() != nullptr;
}

void AtlasFontLabel::setKerning(float kerning) {
    if (kerning == m_kerning) return;
    m_kerning = kerning;
    rebuild();
}

void AtlasFontLabel::setColor(const Color3B& c) {
    m_color = c;
    // Sprites made later get the stored colour in rebuild.
    for (const auto& child : children())
        if (auto* s = dynamic_cast<Sprite*>(child.get())) s->setColor(c);
}

void AtlasFontLabel::setOpacity(std::uint8_t opacity) {
    m_opacity = opacity;
    for (const auto& child : children())
        if (auto* s = dynamic_cast<Sprite*>(child.get())) s->setOpacity(opacity);
}

// One sprite per glyph, standing on the bottom edge; pixels are points at
// content scale 1 (the widget scales the label).
void AtlasFontLabel::rebuild() {
    // Takes out all children, including any a caller added to the label.
    removeAllChildren(true);
    if (!m_conf) {
        setContentSize(Size());
        return;
    }
    float pen = 0;
    int shown = 0;
    for (char32_t c : decodeUtf8(m_text)) {
        const AtlasFontConf::Glyph* g = m_conf->glyph(c);
        if (!g) continue;
        // Kerning goes before each glyph but the first. With advances 10 and 12 and kerning 2, the
        // glyphs stand at 0 and 12 and the width is 24.
        if (shown > 0) pen += m_kerning;
        // A glyph with an empty rectangle, such as a space, gets no sprite but still moves the pen
        // and counts for kerning.
        if (g->rect.size.width > 0 && g->rect.size.height > 0) {
            if (Sprite* s = Sprite::createWithTexture(m_conf->texture(), g->rect)) {
                s->setAnchorPoint(Point(0, 0));
                s->setPosition(Point(pen, 0));
                s->setColor(m_color);
                s->setOpacity(m_opacity);
                addChild(s);
            }
        }
        pen += g->advance;
        ++shown;
    }
    setContentSize(Size(pen, shown > 0 ? static_cast<float>(m_conf->getCommonHeight()) : 0));
}

}  // namespace eng
