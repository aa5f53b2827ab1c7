// Shader pairs meeting the shader sprites' interface, written into the
// scratch resource folder. Each fragment program paints a colour that shows
// which of its inputs arrived, so pixels tell the draw path apart.
#pragma once

#include <string>

#include "engine/data/file_access.h"

namespace shadertest {

inline const char* kVertex =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_mvp;\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_Position = u_mvp * a_position; v_color = a_color; v_uv = a_texCoord; }\n";

// Base texture's red, the fifth image's green, the flow's blue.
inline const char* kBall =
    "varying vec4 v_color;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_texture_base;\n"
    "uniform sampler2D u_texture_firth;\n"
    "uniform sampler2D u_texture_flow;\n"
    "uniform sampler2D u_texture_basemask;\n"
    "uniform float flow_percent;\n"
    "uniform float flow_tick;\n"
    "void main() {\n"
    "  float r = texture2D(u_texture_base, v_uv).r;\n"
    "  float g = texture2D(u_texture_firth, v_uv).g;\n"
    "  float b = texture2D(u_texture_flow, v_uv).b;\n"
    "  float a = texture2D(u_texture_basemask, v_uv).a;\n"
    "  gl_FragColor = vec4(r, g, b, a) + vec4(flow_percent + flow_tick) * 0.0;\n"
    "}\n";

inline const char* kHeat =
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_texture;\n"
    "uniform vec2 resolution;\n"
    "uniform float time;\nuniform float speed;\nuniform float speed_x;\nuniform float speed_y;\n"
    "uniform float intensity;\nuniform float frequency;\nuniform float angle;\nuniform float delta;\n"
    "uniform float intence;\nuniform float emboss;\n"
    "uniform int steps;\n"
    "void main() {\n"
    "  float k = (time + speed + speed_x + speed_y + intensity + frequency + angle + delta + intence + emboss\n"
    "             + float(steps) + resolution.x) * 0.0;\n"
    "  gl_FragColor = texture2D(u_texture, v_uv) + vec4(k);\n"
    "}\n";

// The normal image's colour where the mask is opaque, black elsewhere.
inline const char* kMask =
    "varying vec4 v_color;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_texture;\n"
    "uniform sampler2D u_mask;\n"
    "uniform vec2 uv_speed;\n"
    "void main() {\n"
    "  vec4 c = texture2D(u_texture, v_uv) * v_color;\n"
    "  gl_FragColor = vec4(c.rgb * texture2D(u_mask, v_uv).a, 1.0) + vec4(uv_speed, 0.0, 0.0) * 0.0;\n"
    "}\n";

inline const char* kMaskWithoutMask =
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

inline void write(const std::string& dir, const std::string& name, const char* text) {
    eng::FileAccess::writeFile(dir + name, text, std::string(text).size());
}

inline void writeAll(const std::string& dir) {
    write(dir, "Ball.vsh", kVertex);
    write(dir, "Ball.psh", kBall);
    write(dir, "PosTexc.vsh", kVertex);
    write(dir, "HeatNew.psh", kHeat);
    write(dir, "PosTexcColor.vsh", kVertex);
    write(dir, "Mask.psh", kMask);
}

}  // namespace shadertest
