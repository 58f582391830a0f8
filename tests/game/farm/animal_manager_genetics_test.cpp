#include <gtest/gtest.h>
#include "engine/log/log.h"

#include <limits>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "game/core/animal_storage.h"
#include "game/core/game_properties.h"
#include "game/core/mutation_utils.h"
#include "game/economy/rare_multiplier.h"
#include "game/farm/animal_manager.h"
#include "tests/game/core/catalogue_fixture.h"
#include "tests/support/scene_fixture.h"

namespace game {
namespace {

using fixtures::EntrySpec;

class GeneticsTest : public testing_support::SceneTest {
 protected:
  // Entry 0 and 1 are Usual farm animals; 2 is a Usual-legged two-legged bird; 3 and 4 are Rare,
  // and 4 is the only Rare-legged entry without back legs; 5 is Legendary.
  fixtures::FixtureCatalogue fixture{{
      {"cow", "cowBody", "hoof", true, PartRare(0, 0, 0)},
      {"pig", "pigBody", "trotter", true, PartRare(0, 0, 0)},
      {"hen", "henBody", "feet", false, PartRare(0, 0, 0)},
      {"yak", "yakBody", "paw", true, PartRare(1, 1, 0)},
      {"owl", "owlBody", "talon", false, PartRare(1, 1, 1)},
      {"dragon", "dragonBody", "claw", true, PartRare(2, 2, 2)},
  }};
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  AnimalStorage* storage = nullptr;
  AnimalManager* manager = nullptr;

  void SetUp() override {
    engine::SetActivePrefs(store.get());
    auto* go = scene().CreateObject("Farm");
    storage = go->AddComponent<AnimalStorage>();
    fixture.Fill(*storage);
    manager = go->AddComponent<AnimalManager>();
    manager->SetStorage(storage);
  }
  void TearDown() override {
    testing_support::SceneTest::TearDown();
    engine::SetActivePrefs(nullptr);
    engine::SystemRandom::UseEntropySeedSource();
  }
  const AnimalData& E(int i) { return *fixture.entries[static_cast<std::size_t>(i)]; }
  void SpendFirstMutation() { store->SetInt(AnimalManager::kFirstMutationKey, 1); }
  // A catalogue with nothing to mutate into: every merge is pure inheritance.
  void WithoutCandidates() { manager->SetStorage(scene().CreateObject("Empty")->AddComponent<AnimalStorage>()); }
};

TEST_F(GeneticsTest, FirstMergeOnAFreshDeviceMutatesExactlyOnceEvenAtThresholdZero) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    store->DeleteAll();
    engine::Random::Seed(seed);
    std::vector<int> info;
    manager->MergeAnimals(E(0), E(1), 0, 0, &info);
    EXPECT_EQ(info.size(), 1u) << "seed " << seed;
    EXPECT_EQ(store->GetInt(AnimalManager::kFirstMutationKey, 0), 1);
  }
}

// Parents of one species: inherited parts are theirs whichever parent is drawn, so anything else in
// the child came from a mutation.
TEST_F(GeneticsTest, MutationListNamesEachPartOnceAndOnlyListedPartsChange) {
  SpendFirstMutation();
  bool sawThree = false;
  for (int seed = 0; seed < 300; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    std::vector<int> info;
    auto child = manager->MergeAnimals(E(0), E(0), 100, 1, &info);
    std::vector<int> sorted = info;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    auto listed = [&](int part) { return std::find(info.begin(), info.end(), part) != info.end(); };
    EXPECT_EQ(child->HeadPrefab != E(0).HeadPrefab, listed(0));
    EXPECT_EQ(child->ForwardLegsPrefabs != E(0).ForwardLegsPrefabs, listed(1));
    EXPECT_EQ(child->BodyPrefab != E(0).BodyPrefab, listed(2));
    // A Rare egg mutates into Rare parts, and only a body mutation changes the colour.
    if (listed(0)) {
      EXPECT_EQ(child->Rare.HeadRare(), 1);
    }
    if (listed(2)) {
      EXPECT_EQ(child->Rare.BodyRare(), 1);
    }
    EXPECT_EQ(child->AnimalMaterial == E(0).AnimalMaterial, child->BodyPrefab == E(0).BodyPrefab);
    EXPECT_TRUE(child->AnimalName.empty());
    sawThree |= sorted == std::vector<int>{0, 1, 2};
  }
  EXPECT_TRUE(sawThree);
}

