#pragma once
// The player's comfort settings, kept in the store and read when the farm starts: a left-handed
// layout (the HUD's corner widgets and the stick mirrored), reduced motion (no camera shake,
// flights cut to their end, eyes and hint hands still) and shown touches (a hand on the screen
// follows the pointer and presses with it, for players who record their play). All are off by
// default, which is the farm exactly as it plays without them.
namespace game {

class PlayerSettings {
 public:
  static constexpr const char* kLeftHandedKey = "LeftHanded";
  static constexpr const char* kReducedMotionKey = "ReducedMotion";
  static constexpr const char* kShowTouchesKey = "ShowTouches";

  static bool LeftHanded() { return _leftHanded; }
  static bool ReducedMotion() { return _reducedMotion; }
  static bool ShowTouches() { return _showTouches; }
  // Stored at once.
  static void SetLeftHanded(bool on);
  static void SetReducedMotion(bool on);
  static void SetShowTouches(bool on);
  // From the store (absent or bad values read as off).
  static void Load();

 private:
  inline static bool _leftHanded = false;
  inline static bool _reducedMotion = false;
  inline static bool _showTouches = false;
};

}  // namespace game
