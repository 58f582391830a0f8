/*
 * Keeps one screen size for the program, raising zero or negative sides to 1.
 */
#include "engine/core/screen.h"
namespace engine {
namespace {
int g_w = 540, g_h = 960;
}
int Screen::width() { return g_w; }
int Screen::height() { return g_h; }
void Screen::SetSize(int width, int height) {
  g_w = width > 0 ? width : 1;
  g_h = height > 0 ? height : 1;
}
}  // namespace engine