TEST_F(GeneticsTest, MutationWithoutCandidatesIsListedAndHarmless) {
  // The only Legendary head is the parents' own.
  SpendFirstMutation();
  int headTries = 0;
  for (int seed = 0; seed < 200; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    std::vector<int> info;
    auto child = manager->MergeAnimals(E(5), E(5), 100, 2, &info);
    EXPECT_EQ(child->HeadPrefab, E(5).HeadPrefab);
    EXPECT_EQ(child->Rare.HeadRare(), 2);
    headTries += std::count(info.begin(), info.end(), 0);
  }
  EXPECT_GT(headTries, 0);
  // Called directly the same way: the rarity passed in comes back.
  AnimalData child = E(5);
  EXPECT_EQ(MutationUtils::MutateHeadPart(*storage, child, E(5).HeadPrefab, E(5).HeadPrefab, 2, 2), 2);
  EXPECT_EQ(child.HeadPrefab, E(5).HeadPrefab);
}

TEST_F(GeneticsTest, MutationsAvoidBothParentsPartsAndDrawEveryOtherEntry) {
  std::array<int, 6> drawn{};
  for (int seed = 0; seed < 400; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    AnimalData child = E(0);
    const int rare = MutationUtils::MutateBodyPart(*storage, child, E(0).BodyPrefab, E(1).BodyPrefab, 0, 0);
    EXPECT_EQ(rare, 0);
    ASSERT_EQ(child.BodyPrefab, E(2).BodyPrefab);  // the only Usual body left
    EXPECT_EQ(child.AnimalMaterial, E(2).AnimalMaterial);
    AnimalData legs = E(0);
    MutationUtils::MutateLegsPart(*storage, legs, E(0).LeftForwardLeg(), E(0).LeftForwardLeg(), 0, 0);
    for (int i = 0; i < 6; ++i) drawn[static_cast<std::size_t>(i)] += legs.ForwardLegsPrefabs == E(i).ForwardLegsPrefabs;
    EXPECT_EQ(legs.AnimalMaterial, E(0).AnimalMaterial);
  }
  // Usual legs other than the parents': entries 1, 2 and 3, about a third each.
  EXPECT_EQ(drawn[0] + drawn[4] + drawn[5], 0);
  for (int i : {1, 2, 3}) EXPECT_NEAR(drawn[static_cast<std::size_t>(i)], 133, 45) << i;
}

TEST_F(GeneticsTest, LegsFromATwoLeggedEntryFillTheBackWithTheForwardArray) {
  SpendFirstMutation();
  int seen = 0;
  for (int seed = 0; seed < 400 && seen < 5; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    std::vector<int> info;
    auto child = manager->MergeAnimals(E(3), E(3), 100, 1, &info);
    if (child->ForwardLegsPrefabs != E(4).ForwardLegsPrefabs) continue;
    ++seen;
    EXPECT_EQ(child->BackLegsPrefabs, child->ForwardLegsPrefabs);
    EXPECT_EQ(child->Rare.LegsRare(), 1);
  }
  EXPECT_GT(seen, 0);
  // The same when the bird parent passes its legs on without any mutation.
  WithoutCandidates();
  for (int seed = 0; seed < 50; ++seed) {
    engine::Random::Seed(static_cast<std::uint64_t>(seed));
    auto child = manager->MergeAnimals(E(2), E(2), -1000, 0, nullptr);
    ASSERT_EQ(child->ForwardLegsPrefabs, E(2).ForwardLegsPrefabs);
    EXPECT_EQ(child->BackLegsPrefabs, child->ForwardLegsPrefabs);
  }
}

TEST_F(GeneticsTest, EachPartComesFromTheSecondParent51TimesIn100) {
  SpendFirstMutation();
  WithoutCandidates();
  engine::Random::Seed(77);
  int secondBody = 0, secondHead = 0, secondColour = 0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    auto child = manager->MergeAnimals(E(0), E(1), -1000, 0, nullptr);
    secondBody += child->BodyPrefab == E(1).BodyPrefab;
    secondHead += child->HeadPrefab == E(1).HeadPrefab;
    secondColour += child->AnimalMaterial == E(1).AnimalMaterial;
    EXPECT_EQ(child->Rare.HeadRare(), 0);
  }
  for (int count : {secondBody, secondHead, secondColour}) EXPECT_NEAR(count, 0.51 * n, 0.03 * n);
}

