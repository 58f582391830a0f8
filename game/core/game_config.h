#pragma once
// The game scene's global settings: the pause flag (only the drag obeys it), the vibration
// preference (persisted as "Vibration") and the rarity table. A newer GameConfig destroys the one
// registered before it, so after a reload the fresh scene's copy wins.
#include "engine/core/component.h"
#include "game/core/game_properties.h"

namespace game {

class GameConfig : public engine::Component {
 public:
  static constexpr const char* kVibrationKey = "Vibration";

  inline static GameConfig* instance = nullptr;

  // The table lives with the content, which outlives every scene.
  void SetProperties(const GameProperties* properties) { _properties = properties; }
  const GameProperties* Properties() const { return _properties; }

  static bool Pause() { return _pause; }
  static bool HasVibration() { return _hasVibration; }
  static void SetPause(bool pause) { _pause = pause; }
  static void SetVibration(bool vibration);
  // Reads the stored preference ("Vibration", on when absent) into HasVibration and returns it; the
  // HUD shows it from this when it builds its toggle, and OnStart reads it again.
  static bool LoadVibration();

  void OnCreated() override;
  void OnStart() override;
  void OnRemoved() override;

 private:
  const GameProperties* _properties = nullptr;
  inline static bool _pause = false;
  inline static bool _hasVibration = true;
};

}  // namespace game
