#pragma once
// A headless farm on the real physics: ground with a collider on the ground layer, the fenced
// rectangle from (-5, -3) to (5, 3), and helpers that put animals on it. Animals are species of the
// shipped catalogue, built by their body templates with the farm behaviour installed, each with a
// record of its own. Every test seeds the generator (SceneTest does) and drives fixed frames.
#include <cstdint>
#include <map>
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
#include "game/farm/farm_setup.h"
#include "tests/support/scene_fixture.h"

namespace testing_support {

// The layer the animals' colliders sit on; the crowding check looks at it only.
inline constexpr int kAnimalLayer = game::kAnimalLayer;

class FarmTest : public SceneTest {
 protected:
  FarmTest();
  ~FarmTest() override;

  // The shipped catalogue, loaded once for every farm test; the fixture installs the farm
  // behaviour on it for the length of a test.
  static game::Catalogue& Catalogue();
  // A species of the shipped catalogue by name (asserts it exists).
  static const game::AnimalData& Species(const char* name);

  // A walking animal with what locomotion needs: body, collider, animator with Walk/Idle and the
  // crowding box. Not yet wandering: call RandomlyMove or run frames after wiring a behaviour.
  game::AnimalMoving* AddWalker(const engine::Vector3& position, float speed = 2.0f);

  // A farm animal: the body template of a catalogue species (the catalogue's species in turn unless
  // `species` is given) assembled from a record of its own, with the farm behaviour the catalogue's
  // decorator puts on every body. It starts idling on its first frame.
  game::AnimalMating* AddAnimal(const engine::Vector3& position, float idleTimer = 5.0f,
                                const game::AnimalData* species = nullptr);
  // The same from a given record (a loaded or bred one): its body template, parts and colour.
  game::AnimalMating* AddAnimal(game::EggObject::AnimalRecord record, const engine::Vector3& position,
                                float idleTimer = 5.0f);
  game::NestObject* AddNest(const engine::Vector3& position);

  // What the population manager does once it has chosen: reserve, then send both animals off. The
  // leader's meeting action stores a fresh baby record.
  void Pair(game::AnimalMating* leader, game::AnimalMating* partner, game::NestObject* nest);
  // Lays an egg of `rarity` (a 30 s timer, the rarity record of the shipped tuning) in the nest each
  // time an animal announces one, as the population manager would.
  void PlaceEggsFor(game::AnimalMating* animal, int rarity = 0);

  // Nests that are neither free, nor holding an egg, nor reserved by a busy animal still on the farm.
  int LeakedNests() const;
  // Animals that are busy with neither a partner on the farm nor a nest of their own.
  int StuckAnimals() const;

  // A fresh record (a copy of the first species, sharing its templates and leg arrays).
  static game::EggObject::AnimalRecord NewRecord();
  static game::EggObject::AnimalRecord RecordOf(const game::AnimalData& species);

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
  std::map<const engine::GameObject*, bool> streams_;  // heart stream state per animal root
};

}  // namespace testing_support
