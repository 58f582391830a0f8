/*
 * Checks the merge odds from two sides. A table pins the exact shares that GetMergeOdds returns
 * for chosen thresholds, then 100,000 seeded merges are counted and held against the same
 * function. The second test takes its expected shares from GetMergeOdds, so it shows that breeding
 * and odds agree, while the table shows that the odds themselves are right.
 */
#include "game/core/breeding_odds.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/random/random.h"
#include "engine/store/store.h"
#include "game/core/animal_storage.h"
#include "game/farm/animal_manager.h"
#include "tests/game/core/catalogue_fixture.h"
#include "tests/support/scene_fixture.h"

namespace game {
namespace {

// The shares for two and three mutations stay fixed, and the threshold only moves weight from none
// to one. In these rows the share of one mutation is (threshold - 10) / 100, held between 0 and
// 0.89: 50 gives 0.40 and leaves 0.49 for none.
TEST(BreedingOdds, OddsPerThresholdAndBeforeTheFirstMutation) {
  struct Case {
    int threshold;
    bool firstDone;
    std::array<double, 4> mutations;  // exactly 0, 1, 2, 3
  } cases[] = {
      {0, false, {0, 1, 0, 0}},  // a fresh device mutates once whatever the threshold
      {-5, true, {0.89, 0, 0.09, 0.02}},
      {10, true, {0.89, 0, 0.09, 0.02}},
      {11, true, {0.88, 0.01, 0.09, 0.02}},
      {50, true, {0.49, 0.40, 0.09, 0.02}},
      {99, true, {0, 0.89, 0.09, 0.02}},
      {250, true, {0, 0.89, 0.09, 0.02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threshold << (c.firstDone ? "" : " fresh"));
    const BreedingOdds::MergeOdds odds = BreedingOdds::GetMergeOdds(c.threshold, c.firstDone);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(odds.mutations[k], c.mutations[k], 1e-9) << k;
    // Each part leans slightly to the second parent, whatever the threshold and even on a fresh
    // device.
    for (const auto& feature : odds.features) {
      EXPECT_NEAR(feature.first, 0.49, 1e-9);
      EXPECT_NEAR(feature.second, 0.51, 1e-9);
    }
  }
}

// The odds against what breeding really does: parents with no part in common and a catalogue with
// nothing to mutate into, so each part of the child names its parent and the mutation list counts
// the mutations.
class MergeDistributionTest : public testing_support::SceneTest {
 protected:
  fixtures::FixtureCatalogue fixture{{
      {"cow", "cowBody", "hoof", true, PartRare(0, 0, 0)},
      {"pig", "pigBody", "trotter", true, PartRare(0, 0, 0)},
  }};
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  AnimalManager* manager = nullptr;

  void SetUp() override {
    engine::SetActivePrefs(store.get());
    auto* go = scene().CreateObject("Farm");
    fixture.Fill(*go->AddComponent<AnimalStorage>());
    manager = go->AddComponent<AnimalManager>();
    manager->SetStorage(scene().CreateObject("Empty")->AddComponent<AnimalStorage>());
    // Marks the first mutation as done. Otherwise the fresh-device rule would apply, which does
    // not match the true passed to GetMergeOdds below.
    store->SetInt(AnimalManager::kFirstMutationKey, 1);
  }
  void TearDown() override {
    testing_support::SceneTest::TearDown();
    engine::SetActivePrefs(nullptr);
  }
};

TEST_F(MergeDistributionTest, HundredThousandSeededMergesMatchTheOdds) {
  const AnimalData& first = *fixture.entries[0];
  const AnimalData& second = *fixture.entries[1];
  constexpr int kThreshold = 30;
  constexpr int n = 100000;
  engine::Random::Seed(2024);
  std::array<int, BreedingOdds::kFeatureCount> fromSecond{};
  std::array<int, 4> mutations{};
  std::vector<int> info;
  for (int i = 0; i < n; ++i) {
    // The size of the list is read as this merge's mutation count, so nothing may be left from the
    // merge before.
    info.clear();
    const auto child = manager->MergeAnimals(first, second, kThreshold, 1, &info);
    fromSecond[BreedingOdds::kHead] += child->HeadPrefab == second.HeadPrefab;
    fromSecond[BreedingOdds::kLegs] += child->ForwardLegsPrefabs == second.ForwardLegsPrefabs;
    fromSecond[BreedingOdds::kBody] += child->BodyPrefab == second.BodyPrefab;
    fromSecond[BreedingOdds::kColour] += child->AnimalMaterial == second.AnimalMaterial;
    // The size is used as an index, so a merge may report at most three mutations.
    ++mutations[info.size()];
  }
  const BreedingOdds::MergeOdds odds = BreedingOdds::GetMergeOdds(kThreshold, true);
  // Four standard deviations of a share near one half over 100,000 draws is about 0.0063.
  for (std::size_t f = 0; f < fromSecond.size(); ++f)
    EXPECT_NEAR(fromSecond[f] / double(n), odds.features[f].second, 0.0065) << "feature " << f;
  // The same margin is looser for rare counts: a share of 0.02 has a standard deviation of only
  // about 0.0004 here.
  for (std::size_t k = 0; k < mutations.size(); ++k)
    EXPECT_NEAR(mutations[k] / double(n), odds.mutations[k], 0.0065) << k << " mutations";
}

}  // namespace
}  // namespace game
