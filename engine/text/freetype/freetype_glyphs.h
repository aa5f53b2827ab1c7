// Text drawn with real fonts through FreeType.
//
// A font name ending in ".ttf", ".otf" or ".ttc" (face 0) is a resource file
// read through the game's file access (packages first). Any other name is a
// family, looked up in the family map when one is set ("Family=file.ttf"
// lines, itself read through file access); "Arial", unknown families and font
// files that cannot be read fall back to DejaVu Sans from the system's fonts.
// Each character is drawn by the first face that has it: the named one, then
// DejaVu Sans, then the system's CJK face (most of the game's text is
// Chinese); line metrics stay those of the named face. Faces stay loaded for
// the renderer's life. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/text/glyph_renderer.h"

namespace eng {

class FreeTypeGlyphs : public GlyphRenderer {
public:
    static constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* CJK_FALLBACK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // Font files are read through `files`, or the file access in use at each
    // read when null (the game installs its own at launch).
    explicit FreeTypeGlyphs(FileAccess* files = nullptr);
    ~FreeTypeGlyphs() override;
    FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
    FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

    const char* name() const override { return "freetype"; }
    bool render(const std::string& utf8, const FontSpec& spec, GlyphImage& out) override;

    // Reads the family map; false (and no map) when it cannot be read.
    bool setFamilyMap(const std::string& file);
    // The font file a name resolves to (after the map and the fallback).
    std::string resolve(const std::string& name) const;

    // The font file that draws `c` for `font`, and the glyph index there
    // (0: no face has it); empty when no face can be had.
    std::string faceFileFor(const std::string& font, char32_t c, unsigned* glyphIndex = nullptr);

    // The face's own line metrics at `size`, in pixels, for tests.
    struct LineMetrics {
        double ascender = 0;
        double descender = 0;  // positive, below the baseline
    };
    bool lineMetrics(const std::string& font, float size, LineMetrics& out);

private:
    struct Face;
    Face* face(const std::string& name);
    // A face read straight from the system's fonts; null (said once) when missing.
    Face* systemFace(const char* path);
    // Face k of the chain: 0 the named one, 1 DejaVu Sans, 2 the CJK face.
    Face* chainFace(const std::string& name, int k);
    // The first face of the chain that has `c`, else the first there is.
    Face* faceForChar(const std::string& name, char32_t c);

    FileAccess& files() const;

    FileAccess* m_files;
    struct Library;
    std::unique_ptr<Library> m_lib;
    std::map<std::string, std::unique_ptr<Face>> m_faces;  // by resolved file
    std::map<std::string, std::string> m_families;
    std::set<std::string> m_unusable;  // font files that failed once
};

}  // namespace eng
