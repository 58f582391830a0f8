#include "game/core/animal_part.h"

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"

namespace game {

void AnimalPart::SetColor(const engine::Color& color) {
  auto* renderer = gameObject()->GetComponentInChildren<engine::MeshRenderer>();
  if (!renderer || renderer->slotCount() < 2) return;
  // The renderer's materials are its own copies, so this never reaches another animal.
  renderer->materials[1].color = color;
}

}  // namespace game
