#pragma once
// One place that turns catalogue bodies into farm animals. Scenes, tests and benches call
// InstallFarmBehaviour once on the catalogue they build animals from; from then on every body
// template instantiated from it comes out with the farm behaviour (mating, moving, physics,
// animator, outline), its heart stream switched by its own AnimalBody.
#include <functional>

#include "game/core/layers.h"
#include "game/farm/animal_mating.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class Catalogue;

// The farm's tuning with the animals on their own layer.
inline FarmBehaviourTuning DefaultFarmTuning() {
  FarmBehaviourTuning tuning;
  tuning.animalLayer = kAnimalLayer;
  return tuning;
}

// Optional hooks beside the tuning. Left empty, bursts come from the scene's HeartsPool and nobody
// hears about heart streams beyond the body itself.
struct FarmBehaviourHooks {
  // A hearts burst at the meeting (null when there is none to show).
  std::function<engine::Transform*()> popHearts;
  // Told after a body's heart stream was switched on or off.
  std::function<void(engine::GameObject& root, bool on)> heartStreamChanged;
};

// The key the farm's decorator is installed under; installing again replaces it.
inline constexpr const char* kFarmDecoratorKey = "farm";

// Registers the farm decorator on `catalogue`. Idempotent: a second call replaces the first
// (scenes built again install again), so a body never gets the behaviour twice. A tuning whose
// animal layer is the ground's is logged and moved to kAnimalLayer.
void InstallFarmBehaviour(Catalogue& catalogue, const FarmBehaviourTuning& tuning = DefaultFarmTuning(),
                          FarmBehaviourHooks hooks = {});
// Takes the decorator off again: bodies built afterwards are plain models.
void RemoveFarmBehaviour(Catalogue& catalogue);

}  // namespace game
