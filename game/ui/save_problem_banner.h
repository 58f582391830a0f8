#pragma once
// A strip at the top of the screen that tells the player when progress cannot be saved (a full
// disk, a save folder that went away) and goes away again once saving works. It watches the store
// each frame; the text is copied only when the problem changes, so a steady frame allocates
// nothing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace game {

class SaveProblemBanner : public engine::Component {
 public:
  // The strip shown and hidden (usually this component's own object's child) and its text.
  void SetWidgets(engine::GameObject* strip, engine::Text* text);
  bool Shown() const { return _shown; }

  void OnStart() override;
  void OnFrame() override;

 private:
  void Refresh();

  engine::Ref<engine::GameObject> _strip;
  engine::Ref<engine::Text> _text;
  bool _shown = false;
};

}  // namespace game
