#pragma once

// The particle sprites, drawn procedurally at start-up so the game ships no image files for them.
// Each is a white shape on a transparent square; billboards tint it with their colour.

#include <cstdint>
#include <vector>

#include "engine/frame/frame_packet.h"

namespace engine::render {

// `size` x `size` coverage values (0 transparent .. 255 opaque), rows top to bottom. The shape fills
// most of the square with a soft or antialiased edge and leaves the border clear, so mipmaps and
// bilinear filtering never bleed one sprite's edge into the next.
std::vector<std::uint8_t> BuildSpriteAlpha(SpriteShape shape, int size);

}  // namespace engine::render
