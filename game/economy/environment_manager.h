#pragma once
// Switches the farm's scenery between its stages as the environment multiplier grows: the whole
// part of the EnvironmentMultiplier on the same object is the index of the pack shown. Exactly one
// pack is shown at a time; an object listed in several packs stays shown while any of them is the
// current one. Applied before the first frame and after every increase.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

// One stage of the scenery: the objects shown while it is the current pack.
struct EnvPack {
  std::vector<engine::Ref<engine::GameObject>> ObjectsToOn;
};

class EnvironmentManager : public engine::Component {
 public:
  // The scenery stages, indexed from 0.
  std::vector<EnvPack> _packs;

  // Shows pack `current` (clamped to the list) and hides every other pack's objects. Only objects
  // whose state changes are touched, so an object shared by both stages keeps running.
  void UpdateEnv(int current);
  // The pack a multiplier value shows, clamped to the packs there are (logged when not).
  int PackFor(float multiplier) const;

  void OnStart() override;

 private:
  bool InPack(const EnvPack& pack, const engine::GameObject* object) const;
};

}  // namespace game