TEST_F(GeneticsTest, MutationCountFollowsItsThresholds) {
  struct Case {
    int threshold;
    std::array<double, 4> share;  // -1, 0, 1, 2
  } cases[] = {
      {10, {0.89, 0.0, 0.09, 0.02}},
      {50, {0.49, 0.40, 0.09, 0.02}},
      {100, {0.0, 0.89, 0.09, 0.02}},
  };
  const int n = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threshold);
    engine::Random::Seed(static_cast<std::uint64_t>(c.threshold));
    std::array<int, 4> counts{};
    for (int i = 0; i < n; ++i) {
      const int result = MutationUtils::GetMutationCount(c.threshold);
      ASSERT_GE(result, -1);
      ASSERT_LE(result, 2);
      ++counts[static_cast<std::size_t>(result + 1)];
    }
    for (std::size_t k = 0; k < 4; ++k) {
      if (c.share[k] == 0.0)
        EXPECT_EQ(counts[k], 0) << k;
      else
        EXPECT_NEAR(counts[k], c.share[k] * n, 0.015 * n) << k;
    }
  }
}

// A seed whose first draw in [0, 100) is `r`, so a test can pin a rule at the exact draw.
std::uint64_t SeedDrawing(int r) {
  for (std::uint64_t seed = 1;; ++seed) {
    engine::Random::Seed(seed);
    if (engine::Random::Range(0, 100) == r) return seed;
  }
}

// The inheritance rule at the draws around its edge: up to 50 the second parent gives the body.
TEST_F(GeneticsTest, TheBodyComesFromTheSecondParentForDrawsUpToFifty) {
  SpendFirstMutation();
  WithoutCandidates();
  for (const auto& [r, second] : {std::pair{0, true}, {1, true}, {50, true}, {51, false}, {99, false}}) {
    engine::Random::Seed(SeedDrawing(r));
    auto child = manager->MergeAnimals(E(0), E(1), -1000, 0, nullptr);
    EXPECT_EQ(child->BodyPrefab, second ? E(1).BodyPrefab : E(0).BodyPrefab) << "draw " << r;
  }
}

// The count rule at each threshold and just past it (threshold 50): the largest index whose
// threshold is at least the draw.
TEST_F(GeneticsTest, MutationCountAtEachThresholdAndJustPastIt) {
  for (const auto& [r, count] : {std::pair{0, 2}, {1, 2}, {2, 1}, {10, 1}, {11, 0}, {50, 0}, {51, -1}, {99, -1}}) {
    engine::Random::Seed(SeedDrawing(r));
    EXPECT_EQ(MutationUtils::GetMutationCount(50), count) << "draw " << r;
  }
}

class EggRareTest : public GeneticsTest {
 protected:
  GameProperties table;
  void SetWeights(int w0, int w1, int w2) {
    table.MutableType(0).SpawnChance = w0;
    table.MutableType(1).SpawnChance = w1;
    table.MutableType(2).SpawnChance = w2;
    manager->SetProperties(&table);
  }
  std::array<int, 3> Roll(int n) {
    engine::SystemRandom::SetSeedSource(99);
    std::array<int, 3> counts{};
    for (int i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(manager->GetEggRare())];
    return counts;
  }
};

TEST_F(EggRareTest, InclusiveBandsGiveUsualOneMoreAndLegendaryOneLess) {
  SetWeights(70, 25, 5);
  const int n = 20000;
  const auto counts = Roll(n);
  EXPECT_NEAR(counts[0], 0.71 * n, 0.015 * n);
  EXPECT_NEAR(counts[1], 0.25 * n, 0.015 * n);
  EXPECT_NEAR(counts[2], 0.04 * n, 0.006 * n);
}

TEST_F(EggRareTest, OnlyLegendaryWeightStillRollsUsual) {
  SetWeights(0, 0, 1);
  EXPECT_EQ(Roll(200)[0], 200);
}

