#pragma once
// What the camera rig follows: an object that stays near its parent and leads ahead along a
// reference object's forward direction by the strength of the on-screen stick. The lead is
// `_radius` squared times the stick's strength (0 at rest, 1 at the rim).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class CameraTarget : public engine::Component {
 public:
  float _radius = 1.0f;
  float _speed = 4.0f;  // per second
  engine::Ref<engine::Transform> _boat;

  void OnFrame() override;
};

// Turns its object about the vertical to where the stick points (0 degrees up the screen, that is
// away from the camera), so a CameraTarget leading along it leads the way the stick is pushed. A
// released stick keeps the last heading.
class StickHeading : public engine::Component {
 public:
  void OnFrame() override;
};

}  // namespace game
