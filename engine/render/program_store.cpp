/*
 * Compiles shader pairs into GL programs and keeps them in one map by key. Built-in pairs come
 * from the source strings here and other pairs from files, but both follow the same path: compile,
 * bind attributes, link, look up uniforms, store. A program enters the map only once that path has
 * succeeded. After a context loss the stored objects are rebuilt in place, and defaults that never
 * got in are tried again.
 */
#include "engine/render/program_store.h"

#include "engine/base/diagnostics.h"
#include "engine/render/renderer.h"

namespace eng {

const char* const ProgramStore::POSITION_COLOR = "ShaderPositionColor";
const char* const ProgramStore::POSITION_TEXTURE = "ShaderPositionTexture";
const char* const ProgramStore::POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const ProgramStore::POSITION_TEXTURE_COLOR_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";

namespace {

struct DefaultProgram {
    const char* key;
    const char* vertex;
    const char* fragment;
    unsigned attributes;  // 1 position, 2 colour, 4 texture coordinate
};

const char* const kPositionColorVsh = R"(#version 100
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying vec4 v_color;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
}
)";

const char* const kPositionColorFsh = R"(#version 100
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* const kPositionTextureVsh = R"(#version 100
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureFsh = R"(#version 100
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Shared by the plain and the alpha-test program, which differ only in their fragment shader.
const char* const kPositionTextureColorVsh = R"(#version 100
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// The vertex colour scales the texel, so opaque white leaves the texture as it is.
const char* const kPositionTextureColorFsh = R"(#version 100
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Fragments whose alpha is not above u_alpha_value are discarded.
const char* const kAlphaTestFsh = R"(#version 100
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alpha_value;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alpha_value) discard;
    gl_FragColor = texColor * v_color;
}
)";

// The last number adds up the attribute bits the vertex shader declares: 5 is position (1) plus
// texture coordinate (4), and 7 is all three. A shader that gains an attribute needs its bit here,
// or build() will not bind it.
const DefaultProgram kDefaults[] = {
    {ProgramStore::POSITION_COLOR, kPositionColorVsh, kPositionColorFsh, 3},
    {ProgramStore::POSITION_TEXTURE, kPositionTextureVsh, kPositionTextureFsh, 5},
    {ProgramStore::POSITION_TEXTURE_COLOR, kPositionTextureColorVsh, kPositionTextureColorFsh, 7},
    {ProgramStore::POSITION_TEXTURE_COLOR_ALPHA_TEST, kPositionTextureColorVsh, kAlphaTestFsh, 7},
};

// Attributes are bound before the link because GL fixes their locations while linking; a later
// binding would wait for the next link. Uniforms come last, as their locations exist only in a
// linked program.
bool build(GlProgram* p, const DefaultProgram& d) {
    if (!p->initWithSources(d.vertex, d.fragment)) return false;
    if (d.attributes & 1) p->bindAttribute(GlProgram::ATTRIB_NAME_POSITION, GlProgram::ATTRIB_POSITION);
    if (d.attributes & 2) p->bindAttribute(GlProgram::ATTRIB_NAME_COLOR, GlProgram::ATTRIB_COLOR);
    if (d.attributes & 4) p->bindAttribute(GlProgram::ATTRIB_NAME_TEXCOORD, GlProgram::ATTRIB_TEXCOORD);
    if (!p->link()) return false;
    p->updateUniforms();
    return true;
}

}  // namespace

bool ProgramStore::loadDefaultPrograms() {
    bool ok = true;
    for (const DefaultProgram& d : kDefaults) {
        Ref<GlProgram> p = Ref<GlProgram>::adopt(new GlProgram());
        if (!build(p.get(), d)) {
            logLine("[render] Failed to build default shader program '%s'.", d.key);
            ok = false;
            // One failed default does not stop the rest; its key stays absent, so programForKey()
            // returns null for it and reloadAll() tries it again.
            continue;
        }
        m_programs[d.key] = p;
    }
    return ok;
}

// Works in two passes: stored programs first, then absent defaults. A stored program that fails to
// reload keeps its entry, so the second pass skips it and it is counted once.
int ProgramStore::reloadAll() {
    int failed = 0;
    for (auto& entry : m_programs)
        if (!entry.second->reload()) {
            logLine("[render] Failed to rebuild shader program '%s'.", entry.first.c_str());
            ++failed;
        }
    for (const DefaultProgram& d : kDefaults) {
        if (m_programs.count(d.key)) continue;
        Ref<GlProgram> p = Ref<GlProgram>::adopt(new GlProgram());
        if (build(p.get(), d)) {
            m_programs[d.key] = p;
        } else {
            logLine("[render] Failed to build default shader program '%s'.", d.key);
            ++failed;
        }
    }
    return failed;
}

// The pointer is borrowed: the store's reference keeps the program alive, and replacing or
// removing the entry gives that reference up.
GlProgram* ProgramStore::programForKey(const std::string& key) const {
    auto it = m_programs.find(key);
    return it == m_programs.end() ? nullptr : it->second.get();
}

// A null program is ignored. An existing key is overwritten, which drops the store's reference to
// the earlier program.
void ProgramStore::add(GlProgram* program, const std::string& key) {
    if (!program) return;
    m_programs[key] = program;
}

GlProgram* ProgramStore::loadShaderFromFile(const std::string& vertexFile, const std::string& fragmentFile,
                                            unsigned mask) {
    const std::string key = "vs:" + vertexFile + ";ps:" + fragmentFile;
    // Only successful builds are stored, so a pair that failed is read and compiled again on the
    // next call.
    if (GlProgram* kept = programForKey(key)) return kept;
    Ref<GlProgram> p = Ref<GlProgram>::adopt(new GlProgram());
    if (!p->initWithFiles(vertexFile, fragmentFile)) {
        logLine("[render] shader pair %s / %s cannot be built", vertexFile.c_str(), fragmentFile.c_str());
        return nullptr;
    }
    // A bit missing from the mask leaves that attribute's index for the linker to choose, and it
    // may then differ from the engine's index.
    if (mask & MASK_POSITION) p->bindAttribute(GlProgram::ATTRIB_NAME_POSITION, GlProgram::ATTRIB_POSITION);
    if (mask & MASK_COLOR) p->bindAttribute(GlProgram::ATTRIB_NAME_COLOR, GlProgram::ATTRIB_COLOR);
    if (mask & MASK_TEXCOORD) p->bindAttribute(GlProgram::ATTRIB_NAME_TEXCOORD, GlProgram::ATTRIB_TEXCOORD);
    if (!p->link()) {
        logLine("[render] shader pair %s / %s does not link", vertexFile.c_str(), fragmentFile.c_str());
        return nullptr;
    }
    p->updateUniforms();
    // This only reports: a pending GL error is logged, and the program is stored and returned all
    // the same.
    if (Renderer* r = Renderer::current()) r->checkGlError(__FILE__, "loadShaderFromFile", __LINE__);
    m_programs[key] = p;
    return p.get();
}

}  // namespace eng
