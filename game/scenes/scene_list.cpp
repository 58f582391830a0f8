/*
 * Ties each scene name to the function that builds it, so the scene manager can build scenes by
 * name.
 */
#include "game/scenes/scene_list.h"

#include "engine/core/scene_manager.h"
#include "game/scenes/boot_scene.h"
#include "game/scenes/main_scene.h"

namespace game {

void RegisterScenes() {
  engine::SceneManager::Register(kBootScene, BuildBootScene);
  engine::SceneManager::Register(kMainScene, BuildMainScene);
}

}  // namespace game
