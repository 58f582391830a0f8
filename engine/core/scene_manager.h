#pragma once
// Scenes by name. Builders registered here make the scene's objects in code; the order of
// registration is the build index. A load builds the scene, then runs every start before it
// returns, so the scene is complete before its first frame or picture. A load asked for during a
// frame happens at the end of that frame (after removals), so the frame that asked finishes in the
// old scene; one asked for by a start happens as soon as the starts are done (a boot scene that
// loads the game from its start leaves the game scene active, started, when the load returns).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/scene.h"

namespace engine {

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static void Register(std::string name, Builder builder);
  static void ClearRegistry();
  static bool Has(std::string_view name);

  // Replaces the active scene by a fresh build of the named one. False for an unknown name.
  static bool Load(std::string_view name);
  static bool LoadByIndex(int buildIndex);
  // Rebuilds the active scene from its build index.
  static bool Reload();
  // The one active scene, Scene::Active(): the manager keeps no second record of it. Between frames
  // that is the scene it loaded.
  static Scene* Active();
  // Runs one frame of the active scene, then any load it asked for.
  static void Frame(float dt);
  // Tears the active scene down (at exit, and between tests). Asked for during a frame, it happens
  // when that frame is over, like a load.
  static void Unload();
};

}  // namespace engine
