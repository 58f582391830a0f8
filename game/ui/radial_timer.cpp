/*
 * Keeps the tint and forwards it to the image, if set.
 */
#include "game/ui/radial_timer.h"

#include "engine/ui/image.h"

namespace game {

void RadialTimer::SetColor(const engine::Color& colour) {
  _color = colour;
  if (_renderer) _renderer->color = colour;
}

}  // namespace game
