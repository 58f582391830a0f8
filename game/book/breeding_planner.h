#pragma once
// The book's breeding planner: for a species the player has not bred yet, the pair of farm animals
// most likely to give it, or the part nobody on the farm carries. A pure function of the farm's
// records and the odds of one merge, so the page and a test read the same numbers.
//
// The rule: for an ordered pair (first, second) the chance per egg is, for each of head, body and
// legs, the chance the baby inherits the species' part (the first parent's share when the first
// carries it, plus the second's share when the second does), multiplied together, times the chance
// that no part mutates. Only that path is counted: a mutation brings a part neither parent has, so
// when the pair carries the species' parts between them a mutation can only take one away, and
// which part a mutation brings depends on the catalogue, not on the odds.
#include <span>
#include <string>
#include <string_view>

#include "game/core/animal_data.h"
#include "game/core/breeding_odds.h"

namespace game {

struct BreedingPlan {
  // A pair was found: indexes into the farm list and the chance per egg in [0, 1].
  bool hasPair = false;
  int first = -1, second = -1;
  double chance = 0.0;
  // Otherwise the first part (BookManager's part types: 0 head, 1 body, 2 legs) that no farm
  // animal carries, and that part's rarity in the species.
  int missingPart = -1;
  int missingRare = 0;
};

class BreedingPlanner {
 public:
  static constexpr int kHeadType = 0, kBodyType = 1, kLegsType = 2;

  // The plan for `species` over the farm's records (null records are skipped). An animal is never
  // paired with itself. Ties keep the first pair in farm order.
  static BreedingPlan Plan(const AnimalData& species, std::span<const AnimalData* const> farm,
                           const BreedingOdds::MergeOdds& odds);
  // The chance one ordered pair gives `species` by the rule above.
  static double PairChance(const AnimalData& species, const AnimalData& first, const AnimalData& second,
                           const BreedingOdds::MergeOdds& odds);
  // Odds of several egg rarities blended by their chances (inheritance is the same for all).
  static BreedingOdds::MergeOdds Blend(std::span<const BreedingOdds::MergeOdds> odds, std::span<const double> weights);

  // The card's line: "Best pair: A + B · 12% per egg", or "Needs a Rare head: only by mutation in a
  // Rare egg". `rareName` names the missing part's rarity.
  static std::string PairLine(std::string_view firstName, std::string_view secondName, double chance);
  static std::string MissingLine(int missingPart, std::string_view rareName);
};

}  // namespace game
