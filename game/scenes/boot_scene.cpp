/*
 * Creates the boot object and names the main scene as the one it loads next.
 */
#include "game/scenes/boot_scene.h"

#include "engine/core/scene.h"
#include "game/core/boot_manager.h"
#include "game/scenes/scene_list.h"

namespace game {

void BuildBootScene(engine::Scene& scene) {
  auto* boot = scene.CreateObject("Boot")->AddComponent<BootManager>();
  boot->LEVEL_SCENE = kMainScene;
}

}  // namespace game
