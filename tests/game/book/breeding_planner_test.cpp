#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/random/random.h"
#include "game/book/book_manager.h"
#include "game/book/breeding_planner.h"
#include "game/core/breeding_odds.h"
#include "game/farm/animal_manager.h"
#include "tests/game/book/book_fixture.h"

namespace game {
namespace {

using testing_support::SpeciesSpec;

// Three plain species, a fourth whose parts are spread over them ("Patchwork": cow head, pig body,
// hen legs), a spare Usual species so every mutation has something to bring in, and a dragon whose
// Rare head nobody on the farm carries.
const SpeciesSpec kCow{"Cow", "cow", "cow", "cow"};
const SpeciesSpec kPig{"Pig", "pig", "pig", "pig"};
const SpeciesSpec kHen{"Hen", "hen", "hen", "hen"};
const SpeciesSpec kPatchwork{"Patchwork", "cow", "pig", "hen"};
const SpeciesSpec kYak{"Yak", "yak", "yak", "yak"};
const SpeciesSpec kDragon{"Dragon", "dragon", "cow", "cow", 1, 0, 0};
constexpr int kPatchworkIndex = 3, kDragonIndex = 5;

class BreedingPlannerTest : public testing_support::BookTest {
 protected:
  void SetUp() override {
    book = StartBook({kCow, kPig, kHen, kPatchwork, kYak, kDragon});
    // The farm: a cow, a pig, a hen and a mix with the cow's head, the pig's body and the yak's legs.
    records = {Mix(kCow, kCow, kCow), Mix(kPig, kPig, kPig), Mix(kHen, kHen, kHen), Mix(kCow, kPig, kYak)};
    for (const AnimalData& r : records) farm.push_back(&r);
  }

  BookManager* book = nullptr;
  std::vector<AnimalData> records;
  std::vector<const AnimalData*> farm;
  const std::vector<std::string> names{"Cow", "Pig", "Hen", "Mixed"};
  const BreedingOdds::MergeOdds odds = BreedingOdds::GetMergeOdds(50, true);
};

// The hen first and the mix second gives the hen's legs on the second parent's 51 in 100 and the
// mix's head and body on the first's 49 in 100 each; the seeded merges of that very pair agree.
TEST_F(BreedingPlannerTest, BestPairMatchesSeededMergesOfThatPair) {
  const BreedingPlan plan = book->PlanFor(kPatchworkIndex, farm, odds);
  ASSERT_TRUE(plan.hasPair);
  EXPECT_EQ(plan.first, 2);
  EXPECT_EQ(plan.second, 3);
  EXPECT_NEAR(plan.chance, 0.51 * 0.51 * 0.49 * odds.mutations[0], 1e-9);
  EXPECT_EQ(book->PlannerLine(kPatchworkIndex, farm, names, odds), "Best pair: Hen + Mixed \xC2\xB7 6% per egg");

  auto* manager = scene().CreateObject("Farm")->AddComponent<AnimalManager>();
  manager->SetStorage(book->gameObject()->GetComponent<AnimalStorage>());
  store().SetInt(AnimalManager::kFirstMutationKey, 1);
  const AnimalData& species = *book->AnimalsKits()[kPatchworkIndex].Data;
  engine::Random::Seed(20261223);
  constexpr int kMerges = 100000;
  int hits = 0;
  for (int n = 0; n < kMerges; ++n) {
    const auto child = manager->MergeAnimals(records[2], records[3], 50, 0, nullptr);
    hits += BookManager::MatchesPart(*child, species, BookManager::kHeadType) &&
            BookManager::MatchesPart(*child, species, BookManager::kBodyType) &&
            BookManager::MatchesPart(*child, species, BookManager::kLegsType);
  }
  EXPECT_NEAR(100.0 * hits / kMerges, 100.0 * plan.chance, 0.5);
}

// A part nobody carries is named with its rarity, checked head, then body, then legs.
TEST_F(BreedingPlannerTest, MissingPartIsNamedWithItsRarity) {
  EXPECT_EQ(book->PlannerLine(kDragonIndex, farm, names, odds),
            "Needs a Rare head: only by mutation in a Rare egg");
  const std::vector<const AnimalData*> cowsOnly{farm[0], farm[0]};
  const BreedingPlan plan = book->PlanFor(kPatchworkIndex, cowsOnly, odds);
  EXPECT_FALSE(plan.hasPair);
  EXPECT_EQ(plan.missingPart, BookManager::kBodyType);
  EXPECT_EQ(book->PlannerLine(kPatchworkIndex, cowsOnly, names, odds),
            "Needs a Usual body: only by mutation in a Usual egg");
  EXPECT_EQ(book->PlannerLine(kPatchworkIndex, {}, names, odds),
            "Needs a Usual head: only by mutation in a Usual egg");
}

TEST_F(BreedingPlannerTest, OpenSpeciesIsNeverListed) {
  book->AnimalCreated(Mix(kPatchwork, kPatchwork, kPatchwork), {});
  book->AnimalCreated(Mix(kDragon, kDragon, kDragon), {});
  EXPECT_EQ(book->PlannerLine(kPatchworkIndex, farm, names, odds), "");
  EXPECT_EQ(book->PlannerLine(kDragonIndex, farm, names, odds), "");
  // A species still closed keeps its line.
  EXPECT_NE(book->PlannerLine(4, farm, names, odds), "");
}

// Blending egg rarities weighs only the mutation odds; a chance under one in a hundred does not read as 0%.
TEST(BreedingPlannerOdds, BlendWeighsMutationsAndSmallChancesReadAsBelowOne) {
  const std::array<BreedingOdds::MergeOdds, 2> odds{BreedingOdds::GetMergeOdds(50, true),
                                                    BreedingOdds::GetMergeOdds(100, true)};
  const std::array<double, 2> weights{0.25, 0.75};
  const BreedingOdds::MergeOdds blended = BreedingPlanner::Blend(odds, weights);
  EXPECT_NEAR(blended.mutations[0], 0.25 * odds[0].mutations[0] + 0.75 * odds[1].mutations[0], 1e-12);
  EXPECT_DOUBLE_EQ(blended.features[BreedingOdds::kHead].second, odds[0].features[BreedingOdds::kHead].second);
  EXPECT_EQ(BreedingPlanner::PairLine("A", "B", 0.004), "Best pair: A + B \xC2\xB7 <1% per egg");
}

}  // namespace
}  // namespace game
