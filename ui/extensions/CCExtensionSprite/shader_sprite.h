// What the shader sprites share: a program from the shader cache built from
// a file pair, frames found through the sprite-frame look-up by file, frame
// slots that hold one reference, and the draw preamble that binds extra
// texture units before the plain sprite draws its own quad on unit 0.
#pragma once

#include <string>

#include "engine/render/sprite_frame.h"
#include "engine/render/uniform.h"
#include "engine/scene/sprite.h"

namespace shader_sprite {

// The program for a pair from the current renderer's shader cache, with all
// three engine attributes bound; null without a renderer or when it fails.
eng::GlProgram* loadProgram(const char* vertexFile, const char* fragmentFile);
// Logs a pending GL error after a shader operation.
void checkGl(const char* func, int line);
// The frame for a file, or null.
eng::SpriteFrame* frameByFile(const std::string& file);
// Puts `frame` into `slot` (retaining it, releasing the old one); with
// `repeat` its texture samples linearly and wraps in both directions.
void setFrame(eng::Ref<eng::SpriteFrame>& slot, eng::SpriteFrame* frame, bool repeat);
// Shows `file`'s frame on `sprite`, or clears its texture and rectangle;
// true when the frame was found.
bool showImage(eng::Sprite* sprite, const std::string& file);
// Binds the frame's texture (or none) to `unit` and points `location` at it.
void bindUnit(eng::GlProgram* program, int unit, eng::SpriteFrame* frame, GLint location);
// The draw preamble: false (with the assertion box, once per sprite) when
// there is no program to draw with.
bool beginDraw(eng::Sprite* sprite, bool& boxShown);

}  // namespace shader_sprite
