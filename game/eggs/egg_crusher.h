#pragma once
// Counts the kicks on the hatching stage's copy of an egg: each kick plays the egg's "Kick"
// animation and shows one more crack, and the kick after the last crack breaks the shell.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

class EggCrusher : public engine::Component {
 public:
  // The crack stages in the order they appear, inactive in the template.
  std::vector<engine::Ref<engine::GameObject>> _durabilities;

  // One kick: true when no stage is left, that is when the shell breaks. With N stages the shell
  // breaks on kick N + 1, which plays nothing.
  bool Kick();
  int CurrentDurability() const { return _currentDurability; }

 private:
  int _currentDurability = 0;
};

}  // namespace game
