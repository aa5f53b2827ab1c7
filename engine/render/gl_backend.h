// Choosing a GL backend by name: "egl" (real pixels, headless),
// "recording" (no pixels), or one a library above registers (the desktop
// window). With `fallback`, an EGL context that cannot be had gives the
// recording backend instead and the choice is logged; without it the result
// is null and `error` says why. A registered backend never falls back: what
// it stands for (a window on the screen) has no stand-in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/gl_api.h"

namespace eng {

using GlBackendFactory = std::function<std::unique_ptr<GlApi>(int width, int height, std::string* error)>;

// Adds (or replaces) the backend `name`; "egl" and "recording" stay built in.
void registerGlBackend(const std::string& name, GlBackendFactory factory);

std::unique_ptr<GlApi> makeGlBackend(const std::string& name, int width, int height, bool fallback, std::string* error);

}  // namespace eng
