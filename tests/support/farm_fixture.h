#pragma once
// A headless farm: ground with a collider, the fenced rectangle from (-5, -3) to (5, 3), and helpers
// that put animals on it. Every test seeds the generator (SceneTest does) and drives fixed frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "game/eggs/egg_object.h"
#include "game/eggs/egg_templates.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/farm/nest_object.h"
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

  // A farm animal with the full farm behaviour (the same AddFarmBehaviour the bodies get), a small
  // body with legs, and a record of its own. It starts idling on its first frame.
  game::AnimalMating* AddAnimal(const engine::Vector3& position, float idleTimer = 5.0f);
  game::NestObject* AddNest(const engine::Vector3& position);

  // What the population manager does once it has chosen: reserve, then send both animals off. The
  // leader's meeting action stores a fresh baby record.
  void Pair(game::AnimalMating* leader, game::AnimalMating* partner, game::NestObject* nest);
  // Lays an egg in the nest each time an animal announces one, as the population manager would.
  void PlaceEggsFor(game::AnimalMating* animal);

  // Nests that are neither free, nor holding an egg, nor reserved by a busy animal still on the farm.
  int LeakedNests() const;
  // Animals that are busy with neither a partner on the farm nor a nest of their own.
  int StuckAnimals() const;

  static game::EggObject::AnimalRecord NewRecord();

  game::FarmRestrictions* restrictions() { return restrictions_; }
  engine::GameObject* ground() { return ground_; }
  std::vector<game::NestObject*> nests;
  std::vector<engine::Ref<game::AnimalMating>> animals;  // ones taken off the farm since read as absent
  std::vector<engine::Ref<game::EggObject>> eggs;
  std::vector<game::EggObject::AnimalRecord> babies;  // made by Pair's meeting action, in order
  int heartsShown = 0;
  int heartStreamsOn = 0;  // animals whose heart stream is on right now
  game::EggTemplates eggTemplates;

 private:
  game::FarmRestrictions* restrictions_ = nullptr;
  engine::GameObject* ground_ = nullptr;
};

}  // namespace testing_support
