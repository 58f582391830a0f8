#include "game/core/game_config.h"

#include "engine/core/scene.h"
#include "engine/store/store.h"

namespace game {

void GameConfig::OnCreated() {
  if (instance && instance != this) engine::Destroy(instance);
  instance = this;
}

void GameConfig::OnStart() {
  // The pause is never carried over: a game closed mid-crack starts unpaused.
  _pause = false;
  LoadVibration();
}

bool GameConfig::LoadVibration() {
  _hasVibration = engine::Prefs().GetInt(kVibrationKey, 1) == 1;
  return _hasVibration;
}

void GameConfig::OnRemoved() {
  if (instance == this) instance = nullptr;
}

void GameConfig::SetVibration(bool vibration) {
  _hasVibration = vibration;
  engine::Prefs().SetInt(kVibrationKey, vibration ? 1 : 0);
}

}  // namespace game
