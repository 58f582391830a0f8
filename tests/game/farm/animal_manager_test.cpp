// The population manager on the game's own farm builder: capacity, start-up from every kind of
// saved state, laying, highlight colours and what gets saved when.
#include "game/farm/animal_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/outline.h"
#include "engine/store/store.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_save_system.h"
#include "game/farm/farm_setup.h"
#include "game/farm/nest_object.h"
#include "game/scenes/farm_builder.h"
#include "tests/support/scene_fixture.h"

namespace {

using game::AnimalManager;
using game::AnimalMating;

// Gives each test its own in-memory store, made active before a farm exists because start-up reads
// the saved state from it. The destructor clears the active pointer before the store member is
// freed, and the scene is torn down earlier still, while the store is alive.
class FarmManagerTest : public testing_support::SceneTest {
 protected:
  FarmManagerTest() : store_(engine::Store::OpenInMemory()) { engine::SetActivePrefs(store_.get()); }
  ~FarmManagerTest() override { engine::SetActivePrefs(nullptr); }

  // The scene goes first, then the farm behaviour is removed from the catalogue, which is shared
  // and not owned by this fixture.
  void TearDown() override {
    SceneTest::TearDown();
    game::RemoveFarmBehaviour(game::ContentLoader::SharedCatalogue());
  }

  // Builds the farm and runs its start-up (the first frame).
  void Build(game::FarmSetup setup = {}) {
    // Overrides whatever the caller asked for. Store keys that start-up depends on must be written
    // before this call, since the frame below already acts on them.
    setup.hud = false;
    farm_ = game::BuildFarm(scene(), setup);
    Frames(1);
  }
  AnimalManager& manager() { return *farm_.manager; }

  game::AnimalRecord Species(int index) { return farm_.storage->GetData(index); }
  // The index wraps around the catalogue, so a test may place more animals than there are species.
  AnimalMating* Place(int index, engine::Vector3 at = {0, 0, 0}) {
    return manager().CreateAnimal(Species(index % farm_.storage->Count()), at);
  }
  std::vector<AnimalMating*> PlaceMany(int n) {
    std::vector<AnimalMating*> out;
    // Rows of eight, 0.7 apart in x and 1 apart in z: animal 7 stands at x 2.4, z -3, and animal 8
    // starts the next row at x -2.5, z -2.
    for (int i = 0; i < n; ++i) out.push_back(Place(i, {-2.5f + 0.7f * static_cast<float>(i % 8), 0, -3.0f + static_cast<float>(i / 8)}));
    Frames(1);  // their starts
    return out;
  }
  // Counts closed nests as well, so a wrong reservation there would show up in the total.
  int ReservedNests() const {
    int n = 0;
    for (auto* nest : farm_.nests) n += nest->Busy ? 1 : 0;
    return n;
  }
  void CompleteTutorial() { store_->SetInt(AnimalManager::kTutorialKey, 1); }

