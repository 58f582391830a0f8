#pragma once
// The three egg templates, one per rarity (index = rarity number): a speckled egg shape with a
// collider for taps and pointer rays, an animator whose "Kick" trigger wobbles it, and crack pieces
// under "Cracks" that its EggCrusher switches on, one a kick, as the shell gives.
#include <array>
#include <memory>

#include "engine/core/prefab.h"
#include "engine/math/math.h"

namespace game {

class EggTemplates {
 public:
  static constexpr int kCount = 3;
  static constexpr int kCrackStages = 3;

  // `shell` is each rarity's shell colour, `spots` its speckle colour.
  EggTemplates(const std::array<engine::Color, kCount>& shell, const std::array<engine::Color, kCount>& spots);
  // Pale cream, sky blue and gold: what the farm uses when tuning gives no colours.
  EggTemplates();

  // Out-of-range rarities answer the first template, as lookups elsewhere answer 0.
  const engine::Prefab& Get(int rarity) const;
  const engine::Prefab* operator[](int rarity) const { return &Get(rarity); }

 private:
  std::array<std::unique_ptr<engine::Prefab>, kCount> prefabs_;
};

}  // namespace game
