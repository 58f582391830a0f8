#pragma once
// The shared, changeable view settings the camera rig eases toward: how far the camera sits from
// the rig, how fast it follows, and offsets of position and angles. Read anew at every step, so a
// change shows gradually. A newer CameraConfig destroys the one registered before it.
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace game {

class CameraConfig : public engine::Component {
 public:
  inline static CameraConfig* instance = nullptr;

  float Distance = 10.0f;
  float SpeedMoving = 5.0f;  // per second
  engine::Vector3 OffsetPosition{0.0f};
  engine::Vector3 OffsetRotation{0.0f};  // degrees, added to the rig's starting angles

  // Close and low over the followed object, looking down more steeply.
  void SetEndMode();
  // Further away and slow.
  void SetDeathMode();

  void OnCreated() override;
  void OnRemoved() override;
};

}  // namespace game
