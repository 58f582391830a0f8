#pragma once
// The boot scene's only component: loads the game scene before its first frame.
#include <string>

#include "engine/core/component.h"

namespace game {

class BootManager : public engine::Component {
 public:
  std::string LEVEL_SCENE = "Main";

  void OnStart() override { LoadLevel(); }
  // Loads LEVEL_SCENE, replacing the current scene (at the end of the frame when asked mid-frame).
  void LoadLevel();
  // Rebuilds the active scene.
  void Reload();
};

}  // namespace game
