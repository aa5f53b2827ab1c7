// The shader cache: programs by key, and the engine's default programs.
//
// The defaults are kept under "ShaderPositionColor", "ShaderPositionTexture",
// "ShaderPositionTextureColor" and "ShaderPositionTextureColorAlphaTest".
// `add` retains; a caller that made the program with `new` releases its own
// reference afterwards, leaving the store the only holder.
#pragma once

#include <map>
#include <string>

#include "engine/render/gl_program.h"

namespace eng {

class ProgramStore {
public:
    static const char* const POSITION_COLOR;
    static const char* const POSITION_TEXTURE;
    static const char* const POSITION_TEXTURE_COLOR;
    static const char* const POSITION_TEXTURE_COLOR_ALPHA_TEST;

    // Builds the four defaults; false when one fails (logged).
    bool loadDefaultPrograms();
    // Rebuilds every program of the store in place after a lost context (the
    // objects stay the same, so holders keep valid pointers) and builds any
    // missing default. Returns how many failed.
    int reloadAll();

    GlProgram* programForKey(const std::string& key) const;
    // Attribute bits of `loadShaderFromFile`.
    enum AttributeMask : unsigned { MASK_POSITION = 1, MASK_COLOR = 2, MASK_TEXCOORD = 4 };
    // A program from a vertex and a fragment file, built once and kept under
    // "vs:<vertex>;ps:<fragment>": the attributes named by `mask` are bound
    // to their engine indices before the link. A later call for the same
    // pair returns the kept program, whatever its mask. Null (logged) when a
    // file cannot be read or the program does not build.
    GlProgram* loadShaderFromFile(const std::string& vertexFile, const std::string& fragmentFile, unsigned mask);
    void add(GlProgram* program, const std::string& key);
    void removeAll() { m_programs.clear(); }
    std::size_t count() const { return m_programs.size(); }

private:
    std::map<std::string, Ref<GlProgram>> m_programs;
};

}  // namespace eng
