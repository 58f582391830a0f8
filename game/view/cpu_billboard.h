#pragma once
// A flat sign that tips toward the camera: after every other frame hook, its pitch follows the look
// from the main camera to it, while yaw and roll stay fixed by `_offset` (the roll turned half a
// turn, so a sign modelled facing away reads the right way up).
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace game {

class CPUBillboard : public engine::Component {
 public:
  engine::Vector3 _offset{0.0f};  // Euler degrees

  void OnAfterFrame() override;
};

}  // namespace game
