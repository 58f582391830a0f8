#include "game/scenes/farm_state.h"

#include "engine/core/scene.h"

namespace game {

nlohmann::json DumpFarmState(engine::Scene& /*scene*/) { return nlohmann::json::object(); }

bool HatchFirstRipeEgg(engine::Scene& /*scene*/) { return false; }

}  // namespace game
