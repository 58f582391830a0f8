/*
 * Records what reaches a fake rumble device and checks that strength is clamped, empty rumbles are
 * dropped and the vibration setting is obeyed.
 */
#include "game/services/haptics.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/store/store.h"
#include "game/core/game_config.h"

namespace {

TEST(Haptics, RumblesThroughTheDeviceOnlyWhileVibrationIsOn) {
  auto store = engine::Store::OpenInMemory();
  engine::SetActivePrefs(store.get());
  std::vector<std::pair<float, int>> felt;
  game::Haptics::SetDevice([&felt](float strength, int ms) { felt.emplace_back(strength, ms); });

  game::GameConfig::SetVibration(true);
  game::Haptics::Rumble(0.5f, 80);
  game::Haptics::Rumble(3.0f, 100);   // clamped to full strength
  game::Haptics::Rumble(0.0f, 100);   // nothing to feel
  game::Haptics::Rumble(0.5f, 0);
  game::GameConfig::SetVibration(false);
  game::Haptics::Rumble(1.0f, 200);
  // Of the five calls so far, two arrive, the second with 3.0 cut to 1.0.
  EXPECT_EQ(felt, (std::vector<std::pair<float, int>>{{0.5f, 80}, {1.0f, 100}}));

  game::GameConfig::SetVibration(true);
  // The device lambda refers to the local vector, so it is removed before that vector goes away.
  game::Haptics::SetDevice({});
  game::Haptics::Rumble(1.0f, 200);  // no device: nothing, no crash
  engine::SetActivePrefs(nullptr);
}

}  // namespace
