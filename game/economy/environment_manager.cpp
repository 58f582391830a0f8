/*
 * Turns the multiplier on the same object into a pack index and switches scenery objects to match.
 * Start subscribes to increases and then applies the value already loaded; both paths go through
 * PackFor and UpdateEnv.
 */
#include "game/economy/environment_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/economy/environment_multiplier.h"

namespace game {

int EnvironmentManager::PackFor(float multiplier) const {
  if (_packs.empty()) return 0;
  // The last valid index is the upper bound: with 3 packs, 1.0 gives pack 1 and 3.5 is clamped to
  // 2.
  const WholeValue pack = WholeMultiplier(multiplier, 0, static_cast<int>(_packs.size()) - 1);
  if (pack.clamped)
    engine::LogWarning("economy", "environment multiplier " + std::to_string(multiplier) + " is outside the " +
                                      std::to_string(_packs.size()) + " scenery packs; clamped");
  return pack.value;
}

bool EnvironmentManager::InPack(const EnvPack& pack, const engine::GameObject* object) const {
  for (const auto& ref : pack.ObjectsToOn)
    if (ref.get() == object) return true;
  return false;
}

void EnvironmentManager::UpdateEnv(int current) {
  if (_packs.empty()) return;
  const int last = static_cast<int>(_packs.size()) - 1;
  const EnvPack& shown = _packs[static_cast<std::size_t>(current < 0 ? 0 : (current > last ? last : current))];
  for (const EnvPack& pack : _packs)
    for (const auto& ref : pack.ObjectsToOn) {
      engine::GameObject* object = ref.get();
      if (!object) continue;
      // Membership in the shown pack decides, not the pack being walked. An object in packs 0 and
      // 1 therefore stays on throughout a switch to 1 instead of going off and on again.
      const bool on = &pack == &shown || InPack(shown, object);
      if (object->activeSelf() != on) object->SetActive(on);
    }
}

void EnvironmentManager::OnStart() {
  auto* multiplier = gameObject()->GetComponent<EnvironmentMultiplier>();
  if (!multiplier) {
    engine::LogError("economy", "environment manager without an environment multiplier on its object");
    return;
  }
  if (_packs.empty()) engine::LogWarning("economy", "environment manager has no scenery packs");
  engine::Ref<EnvironmentManager> self = this;
  multiplier->OnMultiplierChanged.Subscribe([self](StatMultiplier* m) {
    if (self) self->UpdateEnv(self->PackFor(m->Multiplier()));
  });
  // Loading a multiplier raises no event, so the restored value must be applied here.
  UpdateEnv(PackFor(multiplier->Multiplier()));
}

}  // namespace game