  std::unique_ptr<engine::Store> store_;
  game::Farm farm_;
};

// ---- capacity ----

struct CapacityCase {
  const char* name;
  // `animals` includes the caller, which is animal 0; `busyActiveNests` are taken from the first
  // nest onwards.
  int maxAnimals, animals, activeNests, busyActiveNests;
  bool othersBusy, callerBusy;
  bool pairs;
};

class CapacityTest : public FarmManagerTest, public ::testing::WithParamInterface<CapacityCase> {};

// Sets up the row's population and reservations, asks once for a partner for animal 0, and
// compares the state before and after. A refusal must leave the number of reserved nests
// unchanged.
TEST_P(CapacityTest, PairsOnlyWithinTheFarmsRoom) {
  const CapacityCase& c = GetParam();
  game::FarmSetup setup;
  setup.maxAnimals = c.maxAnimals;
  setup.nestCount = c.activeNests + 1;  // one closed nest, free, that must never count
  setup.openNests = c.activeNests;
  // Without tutorial eggs the row's own numbers are the whole population.
  setup.tutorialEggs = 0;
  Build(setup);
  std::vector<AnimalMating*> animals = PlaceMany(c.animals);
  // No frame runs between here and FindAnimalPair, so it meets exactly these flags.
  for (int i = 0; i < c.busyActiveNests; ++i) farm_.nests[static_cast<std::size_t>(i)]->Busy = true;
  if (c.othersBusy) {
    // Pairs 1 with 2, 3 with 4 and so on. The total must be odd to leave the caller alone: with
    // four animals, number 3 would stay free.
    for (std::size_t i = 1; i + 1 < animals.size(); i += 2) {
      animals[i]->SetTargetAnimal(animals[i + 1], {});
      animals[i + 1]->SetTargetAnimal(animals[i], {});
    }
  }
  // Animals 2 and 3 remain free in this row, so a refusal can only be due to the caller's own
  // state.
  if (c.callerBusy) {
    animals[0]->SetTargetAnimal(animals[1], {});
    animals[1]->SetTargetAnimal(animals[0], {});
  }
  const int reservedBefore = ReservedNests();
  // Remembered so that a pairing made by the setup is not taken for one made by the call.
  const bool callerWasBusy = animals[0]->Busy();

  manager().FindAnimalPair(animals[0]);

  const bool paired = !callerWasBusy && animals[0]->Busy() && animals[0]->TargetNest() != nullptr;
  EXPECT_EQ(paired, c.pairs);
  EXPECT_EQ(ReservedNests(), reservedBefore + (c.pairs ? 1 : 0));
  // The nest count is one above the open count, which leaves the last nest closed.
  EXPECT_TRUE(farm_.nests.back()->Busy == false) << "a closed nest was reserved";
  if (c.pairs) {
    EXPECT_TRUE(animals[0]->TargetNest()->gameObject()->activeInHierarchy());
    AnimalMating* partner = animals[0]->Partner();
    ASSERT_NE(partner, nullptr);
    EXPECT_TRUE(partner->Busy());
    EXPECT_EQ(partner->Partner(), animals[0]);
    EXPECT_EQ(partner->TargetNest(), nullptr) << "only the leader reserves";
  }
}

// Animals and busy nests together must stay below the maximum of 10: 7 + 2 = 9 pairs, 8 + 2 = 10
// does not, and 9 + 0 = 9 does. The remaining rows have room to spare and are refused for want of
// an open nest, a free partner or a free caller.
INSTANTIATE_TEST_SUITE_P(
    Table, CapacityTest,
    ::testing::Values(CapacityCase{"SevenAnimalsTwoEggsBelowTen", 10, 7, 3, 2, false, false, true},
                      CapacityCase{"EightAnimalsTwoEggsReachTen", 10, 8, 3, 2, false, false, false},
                      CapacityCase{"NineAnimalsNoEggs", 10, 9, 2, 0, false, false, true},
                      CapacityCase{"OnlyTheClosedNestIsFree", 10, 3, 2, 2, false, false, false},
                      CapacityCase{"EveryOtherAnimalBusy", 10, 3, 3, 0, true, false, false},
                      CapacityCase{"TheCallerIsBusy", 10, 4, 3, 0, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- start-up ----

enum class Saved { NoKey, KeyWithSave, KeyWithoutSave };
// Apart from WellFormed, each shape damages one thing: a position missing for the second animal, a
// nest index or rarity out of range, or two eggs claiming one nest.
enum class Shape { WellFormed, PositionsShort, Nest99, TwoEggsOneNest, Rarity5 };

class StartUpTest : public FarmManagerTest, public ::testing::WithParamInterface<std::tuple<Saved, Shape>> {
 protected:
  // Two animals (catalogue entries 0 and 1 as they are) and their eggs, written as a save would.
  void WriteSave(Shape shape) {
    // Records are joined by '!', an animal's fields by '_' and an egg's fields by '#'.
    const std::string a = "0_0_0_0_0_0_0", b = "1_1_1_1_0_0_0";
    store_->SetString("Animals", a + "!" + b);
    // A position is x, y and z, so the first animal stands at x 1.5, z 2.25.
    store_->SetString("AnimalsPositions", shape == Shape::PositionsShort ? "1.5_0_2.25" : "1.5_0_2.25!-2_0_-1.125");
    // Both parents, then the seconds left; each case below appends the rarity and the nest index,
    // so "1#2" is rarity 1 in nest 2.
    const std::string egg = a + "#" + b + "#12.5#";
    switch (shape) {
      case Shape::Nest99:
        store_->SetString("Eggs", egg + "0#99");
        break;
      case Shape::TwoEggsOneNest:
        // The rarities differ but both eggs name nest 1, so one of them has to be dropped.
        store_->SetString("Eggs", egg + "0#1!" + egg + "1#1");
        break;
      case Shape::Rarity5:
        store_->SetString("Eggs", egg + "5#0");
        break;
      default:
        store_->SetString("Eggs", egg + "1#2");
        break;
    }
  }
};

TEST_P(StartUpTest, NeverCrashesAndBuildsWhatTheSaveHolds) {
  struct {
    Saved saved;
    Shape shape;
  } c{std::get<0>(GetParam()), std::get<1>(GetParam())};
  if (c.saved != Saved::NoKey) CompleteTutorial();
  // NoKey gets a save too: the tutorial is unfinished while animals and eggs are stored, so
  // restored ones and tutorial eggs appear side by side.
  if (c.saved != Saved::KeyWithoutSave) WriteSave(c.shape);
  Build();
  Frames(1);  // the destroyed tutorial eggs are gone by now

  // Searched in the scene rather than in the manager's list, so an egg the manager has dropped but
  // not destroyed would still be found.
  std::vector<game::EggObject*> eggs = scene().FindComponents<game::EggObject>();
  if (c.saved == Saved::NoKey) {
    // A new player's two tutorial eggs: ripe, without parents or nest, two different Usual species.
    std::set<const game::AnimalData*> species;
    int tutorial = 0;
    for (auto* egg : farm_.tutorialEggs) {
      ASSERT_NE(egg->Animal(), nullptr);
      EXPECT_EQ(egg->Animal()->Rare.HeadRare(), 0);
      EXPECT_TRUE(egg->IsRiped());
      EXPECT_EQ(egg->Nest(), nullptr);
      // Species are told apart by record address; two eggs sharing a record would leave one entry
      // in the set.
      species.insert(egg->Animal().get());
      ++tutorial;
    }
    EXPECT_EQ(tutorial, 2);
    EXPECT_EQ(species.size(), 2u);
    EXPECT_EQ(manager().TutorialEggsLeft(), 2);
  } else {
    // Checked by name because restored eggs may rightly be present.
    for (auto* egg : eggs) EXPECT_FALSE(egg->gameObject()->name().starts_with("TutorialEgg"));
    EXPECT_EQ(manager().TutorialEggsLeft(), 0);
  }

  // With nothing stored the farm is empty, and the indexed reads further down would have no animal
  // to read.
  if (c.saved == Saved::KeyWithoutSave) {
    EXPECT_EQ(manager().AnimalsCount(), 0);
    EXPECT_TRUE(manager().Eggs().empty());
    return;
  }
  ASSERT_EQ(manager().AnimalsCount(), 2);
  // Restored animals stand at their saved spots (the lost one somewhere on the farm) and grow in.
  const engine::Vector3 first = manager().Animals()[0]->transform().position();
  // Two frames have passed since the start, so the check allows a little movement.
  EXPECT_NEAR(first.x, 1.5f, 0.05f);
  EXPECT_NEAR(first.z, 2.25f, 0.05f);
  const engine::Vector3 second = manager().Animals()[1]->transform().position();
  if (c.shape != Shape::PositionsShort) {
    EXPECT_NEAR(second.x, -2.0f, 0.05f);
    EXPECT_NEAR(second.z, -1.125f, 0.05f);
  }
  // These bounds are the one position check that also applies to an animal whose saved spot is
  // missing.
  EXPECT_LE(std::abs(second.x), game::kFarmHalfWidth);
  EXPECT_LE(std::abs(second.z), game::kFarmHalfDepth);
  EXPECT_LT(manager().Animals()[0]->transform().localScale().x, 0.5f);

  // A bad nest or rarity drops that egg while both animals are still restored; the contested nest
  // keeps one egg of two.
  const std::size_t expectedEggs = (c.shape == Shape::Nest99 || c.shape == Shape::Rarity5) ? 0u : 1u;
  // The manager lists the two tutorial eggs as well, so they are subtracted for a new player.
  const int eggsHere = static_cast<int>(manager().Eggs().size()) - (c.saved == Saved::NoKey ? 2 : 0);
  EXPECT_EQ(static_cast<std::size_t>(eggsHere), expectedEggs);
  for (const auto& ref : manager().Eggs()) {
    // Tutorial eggs have no nest and are skipped; what follows holds for restored eggs.
    if (!ref->Nest()) continue;
    EXPECT_TRUE(ref->Nest()->Busy);
    // The countdown resumes from the saved 12.5 seconds, not from the rarity's full time, and has
    // lost under a tenth in two frames.
    EXPECT_GT(ref->CurrentTimer(), 12.4f);
    EXPECT_LE(ref->CurrentTimer(), 12.5f);
    EXPECT_EQ(ref->Animal(), nullptr) << "a restored egg breeds its baby when it hatches";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, StartUpTest,
    ::testing::Combine(::testing::Values(Saved::NoKey, Saved::KeyWithSave, Saved::KeyWithoutSave),
                       ::testing::Values(Shape::WellFormed, Shape::PositionsShort, Shape::Nest99,
                                         Shape::TwoEggsOneNest, Shape::Rarity5)));

// ---- laying ----

class LayingTimerTest : public FarmManagerTest, public ::testing::WithParamInterface<std::pair<int, float>> {};

TEST_P(LayingTimerTest, EveryTenHatchedAnimalsAddThreeSeconds) {
  const auto [hatched, extra] = GetParam();
  // This stored number counts hatched animals, unlike the manager's AnimalsCount(), which counts
  // those on the farm.
  store_->SetInt("AnimalsCount", hatched);
  game::FarmSetup setup;
  setup.tutorialEggs = 0;
  Build(setup);
  std::vector<AnimalMating*> pair = PlaceMany(2);
  // The baby is set on the first parent before laying, because the egg takes over that very
  // record.
  pair[0]->SetAnimalBaby(Species(2));
  game::NestObject* nest = farm_.nests[1];
  manager().EggCreated(pair[0], pair[1], nest);

  ASSERT_EQ(manager().Eggs().size(), 1u);
  game::EggObject* egg = manager().Eggs()[0].get();
  ASSERT_NE(egg->RareType(), nullptr);
  // The base time is read from the egg's own type, so the check holds whichever rarity the egg
  // received.
  EXPECT_FLOAT_EQ(egg->Timer(), egg->RareType()->StockTime + extra);
  EXPECT_EQ(egg->Nest(), nest);
  EXPECT_TRUE(nest->Busy);
  EXPECT_EQ(egg->Animal(), Species(2));
  EXPECT_EQ(egg->Parent1(), pair[0]->Animal());
  EXPECT_EQ(egg->Parent2(), pair[1]->Animal());
  EXPECT_NEAR(egg->transform().position().x, nest->transform().position().x, 1e-4f);
}

// The extra time is three seconds per full ten: 25 gives 2 * 3 = 6 and 99 gives 9 * 3 = 27. Rows 9
// and 99 also show that the two animals placed by the test are not counted as hatched, or they
// would pass into the next ten.
INSTANTIATE_TEST_SUITE_P(Table, LayingTimerTest,
                         ::testing::Values(std::pair{0, 0.0f}, std::pair{9, 0.0f}, std::pair{10, 3.0f},
                                           std::pair{25, 6.0f}, std::pair{99, 27.0f}));

// ---- highlight ----

TEST_F(FarmManagerTest, HighlightIsRedBelowThreeAnimalsAndGreenFromThree) {
  game::FarmSetup setup;
  setup.tutorialEggs = 0;
  Build(setup);
  const engine::Color red(1, 0, 0, 1), green(0, 1, 0, 1);
  // Looks at the whole population, not just the newest animal, since crossing the limit must
  // recolour those already there. A failed ASSERT leaves this lambda, not the test.
  auto expectAll = [&](const engine::Color& c, const char* when) {
    for (const auto& ref : manager().Animals()) {
      auto* outline = ref->gameObject()->GetComponent<engine::Outline>();
      ASSERT_NE(outline, nullptr);
      EXPECT_EQ(outline->color, c) << when << " with " << manager().AnimalsCount();
      EXPECT_FALSE(outline->enabled()) << "an outline is the look of a picked animal only";
    }
  };
  // Entry i is the colour with i + 1 animals present.
  const engine::Color expected[] = {red, red, green, green};
  std::vector<AnimalMating*> placed;
  for (int i = 0; i < 4; ++i) {
    placed.push_back(Place(i));
    expectAll(expected[i], "after placing");
  }
  Frames(1);
  for (int i = 3; i >= 1; --i) {
    // The count and colours are checked with no frame in between, so a departure must take effect
    // inside Destroy. Removing index 2 leaves two animals and turns them back to expected[1], red.
    placed[static_cast<std::size_t>(i)]->Destroy();
    EXPECT_EQ(manager().AnimalsCount(), i);
    expectAll(expected[i - 1], "after a departure");
  }
}

// ---- saving ----

TEST_F(FarmManagerTest, TutorialSavesNothingUntilItsSecondHatchThenTheWholeFarm) {
  Build();
  ASSERT_EQ(farm_.tutorialEggs.size(), 2u);
  // Tutorial eggs are ripe after the start-up frame, so this hatches without waiting.
  farm_.tutorialEggs[0]->Spawn();
  Frames(1);
  EXPECT_EQ(manager().AnimalsCount(), 1);
  // Losing and regaining focus halfway must write neither the animals nor the tutorial key;
  // without that key the next start is still a new player's.
  scene().BroadcastFocus(false);
  scene().BroadcastFocus(true);
  EXPECT_FALSE(store_->HasKey("Animals"));
  EXPECT_FALSE(store_->HasKey(AnimalManager::kTutorialKey));

  farm_.tutorialEggs[1]->Spawn();
  Frames(1);
  EXPECT_EQ(store_->GetInt(AnimalManager::kTutorialKey), 1);
  const std::string animals = store_->GetString("Animals");
  // The separator stands between records, so one '!' means two animals.
  EXPECT_EQ(std::count(animals.begin(), animals.end(), '!'), 1) << animals;
  EXPECT_TRUE(store_->HasKey("AnimalsPositions"));
  EXPECT_TRUE(store_->HasKey("Eggs"));
  EXPECT_TRUE(store_->HasKey("Time"));
  int completed = 0;
  // Rows are matched by name because the outbox may hold other events.
  for (const auto& row : store_->ReadOutbox()) completed += row.name == "tutorial_completed" ? 1 : 0;
  EXPECT_EQ(completed, 1);
}

// Three hatches must give one event: the report belongs to the completion of the tutorial, not to
// a hatch.
TEST_F(FarmManagerTest, AThirdSceneEggReportsTheTutorialOnlyOnce) {
  game::FarmSetup setup;
  setup.tutorialEggs = 3;
  Build(setup);
  for (auto* egg : farm_.tutorialEggs) {
    egg->Spawn();
    Frames(1);
  }
  EXPECT_EQ(manager().AnimalsCount(), 3);
  int completed = 0;
  for (const auto& row : store_->ReadOutbox()) completed += row.name == "tutorial_completed" ? 1 : 0;
  EXPECT_EQ(completed, 1);
}

TEST_F(FarmManagerTest, EveryChangeAfterTheTutorialKeepsTheSaveWhole) {
  // Needed before the build, because an unfinished tutorial holds back saving.
  CompleteTutorial();
  game::FarmSetup setup;
  setup.tutorialEggs = 0;
  Build(setup);
  std::vector<AnimalMating*> animals = PlaceMany(3);
  animals[0]->SetAnimalBaby(Species(1));
  manager().EggCreated(animals[0], animals[1], farm_.nests[0]);
  // No frame has run since laying, so EggCreated itself must have written the save.
  EXPECT_NE(store_->GetString("Eggs"), "");
  // Animal 2 is not a parent of the egg, so its departure leaves two animals and the egg in place.
  animals[2]->Destroy();
  Frames(1);
  // Two animals, two positions, one egg: all written together.
  const std::string saved = store_->GetString("Animals"), positions = store_->GetString("AnimalsPositions");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '!'), 1);
  EXPECT_EQ(std::count(positions.begin(), positions.end(), '!'), 1);

  // The egg hatches: the baby joins, the egg leaves the save in the same write.
  game::EggObject* egg = manager().Eggs()[0].get();
  // Brings the time left to zero, within Spawn's limit, so no frames are needed.
  egg->Skip();
  ASSERT_TRUE(egg->Spawn());
  EXPECT_EQ(manager().AnimalsCount(), 3);
  // The egg object survives until the end of the frame, yet it must already be off the manager's
  // list when Spawn triggers the write; otherwise a reload would bring back both the baby and its
  // egg.
  EXPECT_EQ(store_->GetString("Eggs"), "");
  const std::string after = store_->GetString("Animals");
  // Two separators mean three animals: the two that stayed and the baby.
  EXPECT_EQ(std::count(after.begin(), after.end(), '!'), 2);
}

}  // namespace
