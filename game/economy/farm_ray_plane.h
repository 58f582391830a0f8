#pragma once
// Marks the collider of the farm's meadow: the surface a held animal may be carried over. Only its
// presence on a ray hit matters.
#include "engine/core/component.h"

namespace game {

class FarmRayPlane : public engine::Component {};

}  // namespace game
