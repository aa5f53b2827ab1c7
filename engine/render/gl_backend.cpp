/*
 * Turns a backend name into a new GlApi, trying the recording backend, then the registered
 * factories, then EGL. The factories sit in one process-wide map, so a backend must be registered
 * before it is asked for. A failure gives null, with the reason in `error` if the caller passed
 * one.
 */
#include "engine/render/gl_backend.h"

#include <map>

#include "engine/base/diagnostics.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"

namespace eng {

namespace {
std::map<std::string, GlBackendFactory>& registered() {
    static std::map<std::string, GlBackendFactory> factories;
    return factories;
}
}  // namespace

void registerGlBackend(const std::string& name, GlBackendFactory factory) {
    if (name == "egl" || name == "recording" || !factory) return;
    registered()[name] = std::move(factory);
}

std::unique_ptr<GlApi> makeGlBackend(const std::string& name, int width, int height, bool fallback,
                                     std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "invalid frame size";
        return nullptr;
    }
    if (name == "recording") return std::make_unique<RecordingGl>(width, height);
    auto found = registered().find(name);
    if (found != registered().end()) {
        // The factory writes to a local string, so a missing reason can be replaced by a general
        // one.
        std::string why;
        std::unique_ptr<GlApi> gl = found->second(width, height, &why);
        if (!gl && error) *error = why.empty() ? "the " + name + " backend did not start" : why;
        return gl;
    }
    if (name != "egl") {
        std::string known = "egl or recording";
        for (const auto& entry : registered()) known += ", " + entry.first;
        if (error) *error = "unknown GL backend '" + name + "' (" + known + ")";
        return nullptr;
    }
    std::string why;
    std::unique_ptr<GlApi> gl = EglGl::create(width, height, &why);
    if (gl) return gl;
    // The reason is stored even when the fallback then succeeds, so callers must test the returned
    // pointer, not the text.
    if (error) *error = why;
    if (!fallback) return nullptr;
    logLine("[render] No EGL context (%s); drawing with the recording backend.", why.c_str());
    return std::make_unique<RecordingGl>(width, height);
}

}  // namespace eng
