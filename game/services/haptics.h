#pragma once
// Short rumbles that mark a moment: the kick that breaks an egg, a sale, a new species. Nothing
// rumbles while the player has vibration off (GameConfig). The app gives the device: the phone's
// own vibration motor, or a connected gamepad's rumble on a desktop; without one a rumble does
// nothing.
#include <functional>
#include <utility>

namespace game {

class Haptics {
 public:
  // strength in [0, 1], ms > 0.
  using Device = std::function<void(float strength, int ms)>;

  static constexpr float kBreakStrength = 0.8f;
  static constexpr int kBreakMs = 120;
  static constexpr float kSaleStrength = 0.5f;
  static constexpr int kSaleMs = 80;
  static constexpr float kNewSpeciesStrength = 1.0f;
  static constexpr int kNewSpeciesMs = 200;

  // Clamped to the ranges above; refused (nothing rumbles) while vibration is off.
  static void Rumble(float strength, int ms);
  static void SetDevice(Device device) { _device = std::move(device); }

 private:
  inline static Device _device;
};

}  // namespace game
