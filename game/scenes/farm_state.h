#pragma once
// What the running farm looks like from outside: the state a player can see, as one JSON object
// (--dump-state, the dump-state script command), and the script's shortcut to hatch an egg the way
// the hatching view does.
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/math/math.h"

namespace engine {
class Scene;
}

namespace game {

// Money, the count text, every animal (parts' species, rarities, colour, position, busy), every egg
// (rarity, time left, nest, parents' species), the nests and the visible HUD texts. An empty object
// when the scene holds no farm.
nlohmann::json DumpFarmState(engine::Scene& scene);

// How a scripted player acts on the running game: pointer presses and releases at screen pixels,
// and frames of 1/60 s. Each step below looks the active scene up again after running frames.
struct PlayerHands {
  std::function<void(engine::Vector2)> press;
  std::function<void(engine::Vector2)> release;
  std::function<void(int)> frames;
  // Feeds the engine's input and runs SceneManager frames directly (tests).
  static PlayerHands Direct();
};

// Press and release (a frame each) over the n-th egg of the farm (1 = the first, in the farm's
// order) where the main camera shows it. False, with a log line, when there is no such egg.
bool TapEgg(int n, const PlayerHands& hands);
// Press and release over the middle of the active interface object of that name. False, with a
// log line, when it is missing or hidden.
bool TapWidget(std::string_view name, const PlayerHands& hands);
// Hatches the first ripe egg of the farm as a player does through the hatching view: taps it,
// cracks it, kicks until it breaks and closes the baby panel, waiting out each fade. False when no
// egg is ripe or the view did not get as far as the baby.
bool HatchFirstRipeEgg(const PlayerHands& hands);

}  // namespace game
