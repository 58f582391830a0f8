#pragma once
// Pictures by name: the texture behind each icon id ("animal_pig", "head_cow", ...), so UI code can
// show a species or a part without knowing who drew it. The app fills it at start-up (rendered
// pictures in a rendering run, kNoTexture for every id in a headless one, so game code finds the
// same ids either way) and clears it before the render device goes away.
//
// Process-wide, like Screen: pictures outlive every scene. Belongs to the thread that runs the game.
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/frame_packet.h"

namespace engine {

class IconRegistry {
 public:
  // Registers `texture` under `id`, replacing an earlier one. An empty id is logged and ignored.
  static void Register(std::string_view id, render::TextureId texture);
  // The texture of `id`; kNoTexture when the id is unknown or has no pixels (headless).
  static render::TextureId Find(std::string_view id);
  static bool Contains(std::string_view id);
  // Every registered id, sorted.
  static std::vector<std::string> Ids();
  // Forgets every id (the textures themselves belong to the render device).
  static void Clear();
};

}  // namespace engine
