#pragma once
// A headless farm: ground with a collider, the fenced rectangle from (-5, -3) to (5, 3), and helpers
// that put animals on it. Every test seeds the generator (SceneTest does) and drives fixed frames.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "game/farm/animal_moving.h"
#include "game/farm/farm_restrictions.h"
#include "tests/support/scene_fixture.h"

namespace testing_support {

// The layer the animals' colliders sit on; the crowding check looks at it only.
inline constexpr int kAnimalLayer = 8;

class FarmTest : public SceneTest {
 protected:
  FarmTest();

  // A walking animal with what locomotion needs: body, collider, animator with Walk/Idle and the
  // crowding box. Not yet wandering: call RandomlyMove or run frames after wiring a behaviour.
  game::AnimalMoving* AddWalker(const engine::Vector3& position, float speed = 2.0f);

  game::FarmRestrictions* restrictions() { return restrictions_; }
  engine::GameObject* ground() { return ground_; }

 private:
  game::FarmRestrictions* restrictions_ = nullptr;
  engine::GameObject* ground_ = nullptr;
};

}  // namespace testing_support
