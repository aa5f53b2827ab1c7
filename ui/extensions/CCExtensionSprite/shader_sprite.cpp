/*
 * Shared plumbing for sprites with their own shader pair, working through whichever renderer is
 * current. Without a renderer the look-ups give null and binding does nothing. A draw runs
 * `beginDraw` first and goes on to `bindUnit` only if it returned true, because `bindUnit` uses
 * the program without a null check and sets a uniform on it.
 */
#include "ui/extensions/CCExtensionSprite/shader_sprite.h"

#include "engine/base/diagnostics.h"
#include "engine/render/frame_store.h"
#include "engine/render/program_store.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace shader_sprite {

eng::GlProgram* loadProgram(const char* vertexFile, const char* fragmentFile) {
    eng::Renderer* r = eng::Renderer::current();
    if (!r) return nullptr;
    return r->programs().loadShaderFromFile(
        vertexFile, fragmentFile,
        eng::ProgramStore::MASK_POSITION | eng::ProgramStore::MASK_COLOR | eng::ProgramStore::MASK_TEXCOORD);
}

void checkGl(const char* func, int line) {
    if (eng::Renderer* r = eng::Renderer::current()) r->checkGlError(__FILE__, func, line);
}

eng::SpriteFrame* frameByFile(const std::string& file) {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->frames().frameByFile(file) : nullptr;
}

void setFrame(eng::Ref<eng::SpriteFrame>& slot, eng::SpriteFrame* frame, bool repeat) {
    // The temporary holds the new frame before the slot lets go of the old one, so storing the
    // same frame again cannot free it.
    slot = eng::Ref<eng::SpriteFrame>(frame);
    if (!repeat || !frame || !frame->texture()) return;
    eng::TexParams p;
    p.minFilter = GL_LINEAR;
    p.magFilter = GL_LINEAR;
    p.wrapS = GL_REPEAT;
    p.wrapT = GL_REPEAT;
    frame->texture()->setParams(p);
}

bool showImage(eng::Sprite* sprite, const std::string& file) {
    if (eng::SpriteFrame* frame = frameByFile(file)) {
        sprite->setDisplayFrame(frame);
        return true;
    }
    // Texture and rectangle are cleared together, so a miss leaves nothing of the previous image
    // behind.
    sprite->setTexture(nullptr);
    sprite->setTextureRect(eng::Rect{});
    return false;
}

void bindUnit(eng::GlProgram* program, int unit, eng::SpriteFrame* frame, GLint location) {
    eng::Renderer* r = eng::Renderer::current();
    if (!r) return;
    eng::Texture* t = frame ? frame->texture() : nullptr;
    if (t && t->name() != 0) {
        r->bindTexture2D(unit, t->name());
        program->setUniformLocationWith1i(location, unit);
    } else {
        // Unbinding keeps a texture left by an earlier draw from being sampled here; the uniform
        // stays as it was.
        r->bindTexture2D(unit, 0);
    }
}

bool beginDraw(eng::Sprite* sprite, bool& boxShown) {
    eng::GlProgram* p = sprite->shaderProgram();
    if (!p) {
        // Without its program the sprite cannot draw what it is for: one box,
        // then it simply draws nothing.
        if (!boxShown) eng::assertBox(__FILE__, __func__, __LINE__);
        boxShown = true;
        return false;
    }
    // Tested after the program, so a missing renderer alone raises no box.
    if (!eng::Renderer::current()) return false;
    // glUniform writes to the program in use, so this has to come before the built-in uniforms.
    p->use();
    p->setUniformsForBuiltins();
    return true;
}

}  // namespace shader_sprite
