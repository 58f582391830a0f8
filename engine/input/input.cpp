/*
 * Holds one process-wide snapshot of pointer, keys and stick, written by the Feed methods and read
 * by the queries. Held state lasts until an up event, while pressed and released flags gather
 * until EndFrame clears them, so each frame must feed, then query, then call EndFrame. Nothing is
 * locked, so all calls belong on one thread.
 */
#include "engine/input/input.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {
struct State {
  Vector2 position{0, 0};
  Vector2 lastFramePosition{0, 0};
  Vector2 padAxis{0, 0};
  bool held = false, pressed = false, released = false;
  // Indexed by the Key value, so Key::Count itself is out of range.
  std::array<bool, static_cast<int>(Key::Count)> keyHeld{}, keyPressed{}, keyReleased{};
};
State g;
int Idx(Key k) { return static_cast<int>(k); }
}  // namespace

Key KeyFromName(std::string_view name) {
  std::string n;
  // The unsigned char cast matters because tolower is undefined for negative char values.
  for (char ch : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  // Relies on A to Z, and Num0 to Num9 below, being consecutive in Key: "c" gives A + 2.
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(Idx(Key::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>(Idx(Key::Num0) + (n[0] - '0'));
  static const std::pair<const char*, Key> names[] = {
      {"escape", Key::Escape}, {"esc", Key::Escape}, {"space", Key::Space}, {"enter", Key::Enter},
      {"return", Key::Enter}, {"backspace", Key::Backspace}, {"tab", Key::Tab}, {"left", Key::Left},
      {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down}, {"f1", Key::F1}, {"f2", Key::F2},
      {"f3", Key::F3}, {"f4", Key::F4}, {"f5", Key::F5}, {"f12", Key::F12}};
  for (auto& [s, k] : names)
    if (n == s) return k;
  return Key::Unknown;
}

Vector2 Input::PointerPosition() { return g.position; }
Vector2 Input::PointerDelta() { return g.position - g.lastFramePosition; }
bool Input::PointerPressed() { return g.pressed; }
bool Input::PointerHeld() { return g.held; }
bool Input::PointerReleased() { return g.released; }
bool Input::KeyPressed(Key k) { return g.keyPressed[static_cast<std::size_t>(Idx(k))]; }
bool Input::KeyHeld(Key k) { return g.keyHeld[static_cast<std::size_t>(Idx(k))]; }
bool Input::KeyReleased(Key k) { return g.keyReleased[static_cast<std::size_t>(Idx(k))]; }

void Input::FeedPointerDown(Vector2 p) {
  g.position = p;
  g.held = true;
  g.pressed = true;
}
void Input::FeedPointerMove(Vector2 p) { g.position = p; }
void Input::FeedPointerUp(Vector2 p) {
  g.position = p;
  // An up without a down reports no release. A down and up within one frame leave both pressed and
  // released set, so a quick tap is still seen.
  if (g.held) g.released = true;
  g.held = false;
}
void Input::FeedKeyDown(Key k) {
  auto i = static_cast<std::size_t>(Idx(k));
  // Repeated downs for a key already held do not count as new presses.
  if (!g.keyHeld[i]) g.keyPressed[i] = true;
  g.keyHeld[i] = true;
}
void Input::FeedKeyUp(Key k) {
  auto i = static_cast<std::size_t>(Idx(k));
  if (g.keyHeld[i]) g.keyReleased[i] = true;
  g.keyHeld[i] = false;
}

Vector2 Input::PadAxis() { return g.padAxis; }
void Input::FeedPadAxis(Vector2 axes) { g.padAxis = axes; }

void Input::EndFrame() {
  g.pressed = false;
  g.released = false;
  // From here the delta is zero until the pointer moves again.
  g.lastFramePosition = g.position;
  g.keyPressed.fill(false);
  g.keyReleased.fill(false);
}

void Input::Reset() { g = State{}; }

}  // namespace engine
