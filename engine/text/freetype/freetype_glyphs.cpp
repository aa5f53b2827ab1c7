#include "engine/text/freetype/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/text/glyph_canvas.h"

namespace eng {

struct FreeTypeGlyphs::Library {
    FT_Library lib = nullptr;
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

struct FreeTypeGlyphs::Face {
    Bytes bytes;  // the memory face reads from these for its whole life
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

bool endsWithFontSuffix(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".ttf" || tail == ".otf";
}

bool readSystemFile(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

FileAccess& FreeTypeGlyphs::files() const { return m_files ? *m_files : FileAccess::shared(); }

FreeTypeGlyphs::FreeTypeGlyphs(FileAccess* files) : m_files(files), m_lib(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&m_lib->lib) != 0) {
        m_lib->lib = nullptr;
        logLine("[text] FreeType could not start; no text will be drawn");
    }
}

FreeTypeGlyphs::~FreeTypeGlyphs() {
    m_faces.clear();  // before the library they belong to
}

bool FreeTypeGlyphs::setFamilyMap(const std::string& file) {
    m_families.clear();
    Bytes bytes;
    if (!files().readFile(file, "rb", false, bytes)) {
        logLine("[text] font family map %s cannot be read", file.c_str());
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    std::size_t pos = 0;
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        const std::string line = trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string family = trim(line.substr(0, eq));
        const std::string font = trim(line.substr(eq + 1));
        if (!family.empty() && endsWithFontSuffix(font)) m_families[family] = font;
    }
    return true;
}

std::string FreeTypeGlyphs::resolve(const std::string& name) const {
    if (endsWithFontSuffix(name)) return name;
    auto it = m_families.find(name);
    return it != m_families.end() ? it->second : FALLBACK_FONT;
}

FreeTypeGlyphs::Face* FreeTypeGlyphs::face(const std::string& name) {
    if (!m_lib->lib) return nullptr;
    std::string file = resolve(name);
    if (auto it = m_faces.find(file); it != m_faces.end()) return it->second.get();
    if (m_unusable.count(file)) return file == FALLBACK_FONT ? nullptr : face(FALLBACK_FONT);
    auto f = std::make_unique<Face>();
    bool read = file == FALLBACK_FONT ? readSystemFile(file, f->bytes) : files().readFile(file, "rb", false, f->bytes);
    if (!read && file != FALLBACK_FONT) {
        // Said once: the name keeps drawing with the fallback afterwards.
        logLine("[text] font %s cannot be read; using the fallback font", file.c_str());
        m_unusable.insert(file);
        return face(FALLBACK_FONT);
    }
    if (!read ||
        FT_New_Memory_Face(m_lib->lib, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &f->face) != 0) {
        f->face = nullptr;
        logLine("[text] font %s is not a usable font file", file.c_str());
        m_unusable.insert(file);
        if (file != FALLBACK_FONT) return face(FALLBACK_FONT);
        return nullptr;
    }
    Face* raw = f.get();
    m_faces[file] = std::move(f);
    return raw;
}

bool FreeTypeGlyphs::lineMetrics(const std::string& font, float size, LineMetrics& out) {
    Face* f = face(font);
    if (!f || size <= 0) return false;
    if (FT_Set_Char_Size(f->face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) return false;
    out.ascender = f->face->size->metrics.ascender / 64.0;
    out.descender = -f->face->size->metrics.descender / 64.0;
    return true;
}

bool FreeTypeGlyphs::render(const std::string& utf8, const FontSpec& spec, GlyphImage& out) {
    out = GlyphImage{};
    LineMetrics m;
    if (!lineMetrics(spec.name, spec.size, m)) return false;
    FT_Face ft = face(spec.name)->face;
    const std::vector<char32_t> text = decodeUtf8(utf8);
    auto advance = [&](char32_t c) -> double {
        if (c == U'\n') return 0;
        if (FT_Load_Char(ft, c, FT_LOAD_DEFAULT) != 0) return 0;
        return ft->glyph->advance.x / 64.0;
    };
    const auto lines = layoutLines(text, spec.width, advance);
    const int lineHeight = static_cast<int>(std::ceil(m.ascender + m.descender));
    const int pad = spec.strokeWidth > 0 ? static_cast<int>(std::ceil(spec.strokeWidth)) : 0;
    int w = 0;
    int h = 0;
    glyphs::boxSize(spec, lines, lineHeight, pad, w, h);
    if (!glyphs::allocate(out, w, h)) return false;

    FT_Stroker stroker = nullptr;
    if (pad > 0 && FT_Stroker_New(m_lib->lib, &stroker) == 0)
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(spec.strokeWidth * 64)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);

    auto drawBitmap = [&](const FT_Bitmap& bm, int left, int top, std::uint32_t rgb) {
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col)
                glyphs::blend(out, left + static_cast<int>(col), top + static_cast<int>(row),
                              bm.buffer[row * static_cast<unsigned>(bm.pitch) + col], rgb);
    };

    const int blockTop = glyphs::alignY(spec.vAlign, h - 2 * pad, static_cast<int>(lines.size()) * lineHeight) + pad;
    int lineTop = blockTop;
    for (const auto& line : lines) {
        double pen = glyphs::alignX(spec.hAlign, w - 2 * pad, line.width) + pad;
        const int baseline = lineTop + static_cast<int>(std::lround(m.ascender));
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (FT_Load_Char(ft, text[i], FT_LOAD_DEFAULT) != 0) continue;
            const double adv = ft->glyph->advance.x / 64.0;
            const int penX = static_cast<int>(std::lround(pen));
            if (stroker) {
                FT_Glyph glyph = nullptr;
                if (FT_Get_Glyph(ft->glyph, &glyph) == 0) {
                    if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
                        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
                        drawBitmap(bg->bitmap, penX + bg->left, baseline - bg->top, spec.strokeColor);
                    }
                    FT_Done_Glyph(glyph);
                }
            }
            if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0)
                drawBitmap(ft->glyph->bitmap, penX + ft->glyph->bitmap_left, baseline - ft->glyph->bitmap_top,
                           spec.fillColor);
            pen += adv;
        }
        lineTop += lineHeight;
    }
    if (stroker) FT_Stroker_Done(stroker);
    return true;
}

}  // namespace eng
