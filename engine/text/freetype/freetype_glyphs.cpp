/*
 * Draws text by finding a face for each character, laying out lines from the faces' advances and
 * blending glyph bitmaps into a fresh image. A name goes through resolve to a file; face or
 * systemFace opens it once and keeps it in m_faces, or notes it in m_unusable so that it is not
 * tried again. Faces are shared between calls and carry their current size as state, so render
 * sets the size of a face before measuring or drawing with it.
 */
#include "engine/text/freetype/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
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
    // This body runs before the members are destroyed, so bytes is still there while FreeType
    // closes the face.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Compares the last four characters in lower case, so "Title.TTF" counts as a file while "Arial"
// is a family name.
bool endsWithFontSuffix(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".ttf" || tail == ".otf" || tail == ".ttc";
}

// Opens at the end so that tellg gives the size. An empty file, or a failed tellg (-1), is refused
// before the resize.
bool readSystemFile(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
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
        // With lib null, face and systemFace return null, so lineMetrics and render fail instead
        // of calling into FreeType.
        m_lib->lib = nullptr;
        logLine("[text] FreeType could not start; no text will be drawn");
    }
}

// FT_Done_FreeType also closes faces still open, so a Face destroyed after it would close its face
// a second time.
FreeTypeGlyphs::~FreeTypeGlyphs() {
    m_faces.clear();  // before the library they belong to
}

// The old map goes first, so a failed read leaves no families. Opened faces can stay, since
// m_faces is keyed by the resolved file and not by the family. If a family is listed twice, the
// later line wins.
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
        // A last line without a newline ends at text.size(), so pos becomes size + 1 and the loop
        // stops. For "A=b.ttf", nl is 7 and pos becomes 8.
        pos = nl + 1;
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string family = trim(line.substr(0, eq));
        const std::string font = trim(line.substr(eq + 1));
        // Values must be font files, so resolve needs one lookup and a family cannot point to
        // another family.
        if (!family.empty() && endsWithFontSuffix(font)) m_families[family] = font;
    }
    return true;
}

std::string FreeTypeGlyphs::resolve(const std::string& name) const {
    if (endsWithFontSuffix(name)) return name;
    auto it = m_families.find(name);
    return it != m_families.end() ? it->second : FALLBACK_FONT;
}

// Reads the path directly from disk, not through files(). The pointer returned stays valid until
// the destructor, because nothing else erases from m_faces.
FreeTypeGlyphs::Face* FreeTypeGlyphs::systemFace(const char* path) {
    if (!m_lib->lib) return nullptr;
    if (auto it = m_faces.find(path); it != m_faces.end()) return it->second.get();
    if (m_unusable.count(path)) return nullptr;
    auto f = std::make_unique<Face>();
    if (!readSystemFile(path, f->bytes) ||
        FT_New_Memory_Face(m_lib->lib, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &f->face) != 0) {
        // Leaves ~Face nothing to close when f goes out of scope.
        f->face = nullptr;
        logLine("[text] system font %s is missing or unusable", path);
        m_unusable.insert(path);
        return nullptr;
    }
    Face* raw = f.get();
    m_faces[path] = std::move(f);
    return raw;
}

FreeTypeGlyphs::Face* FreeTypeGlyphs::chainFace(const std::string& name, int k) {
    switch (k) {
        case 0: return face(name);
        case 1: return systemFace(FALLBACK_FONT);
        case 2: return systemFace(CJK_FALLBACK_FONT);
        default: return nullptr;
    }
}

// The fallbacks are read only when a character needs them.
FreeTypeGlyphs::Face* FreeTypeGlyphs::faceForChar(const std::string& name, char32_t c) {
    Face* first = nullptr;
    for (int k = 0; k < 3; ++k) {
        Face* f = chainFace(name, k);
        if (!f) continue;
        if (!first) first = f;
        // Index 0 is FreeType's answer for a character the face does not have.
        if (FT_Get_Char_Index(f->face, c) != 0) return f;
    }
    return first;  // drawn as the named face's missing-glyph box
}

// A Face does not know its own file, so the path is found by searching m_faces for the chosen
// pointer. When no face has the character, the result is still the first face's file, with index
// 0.
std::string FreeTypeGlyphs::faceFileFor(const std::string& font, char32_t c, unsigned* glyphIndex) {
    if (glyphIndex) *glyphIndex = 0;
    Face* chosen = faceForChar(font, c);
    if (!chosen) return "";
    if (glyphIndex) *glyphIndex = FT_Get_Char_Index(chosen->face, c);
    for (const auto& [file, f] : m_faces)
        if (f.get() == chosen) return file;
    return "";
}

FreeTypeGlyphs::Face* FreeTypeGlyphs::face(const std::string& name) {
    if (!m_lib->lib) return nullptr;
    std::string file = resolve(name);
    // The fallback is an absolute system path, so it skips files(). This also ends the recursion
    // below: face(FALLBACK_FONT) resolves to itself by its suffix and returns here.
    if (file == FALLBACK_FONT) return systemFace(FALLBACK_FONT);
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
    // Moving the unique_ptr leaves the Face where it is on the heap, so the bytes FreeType reads
    // from do not move.
    Face* raw = f.get();
    m_faces[file] = std::move(f);
    return raw;
}

