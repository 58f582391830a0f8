/*
 * Passes scene loads and reloads to the scene manager and logs an error when it reports failure,
 * without retrying or throwing.
 */
#include "game/core/boot_manager.h"

#include "engine/core/scene_manager.h"
#include "engine/log/log.h"

namespace game {

void BootManager::LoadLevel() {
  if (!engine::SceneManager::Load(LEVEL_SCENE))
    engine::LogError("boot", "no scene named \"" + LEVEL_SCENE + "\" is registered");
}

void BootManager::Reload() {
  if (!engine::SceneManager::Reload()) engine::LogError("boot", "there is no active scene to reload");
}

}  // namespace game
