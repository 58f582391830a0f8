#pragma once

// The one way the renderer makes a sampled texture: mipmapped, linear, clamped at the edges.

#include "engine/render/gl.h"

namespace engine::render {

// Generates the mipmaps of the texture bound to `target`, sets trilinear filtering and clamping,
// and unbinds it.
void FinishMipmappedTexture(GLenum target);

// A new 2D texture from tightly packed rows (`format` GL_RGBA or GL_RED), top row first.
GLuint UploadTexture2D(GLint internal_format, GLenum format, int width, int height, const void* pixels);

}  // namespace engine::render
