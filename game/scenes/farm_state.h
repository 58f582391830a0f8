#pragma once
// What the running farm looks like from outside: the state a player can see, as one JSON object
// (--dump-state, the dump-state script command), and the script's shortcut to hatch an egg the way
// the hatching view does.
#include <nlohmann/json.hpp>

namespace engine {
class Scene;
}

namespace game {

// Money, the count text, every animal (parts' species, rarities, colour, position, busy), every egg
// (rarity, time left, nest, parents' species), the nests and the visible HUD texts. An empty object
// when the scene holds no farm.
nlohmann::json DumpFarmState(engine::Scene& scene);

// Hatches the first ripe egg of the farm (the tutorial's first) as the hatching view does. False
// when no egg is ripe.
bool HatchFirstRipeEgg(engine::Scene& scene);

}  // namespace game
