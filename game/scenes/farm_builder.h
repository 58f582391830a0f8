#pragma once
// The playable farm, put together in one place: the ground and fence, the nests (some closed until
// the nest upgrade opens them), the tutorial eggs, the population manager with its save and rarity
// multiplier, the stat multipliers, the movement and timed-action services, the pools, and the money
// and HUD. The Main scene builds its farm with it, and so do the tests and the farm benchmark, so
// what they measure is what a player gets.
#include <vector>

#include "engine/math/math.h"

namespace engine {
class GameObject;
class Prefab;
class Scene;
}  // namespace engine

namespace game {

class AnimalManager;
class AnimalSaveSystem;
class AnimalStorage;
class Catalogue;
class CurrencySystem;
class EggObject;
class FarmRestrictions;
class GameProperties;
class GlobalUI;
class NestObject;
class UpgradeManager;

// The fenced rectangle on the ground plane (x and z), centred on the origin.
inline constexpr float kFarmHalfWidth = 4.0f;
inline constexpr float kFarmHalfDepth = 5.0f;

struct FarmSetup {
  Catalogue* catalogue = nullptr;              // the shared one unless a test gives its own
  const GameProperties* properties = nullptr;  // the rarity table; the shared one when null
  int maxAnimals = 20;
  int nestCount = 6;    // every nest of the farm, open or not
  int openNests = 3;    // open at a new game; the nest upgrade opens the rest
  int tutorialEggs = 2; // placed in the farm for a new player
  float idleTimer = 5.0f;
  float speedMoving = 1.2f;
  bool hud = true;      // the money and the HUD (benchmarks of the simulation alone leave them out)

  // The tuning.json "farm" section over these defaults.
  static FarmSetup FromTuning();
};

// What the builder placed, for scenes that add to it and tests that look at it.
struct Farm {
  engine::GameObject* ground = nullptr;
  FarmRestrictions* restrictions = nullptr;
  AnimalStorage* storage = nullptr;
  AnimalManager* manager = nullptr;
  AnimalSaveSystem* save = nullptr;
  std::vector<NestObject*> nests;
  std::vector<EggObject*> tutorialEggs;
  CurrencySystem* currency = nullptr;
  GlobalUI* hud = nullptr;
  // The stat multipliers (and the nest manager following NestMultiplier); the rarity multiplier
  // sits on the manager's object.
  engine::GameObject* multipliers = nullptr;
  UpgradeManager* upgrades = nullptr;  // with the HUD only
};

Farm BuildFarm(engine::Scene& scene, const FarmSetup& setup = FarmSetup::FromTuning());

// The egg templates the farm lays from, one per rarity; they outlive every scene.
const engine::Prefab& EggTemplate(int rarity);

}  // namespace game
