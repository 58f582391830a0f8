/*
 * Searches the farm for the parents likeliest to produce a wanted species and words the result.
 * Plan first checks that each part is carried by some farm animal, then scores ordered pairs with
 * PairChance; both rest on Carries. Blend can fold several odds into the one set Plan takes, and
 * PairLine or MissingLine turns the outcome into text.
 */
#include "game/book/breeding_planner.h"

#include <cmath>
#include <cstddef>

namespace game {
namespace {

// Parts match by address, so two leg arrays listing the same templates still differ unless both
// records share one array.
bool Carries(const AnimalData& record, const AnimalData& species, int part) {
  if (part == BreedingPlanner::kHeadType) return record.HeadPrefab == species.HeadPrefab;
  if (part == BreedingPlanner::kBodyType) return record.BodyPrefab == species.BodyPrefab;
  return record.ForwardLegsPrefabs == species.ForwardLegsPrefabs;
}

int Rarity(const AnimalData& species, int part) {
  if (part == BreedingPlanner::kHeadType) return species.Rare.HeadRare();
  if (part == BreedingPlanner::kBodyType) return species.Rare.BodyRare();
  return species.Rare.LegsRare();
}

// The odds' feature slot for a planner part type.
int Feature(int part) {
  if (part == BreedingPlanner::kHeadType) return BreedingOdds::kHead;
  if (part == BreedingPlanner::kBodyType) return BreedingOdds::kBody;
  return BreedingOdds::kLegs;
}

}  // namespace

double BreedingPlanner::PairChance(const AnimalData& species, const AnimalData& first, const AnimalData& second,
                                   const BreedingOdds::MergeOdds& odds) {
  double chance = odds.mutations[0];
  for (int part : {kHeadType, kBodyType, kLegsType}) {
    const BreedingOdds::Inheritance& from = odds.features[static_cast<std::size_t>(Feature(part))];
    // A part neither parent carries leaves p at zero and zeroes the product. With mutations[0] at
    // 0.7 and shares of 0.5 each, legs on both parents but head and body on one each give 0.7 *
    // 0.5 * 0.5 * 1.0 = 0.175.
    double p = 0.0;
    if (Carries(first, species, part)) p += from.first;
    if (Carries(second, species, part)) p += from.second;
    chance *= p;
  }
  return chance;
}

BreedingPlan BreedingPlanner::Plan(const AnimalData& species, std::span<const AnimalData* const> farm,
                                   const BreedingOdds::MergeOdds& odds) {
  BreedingPlan plan;
  for (int part : {kHeadType, kBodyType, kLegsType}) {
    bool carried = false;
    for (const AnimalData* record : farm) carried = carried || (record && Carries(*record, species, part));
    if (!carried) {
      plan.missingPart = part;
      plan.missingRare = Rarity(species, part);
      return plan;
    }
  }
  for (std::size_t i = 0; i < farm.size(); ++i) {
    if (!farm[i]) continue;
    // Starts from 0 rather than i + 1 because swapping the parents swaps their shares and can
    // change the chance.
    for (std::size_t j = 0; j < farm.size(); ++j) {
      if (i == j || !farm[j]) continue;
      const double chance = PairChance(species, *farm[i], *farm[j], odds);
      // The hasPair test admits the first pair even at chance 0, as when three animals hold one
      // part each.
      if (!plan.hasPair || chance > plan.chance) {
        plan.hasPair = true;
        plan.first = static_cast<int>(i);
        plan.second = static_cast<int>(j);
        plan.chance = chance;
      }
    }
  }
  // A lone animal carrying all three parts ends here with hasPair false and missingPart still -1.
  return plan;
}

BreedingOdds::MergeOdds BreedingPlanner::Blend(std::span<const BreedingOdds::MergeOdds> odds,
                                               std::span<const double> weights) {
  BreedingOdds::MergeOdds blended;
  if (odds.empty()) return blended;
  blended.features = odds[0].features;
  // Weights are used as given, not normalised: 0.75 and 0.25 over chances 0.8 and 0.4 give 0.7.
  for (std::size_t r = 0; r < odds.size() && r < weights.size(); ++r)
    for (std::size_t m = 0; m < blended.mutations.size(); ++m) blended.mutations[m] += weights[r] * odds[r].mutations[m];
  return blended;
}

std::string BreedingPlanner::PairLine(std::string_view firstName, std::string_view secondName, double chance) {
  const double percent = chance * 100.0;
  // Below one in a hundred the whole number would read as no chance at all.
  std::string number = percent > 0.0 && percent < 1.0 ? "<1" : std::to_string(static_cast<int>(std::lround(percent)));
  return "Best pair: " + std::string(firstName) + " + " + std::string(secondName) + " \xC2\xB7 " + number + "% per egg";
}

std::string BreedingPlanner::MissingLine(int missingPart, std::string_view rareName) {
  // Any value other than head or body reads as legs, including the unset -1.
  const char* part = missingPart == kHeadType ? "head" : missingPart == kBodyType ? "body" : "legs";
  return "Needs a " + std::string(rareName) + " " + part + ": only by mutation in a " + std::string(rareName) + " egg";
}

}  // namespace game