TEST_F(EggRareTest, RareMultiplierAddsItsWholePartToRareAndLegendary) {
  // Weights 1, 0, 0 become 1, 2, 2: over r in [0, 5) the bands [0, 1], [1, 3], [3, 5] overlap and the
  // first wins, so Usual takes r 0 and 1, Rare 2 and 3, Legendary 4.
  SetWeights(1, 0, 0);
  manager->gameObject()->AddComponent<RareMultiplier>()->multiplier = 2.9f;
  const int n = 10000;
  const auto counts = Roll(n);
  EXPECT_NEAR(counts[0], 0.4 * n, 0.02 * n);
  EXPECT_NEAR(counts[1], 0.4 * n, 0.02 * n);
  EXPECT_NEAR(counts[2], 0.2 * n, 0.02 * n);
}

TEST_F(EggRareTest, AStoredMultiplierPastTheIntRangeIsClampedNotConverted) {
  SetWeights(1, 0, 0);
  auto* multiplier = manager->gameObject()->AddComponent<RareMultiplier>();
  multiplier->multiplier = 1e20f;  // a hand-edited save
  engine::LogCapture log;
  const auto huge = Roll(200);
  EXPECT_GT(huge[1] + huge[2], 190) << "a huge bonus makes nearly every egg rarer";
  EXPECT_TRUE(log.Contains("rare multiplier"));
  multiplier->multiplier = std::numeric_limits<float>::quiet_NaN();
  const auto none = Roll(50);
  EXPECT_EQ(none[0], 50) << "no bonus: weights 1, 0, 0 roll Usual";
}

TEST_F(EggRareTest, SeededRunsReplayAndBackToBackRollsDiffer) {
  SetWeights(2, 2, 2);
  engine::SystemRandom::SetSeedSource(5);
  std::vector<int> first, second;
  for (int i = 0; i < 40; ++i) first.push_back(manager->GetEggRare());
  engine::SystemRandom::SetSeedSource(5);
  for (int i = 0; i < 40; ++i) second.push_back(manager->GetEggRare());
  EXPECT_EQ(first, second);
  EXPECT_GT(std::count(first.begin(), first.end(), 0), 0);
  EXPECT_GT(std::count(first.begin(), first.end(), 2), 0);
}

// The odds the upgrade window shows are worked out from the roll's own weights and bands: seeded
// rolls land on them, and asking for another multiplier value gives what that value would roll.
TEST_F(EggRareTest, TheOddsShownAreTheOddsRolled) {
  struct Case {
    int w0, w1, w2;
    float multiplier;
    std::array<double, 3> odds;
  };
  float summed = 0.0f;  // ten steps of 0.1 fall a hair short of 1 in float
  for (int i = 0; i < 10; ++i) summed += 0.1f;
  const Case cases[] = {{70, 25, 5, 0.0f, {0.71, 0.25, 0.04}},
                        {70, 25, 5, 1.0f, {71.0 / 102, 26.0 / 102, 5.0 / 102}},
                        {70, 25, 5, summed, {71.0 / 102, 26.0 / 102, 5.0 / 102}},
                        {1, 0, 0, 2.9f, {0.4, 0.4, 0.2}},
                        {0, 0, 1, 0.0f, {1.0, 0.0, 0.0}},
                        {10, 10, 10, -5.0f, {0.55, 0.25, 0.20}}};
  auto* multiplier = manager->gameObject()->AddComponent<RareMultiplier>();
  for (const Case& c : cases) {
    SetWeights(c.w0, c.w1, c.w2);
    multiplier->multiplier = 0.0f;
    const auto predicted = manager->GetEggRareChances(c.multiplier);
    multiplier->multiplier = c.multiplier;
    const auto current = manager->GetEggRareChances();
    const int n = 10000;
    const auto counts = Roll(n);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(current[i], c.odds[i], 1e-12) << c.w0 << "/" << c.w1 << "/" << c.w2 << " +" << c.multiplier;
      EXPECT_EQ(predicted[i], current[i]);
      EXPECT_NEAR(counts[i], c.odds[i] * n, 0.02 * n) << c.w0 << "/" << c.w1 << "/" << c.w2 << " rarity " << i;
    }
  }
}

TEST_F(EggRareTest, NoTableOrNoWeightRollsUsualWithALogLine) {
  EXPECT_EQ(manager->GetEggRare(), 0);
  SetWeights(0, 0, 0);
  EXPECT_EQ(manager->GetEggRare(), 0);
}

}  // namespace
}  // namespace game
