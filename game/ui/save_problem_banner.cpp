/*
 * Polls the store's save problem and mirrors it onto the strip, with _shown remembering the
 * strip's state so that SetActive is called only when a problem appears or clears.
 */
#include "game/ui/save_problem_banner.h"

#include "engine/core/game_object.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"

namespace game {

void SaveProblemBanner::SetWidgets(engine::GameObject* strip, engine::Text* text) {
  _strip = strip;
  _text = text;
}

void SaveProblemBanner::OnStart() {
  // Hidden first so the strip agrees with _shown; Refresh acts on a change of state only.
  if (engine::GameObject* strip = _strip.get()) strip->SetActive(false);
  _shown = false;
  Refresh();
}

void SaveProblemBanner::OnFrame() { Refresh(); }

void SaveProblemBanner::Refresh() {
  const std::optional<std::string>& problem = engine::Prefs().SaveProblem();
  engine::Text* text = _text.get();
  if (problem) {
    if (text && text->text != *problem) text->text = *problem;
    if (!_shown) {
      if (engine::GameObject* strip = _strip.get()) strip->SetActive(true);
      _shown = true;
    }
  } else if (_shown) {
    if (engine::GameObject* strip = _strip.get()) strip->SetActive(false);
    _shown = false;
  }
}

}  // namespace game
