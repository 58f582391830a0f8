/*
 * Converts the nest multiplier on the same object into a count and activates that many nests from
 * the front of the list, at start and on each increase.
 */
#include "game/economy/nest_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "game/economy/nest_multiplier.h"

namespace game {

int NestManager::NestsFor(float multiplier) const {
  // The upper bound is the size itself, since this is a count: with 5 nests, 5.0 opens all and 6.0
  // is clamped to 5.
  const WholeValue count = WholeMultiplier(multiplier, 0, static_cast<int>(_nests.size()));
  if (count.clamped)
    engine::LogWarning("economy", "nest multiplier " + std::to_string(multiplier) + " is outside the farm's " +
                                      std::to_string(_nests.size()) + " nests; clamped");
  return count.value;
}

void NestManager::UpdateNests(int count) {
  const int n = count < 0 ? 0 : (count > static_cast<int>(_nests.size()) ? static_cast<int>(_nests.size()) : count);
  // An empty reference is skipped but still uses up its place in the count.
  for (int i = 0; i < n; ++i)
    if (engine::Transform* nest = _nests[static_cast<std::size_t>(i)].get()) nest->gameObject()->SetActive(true);
}

void NestManager::OnStart() {
  auto* multiplier = gameObject()->GetComponent<NestMultiplier>();
  if (!multiplier) {
    engine::LogError("economy", "nest manager without a nest multiplier on its object; the nests stay as built");
    return;
  }
  engine::Ref<NestManager> self = this;
  multiplier->OnMultiplierChanged.Subscribe([self](StatMultiplier* m) {
    if (self) self->UpdateNests(self->NestsFor(m->Multiplier()));
  });
  // Subscribing does not replay the loaded value, so nests bought earlier are opened here.
  UpdateNests(NestsFor(multiplier->Multiplier()));
}

}  // namespace game
