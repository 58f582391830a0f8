#pragma once
// The outline highlight drawn around a whole object and its children: switched on and off with
// SetEnabled, coloured with `color`.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Outline : public Component {
 public:
  Color color{1.0f, 0.85f, 0.2f, 1.0f};
  float width = 4.0f;  // pixels at the reference resolution
};

}  // namespace engine