// Leaves the face set to this size, which render relies on.
bool FreeTypeGlyphs::lineMetrics(const std::string& font, float size, LineMetrics& out) {
    Face* f = face(font);
    if (!f || size <= 0) return false;
    // FreeType counts in 1/64 units: size 12 is passed as 768. At 72 dpi a point is one pixel, and
    // the width of 0 means the same as the height.
    if (FT_Set_Char_Size(f->face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) return false;
    out.ascender = f->face->size->metrics.ascender / 64.0;
    // FreeType gives the descender as negative below the baseline; the sign is turned so that the
    // two add up to a line height.
    out.descender = -f->face->size->metrics.descender / 64.0;
    return true;
}

bool FreeTypeGlyphs::render(const std::string& utf8, const FontSpec& spec, GlyphImage& out) {
    out = GlyphImage{};
    LineMetrics m;
    if (!lineMetrics(spec.name, spec.size, m)) return false;
    // A character missing from the named face is drawn by the first
    // fallback that has it, at the same size.
    const auto ftSize = static_cast<FT_F26Dot6>(std::lround(spec.size * 64));
    // lineMetrics succeeded, so this face exists and already has the right size. For the same
    // reason faceForChar cannot return null in pick.
    std::vector<FT_Face> sized{face(spec.name)->face};
    const std::vector<char32_t> text = decodeUtf8(utf8);
    std::map<char32_t, FT_Face> faceOf;
    auto pick = [&](char32_t c) -> FT_Face {
        auto it = faceOf.find(c);
        if (it != faceOf.end()) return it->second;
        FT_Face chosen = faceForChar(spec.name, c)->face;
        // A fallback face may still have the size of an earlier render, so it is set once per
        // render, at its first use here.
        if (std::find(sized.begin(), sized.end(), chosen) == sized.end()) {
            FT_Set_Char_Size(chosen, 0, ftSize, 72, 72);
            sized.push_back(chosen);
        }
        faceOf.emplace(c, chosen);
        return chosen;
    };
    auto advance = [&](char32_t c) -> double {
        if (c == U'\n') return 0;
        FT_Face ft = pick(c);
        // A character that fails to load has no width, matching the draw loop, which skips it
        // without moving the pen.
        if (FT_Load_Char(ft, c, FT_LOAD_DEFAULT) != 0) return 0;
        return ft->glyph->advance.x / 64.0;
    };
    const auto lines = layoutLines(text, spec.width, advance);
    const int lineHeight = static_cast<int>(std::ceil(m.ascender + m.descender));
    // Room for the outline on each side: a stroke of 1.5 gives a pad of 2 and a stroker radius of
    // 96 (1.5 * 64).
    const int pad = spec.strokeWidth > 0 ? static_cast<int>(std::ceil(spec.strokeWidth)) : 0;
    int w = 0;
    int h = 0;
    glyphs::boxSize(spec, lines, lineHeight, pad, w, h);
    if (!glyphs::allocate(out, w, h)) return false;

    // If no stroker can be made, the text is drawn without its outline but keeps the pad.
    FT_Stroker stroker = nullptr;
    if (pad > 0 && FT_Stroker_New(m_lib->lib, &stroker) == 0)
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(spec.strokeWidth * 64)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);

    // Takes one byte of coverage per pixel. Rows lie pitch bytes apart, which can be more than the
    // width.
    auto drawBitmap = [&](const FT_Bitmap& bm, int left, int top, std::uint32_t rgb) {
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col)
                glyphs::blend(out, left + static_cast<int>(col), top + static_cast<int>(row),
                              bm.buffer[row * static_cast<unsigned>(bm.pitch) + col], rgb);
    };

    // Negative when the text is taller than the box: three lines of 14 centred in a height of 20
    // start at -11, and blend drops the rows outside.
    const int blockTop = glyphs::alignY(spec.vAlign, h - 2 * pad, static_cast<int>(lines.size()) * lineHeight) + pad;
    int lineTop = blockTop;
    for (const auto& line : lines) {
        double pen = glyphs::alignX(spec.hAlign, w - 2 * pad, line.width) + pad;
        const int baseline = lineTop + static_cast<int>(std::lround(m.ascender));
        for (std::size_t i = line.begin; i < line.end; ++i) {
            FT_Face ft = pick(text[i]);
            if (FT_Load_Char(ft, text[i], FT_LOAD_DEFAULT) != 0) continue;
            const double adv = ft->glyph->advance.x / 64.0;
            // Only the drawing place is rounded; pen keeps its fraction, so rounding errors do not
            // add up along the line.
            const int penX = static_cast<int>(std::lround(pen));
            if (stroker) {
                FT_Glyph glyph = nullptr;
                // FT_Get_Glyph makes a copy, so stroking it leaves the slot's outline intact for
                // the fill rendered below. The outline is drawn first so that the fill lands on
                // top.
                if (FT_Get_Glyph(ft->glyph, &glyph) == 0) {
                    if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
                        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
                        // bitmap top counts upwards from the baseline while image rows count
                        // downwards, hence the subtraction.
                        drawBitmap(bg->bitmap, penX + bg->left, baseline - bg->top, spec.strokeColor);
                    }
                    // The two calls above replace glyph when they succeed, so this frees whichever
                    // form it has reached.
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
