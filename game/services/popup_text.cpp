#include "game/services/popup_text.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/services/text_pool.h"

namespace game {

void PopupText::Show(std::string_view text, const engine::Vector3& position) {
  transform().SetPosition(position);
  if (engine::WorldText* t = Text.get()) {
    t->text = std::string(text);
  } else {
    engine::LogWarning("popup", gameObject()->name() + ": no world text to show \"" + std::string(text) + "\"");
  }
  // One countdown at a time: two would push the text back twice.
  StopRoutine(active_);
  active_ = StartRoutine(Active());
}

engine::Routine PopupText::Active() {
  co_await engine::WaitForSeconds{1.0f};
  active_ = {};
  if (TextPool* pool = TextPool::instance) {
    pool->Push(this);
  } else {
    gameObject()->SetActive(false);  // no pool to go back to; at least stop showing
  }
}

}  // namespace game
