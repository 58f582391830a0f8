#pragma once

// The one way the renderer makes a sampled texture: mipmapped, linear, clamped at the edges.
//
// The smaller levels are averaged on the CPU and uploaded with the first: a software rasterizer
// makes glGenerateMipmap a draw, and its first use for each pixel format compiles a shader, which
// cost more at start-up than the font, the sprites and every icon together.

#include <cstdint>

#include "engine/render/gl.h"

namespace engine::render {

// A new 2D texture from tightly packed rows (`format` GL_RGBA or GL_RED), top row first.
GLuint UploadTexture2D(GLint internal_format, GLenum format, int width, int height, const void* pixels);

// A new 2D array texture of `layers` images of `width` x `height`, one after the other in `pixels`
// (`format` GL_RGBA or GL_RED, tightly packed).
GLuint UploadTexture2DArray(GLint internal_format, GLenum format, int width, int height, int layers,
                            const void* pixels);

}  // namespace engine::render
