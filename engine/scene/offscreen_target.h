// An offscreen drawing target (a texture the scene can be drawn into).
//
// `begin` redirects drawing into the target's texture (with its own
// viewport and projection, the same design space as the screen), `end` puts
// the screen back. While a target is begun it is the current one. A target
// that keeps to the dirty rectangles (`setUsingDirtyRect(true)`) turns the
// stencil test on while it is begun, so only the dirty part of it changes,
// and nodes outside every dirty rectangle skip their draw; otherwise the
// stencil test is off inside it. `readPixels` gives the contents with row 0
// at the top, as image files store them. Main thread only.
#pragma once

#include <GLES2/gl2.h>

#include "engine/base/object.h"
#include "engine/render/renderer.h"

namespace eng {

class Image;
class Texture;

class OffscreenTarget : public Object {
public:
    ~OffscreenTarget() override;
    // A target of w x h pixels; null (and a log line) without a renderer or
    // when GL refuses the framebuffer.
    static OffscreenTarget* create(int width, int height);

    void begin();
    // `begin`, then the colour (and stencil) cleared to `color`.
    void beginWithClear(const Color4F& color);
    void end();
    bool isBegun() const { return m_begun; }

    bool readPixels(Image& out);
    Texture* texture() const { return m_texture.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    bool usingDirtyRect() const { return m_usingDirtyRect; }
    void setUsingDirtyRect(bool on) { m_usingDirtyRect = on; }

    // The target being drawn into, or null.
    static OffscreenTarget* current();

private:
    OffscreenTarget() = default;
    bool init(int width, int height);

    Ref<Texture> m_texture;
    GLuint m_framebuffer = 0;
    GLuint m_stencil = 0;
    GLint m_previousFramebuffer = 0;
    GLint m_previousViewport[4] = {0, 0, 0, 0};
    unsigned m_context = 0;
    int m_width = 0, m_height = 0;
    bool m_usingDirtyRect = false;
    bool m_begun = false;
    OffscreenTarget* m_previous = nullptr;
};

}  // namespace eng
