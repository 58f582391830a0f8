#pragma once
// The size of the screen the game draws to, in pixels. Screen points have their origin at the
// top-left corner, x to the right and y down, as pointer positions do.
namespace engine {
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
};
}  // namespace engine
