// Choosing a GL backend by name: "egl" (real pixels, headless) or
// "recording" (no pixels). With `fallback`, an EGL context that cannot be
// had gives the recording backend instead and the choice is logged; without
// it the result is null and `error` says why.
#pragma once

#include <memory>
#include <string>

#include "engine/render/gl_api.h"

namespace eng {

std::unique_ptr<GlApi> makeGlBackend(const std::string& name, int width, int height, bool fallback, std::string* error);

}  // namespace eng
