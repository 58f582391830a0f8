#pragma once
// The size of the first window: the asked-for size, shrunk (never enlarged) to fit the room the
// screen offers while keeping its shape, and never smaller than the minimum the window may be
// resized to: the same shape, kMinWindowHeight points high (or the asked size, if smaller).
namespace app {

inline constexpr int kMinWindowHeight = 320;

struct WindowFit {
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
};

// `width` x `height` is what was asked for, `roomWidth` x `roomHeight` the usable area less the
// window's frame; all in points. A room of zero or less in either direction leaves the asked size.
WindowFit FitWindow(int width, int height, int roomWidth, int roomHeight);

}  // namespace app
