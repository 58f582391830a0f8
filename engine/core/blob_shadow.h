#pragma once
// A soft dark disc on the ground under its object: cheap contact shadows for animals, eggs and props.
// The disc lies flat at `groundHeight` (world y) below the object's position, whatever the object's
// height, so a jumping animal keeps its shadow on the grass.
#include "engine/core/component.h"

namespace engine {

class BlobShadow : public Component {
 public:
  float radius = 0.5f;        // world units
  float strength = 0.5f;      // darkness at the centre, 0..1
  float groundHeight = 0.0f;  // world y of the surface it lies on
};

}  // namespace engine
