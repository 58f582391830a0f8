#pragma once
// Pointer and keyboard state for the current frame.
//
// The app (from SDL) or a test script feeds events before the frame; "pressed" and "released" are
// true for the frame the event arrived in, "held" from the press until the release. Whether a press
// landed on the interface is the scene's to say (Scene::pointerOverUi).
#include <string_view>

#include "engine/math/math.h"

namespace engine {

enum class Key : int {
  Unknown = 0, Escape, Space, Enter, Backspace, Tab, Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, F1, F2, F3, F4, F5, F12,
  Count
};

// "space", "escape", "a", "left", "1", "f5"... Unknown for anything else.
Key KeyFromName(std::string_view name);

class Input {
 public:
  static Vector2 PointerPosition();
  static Vector2 PointerDelta();  // movement since the previous frame
  static bool PointerPressed();   // went down this frame
  static bool PointerHeld();
  static bool PointerReleased();  // went up this frame
  static bool KeyPressed(Key k);
  static bool KeyHeld(Key k);
  static bool KeyReleased(Key k);

  static void FeedPointerDown(Vector2 position);
  static void FeedPointerMove(Vector2 position);
  static void FeedPointerUp(Vector2 position);
  // A gamepad's left stick, each axis in [-1, 1], vertical positive up; held until fed again.
  static Vector2 PadAxis();
  static void FeedPadAxis(Vector2 axes);
  static void FeedKeyDown(Key k);
  static void FeedKeyUp(Key k);
  // Ends the frame: clears the this-frame flags.
  static void EndFrame();
  static void Reset();
};

}  // namespace engine
