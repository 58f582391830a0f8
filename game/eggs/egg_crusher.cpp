/*
 * Steps an index through the crack stages; once past the last, Kick changes nothing and keeps
 * answering true.
 */
#include "game/eggs/egg_crusher.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"

namespace game {

bool EggCrusher::Kick() {
  if (_currentDurability >= static_cast<int>(_durabilities.size())) return true;
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->SetTrigger("Kick");
  if (engine::GameObject* stage = _durabilities[static_cast<std::size_t>(_currentDurability)].get())
    stage->SetActive(true);
  // A stage whose object is gone still uses up a kick.
  ++_currentDurability;
  return false;
}

}  // namespace game
