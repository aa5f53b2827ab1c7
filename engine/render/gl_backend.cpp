#include "engine/render/gl_backend.h"

#include "engine/base/diagnostics.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"

namespace eng {

std::unique_ptr<GlApi> makeGlBackend(const std::string& name, int width, int height, bool fallback,
                                     std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "invalid frame size";
        return nullptr;
    }
    if (name == "recording") return std::make_unique<RecordingGl>(width, height);
    if (name != "egl") {
        if (error) *error = "unknown GL backend '" + name + "' (egl or recording)";
        return nullptr;
    }
    std::string why;
    std::unique_ptr<GlApi> gl = EglGl::create(width, height, &why);
    if (gl) return gl;
    if (error) *error = why;
    if (!fallback) return nullptr;
    logLine("[render] No EGL context (%s); drawing with the recording backend.", why.c_str());
    return std::make_unique<RecordingGl>(width, height);
}

}  // namespace eng
