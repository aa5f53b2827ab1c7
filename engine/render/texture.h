// GL textures made from images, and the registry that rebuilds them.
//
// Every texture is RGBA8888. A texture remembers where its pixels came from
// (a file, or a retained copy of the image it was made from) in the
// TextureRegistry, so that after a lost GL context every live texture can be
// uploaded again under a fresh GL name with the same parameters. A texture
// leaves the registry when it dies. GL work goes to the current Renderer;
// a texture made in an earlier context is never deleted in a later one.
#pragma once

#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/object.h"

namespace eng {

class Image;

struct TexParams {
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrapS = GL_CLAMP_TO_EDGE;
    GLint wrapT = GL_CLAMP_TO_EDGE;
};

class Texture : public Object {
public:
    Texture();
    ~Texture() override;

    // Uploads the image into a new GL texture (linear, clamp to edge).
    // False for a null or empty image or when no renderer is current.
    bool initWithImage(Image* image);
    // Re-uploads a whole image into this texture's existing GL name with
    // min/mag filter := `filter` and clamp-to-edge wrapping. Without a GL
    // name the assertion box is shown and nothing changes.
    bool updateWithImage(Image* image, GLint filter = GL_LINEAR);
    void setParams(const TexParams& params);
    const TexParams& params() const { return m_params; }

    GLuint name() const { return m_name; }
    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }
    // Size in points: pixels divided by the content scale factor.
    float contentWidth() const;
    float contentHeight() const;
    float maxS() const { return 1.0f; }
    float maxT() const { return 1.0f; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }

    // Where the pixels come from, for a reload after a context loss.
    void setSourceFile(const std::string& fullPath);
    const std::string& sourceFile() const { return m_sourceFile; }

    // Uploads the remembered pixels into a fresh GL name in the current
    // context. False (and the texture keeps no name) when they cannot be had.
    bool reload();

private:
    bool upload(Image* image);
    void applyParams();
    void dropName();

    GLuint m_name = 0;
    unsigned m_context = 0;  // Renderer context id the name belongs to
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    bool m_premultiplied = false;
    TexParams m_params;
    std::string m_sourceFile;
    Ref<Image> m_sourceImage;
};

// Every live texture, in creation order.
class TextureRegistry {
public:
    static void add(Texture* t);
    static void remove(Texture* t);
    static std::vector<Texture*> all();
    // Rebuilds every live texture in the current context; returns how many
    // could not be rebuilt.
    static int reloadAll();
};

}  // namespace eng
