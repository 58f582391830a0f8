#pragma once
// Rolling eyes: each of the first two eyes rolls about its local x to a random angle, and when it
// gets there, to the next one, for as long as the animal lives. With reduced motion the eyes hold
// still. A roll that is over inside its first step (a very long frame) starts the next roll on the
// following frame, never inside the same one.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class EyesController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> _eyes;

  void RotateEye(engine::Transform& eye);
  engine::Routine Rotating(engine::Ref<engine::Transform> eye, engine::Vector3 rotation, engine::Action callback);

  void OnStart() override;
};

}  // namespace game
