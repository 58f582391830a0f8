#include "game/farm/farm_setup.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "game/core/animal_body.h"
#include "game/core/catalogue.h"
#include "game/core/layers.h"

namespace game {

void InstallFarmBehaviour(Catalogue& catalogue, const FarmBehaviourTuning& tuning, FarmBehaviourHooks hooks) {
  FarmBehaviourTuning used = tuning;
  if (used.animalLayer == kGroundLayer) {
    engine::LogWarning("farm", "animal layer " + std::to_string(used.animalLayer) +
                                   " is the ground's; animals go on layer " + std::to_string(kAnimalLayer));
    used.animalLayer = kAnimalLayer;
  }
  catalogue.SetBodyDecorator(kFarmDecoratorKey, [used, hooks = std::move(hooks)](engine::GameObject& root) {
    // A body built from a template that already carries the behaviour keeps the one it has.
    if (root.GetComponent<AnimalMating>()) return;
    AnimalMating::Effects effects;
    engine::Ref<AnimalBody> body = root.GetComponent<AnimalBody>();
    engine::Ref<engine::GameObject> self = &root;
    auto changed = hooks.heartStreamChanged;
    effects.heartStream = [body, self, changed](bool on) {
      // Captured as references: a switch that comes after the body went (a sale) does nothing.
      if (AnimalBody* b = body.get()) b->SetActiveHeartStream(on);
      if (changed && self) changed(*self.get(), on);
    };
    effects.popHearts = hooks.popHearts;
    AddFarmBehaviour(&root, used, std::move(effects));
  });
}

void RemoveFarmBehaviour(Catalogue& catalogue) { catalogue.RemoveBodyDecorator(kFarmDecoratorKey); }

}  // namespace game
