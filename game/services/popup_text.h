#pragma once
// A floating text from the text pool: shown at a world position for one second, then back in the
// pool by itself.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/core/world_text.h"

namespace game {

class PopupText : public engine::Component {
 public:
  // Set on the template: the text drawn in the world.
  engine::Ref<engine::WorldText> Text;

  // Places the text's object at `position`, sets the text and starts the one-second countdown.
  // Showing again while shown restarts the countdown.
  void Show(std::string_view text, const engine::Vector3& position);

 private:
  engine::Routine Active();
  engine::RoutineHandle active_;
};

}  // namespace game
