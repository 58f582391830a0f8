/*
 * Applies one scale to both sides, so the shape holds but for rounding.
 */
#include "app/window_fit.h"

#include <algorithm>
#include <cmath>

namespace app {

WindowFit FitWindow(int width, int height, int roomWidth, int roomHeight) {
  WindowFit fit;
  // Returns all zeros, before the divisions below.
  if (width <= 0 || height <= 0) return fit;
  auto scaled = [](int side, double scale) { return std::max(1, static_cast<int>(std::lround(side * scale))); };
  const double minScale = std::min(1.0, static_cast<double>(kMinWindowHeight) / height);
  fit.minWidth = scaled(width, minScale);
  fit.minHeight = scaled(height, minScale);
  double scale = 1.0;
  if (roomWidth > 0 && roomHeight > 0) {
    scale = std::min({1.0, static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height});
  }
  // The minimum beats the room: 1000x800 in a 500x200 room needs 0.25 but gets 0.4, so 400x320.
  scale = std::max(scale, minScale);
  fit.width = scaled(width, scale);
  fit.height = scaled(height, scale);
  return fit;
}

}  // namespace app
