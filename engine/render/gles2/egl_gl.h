// Real OpenGL ES 2.0 through a headless EGL context.
//
// The context lives on Mesa's surfaceless platform with a pbuffer of the
// frame size (RGBA8, depth 24, stencil 8), so it needs neither a display nor
// a GPU. The driver may give a newer GLES; the engine calls ES 2.0 only and
// its shaders are "#version 100". Every call forwards to the GL library.
#pragma once

#include <memory>
#include <string>

#include "engine/render/gles2/gles2_calls.h"

namespace eng {

class EglGl : public Gles2Calls {
public:
    // Creates and makes current a context with a width x height pbuffer.
    // Returns null and fills `error` when EGL or GLES cannot be had.
    static std::unique_ptr<EglGl> create(int width, int height, std::string* error);
    ~EglGl() override;

    const char* backendName() const override { return "egl"; }
    int surfaceWidth() const override { return m_width; }
    int surfaceHeight() const override { return m_height; }
    void swapBuffers() override;

private:
    EglGl() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace eng
