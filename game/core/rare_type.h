#pragma once
// The three rarities of parts and eggs. The value doubles as the index into the rarity table.
#include <cstdint>

namespace game {

enum class RareType : std::int32_t { Usual = 0, Rare = 1, Legendary = 2 };

inline constexpr int kRareTypeCount = 3;

}  // namespace game
