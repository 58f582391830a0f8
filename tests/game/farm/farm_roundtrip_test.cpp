// The farm end to end: catalogue animals on the headless farm court, meet, walk to a nest and lay,
// and what they leave behind goes through the farm save and comes back the same.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/core/game_properties.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_save_system.h"
#include "game/farm/float_format.h"
#include "tests/support/farm_fixture.h"

namespace {

using game::AnimalData;
using game::AnimalMating;
using game::AnimalSaveSystem;
using engine::Vector3;

// 2024-05-01 12:00:00 UTC.
const engine::WallClock::TimePoint kMay1Noon =
    engine::WallClock::TimePoint(std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + std::chrono::hours(12));

// Adds a save system to the headless farm, with its own in-memory store and a clock that stands
// still. Everything is wired in the constructor, so it is in place before a test body adds animals
// or nests.
class FarmRoundTripTest : public testing_support::FarmTest {
 protected:
  FarmRoundTripTest() : store_(engine::Store::OpenInMemory()) {
    engine::SetActivePrefs(store_.get());
    // The clock moves only when told to, so the saved time is a known text and no time passes
    // between a save and the load after it.
    engine::WallClock::SetManual(kMay1Noon, 2 * 3600);
    store_->SetInt(AnimalSaveSystem::kTutorialKey, 1);
    engine::GameObject* keeper = scene().CreateObject("Population");
    storage_ = keeper->AddComponent<game::AnimalStorage>();
    Catalogue().Fill(*storage_);
    save_ = keeper->AddComponent<AnimalSaveSystem>();
    save_->SetStorage(storage_);
    // Rarity types are later compared by address, which works because the save system and the
    // tests share this one properties object.
    save_->SetProperties(&Properties());
  }
  // The base class tears down first, while the store and the manual clock are still in place. The
  // clock and the active prefs are global, so both are put back before the store member is
  // destroyed.
  void TearDown() override {
    FarmTest::TearDown();
    engine::WallClock::UseSystem();
    engine::SetActivePrefs(nullptr);
  }

  static const game::GameProperties& Properties() { return game::ContentLoader::SharedProperties(); }

  // Tests the condition before each frame, so one that already holds costs no frames. It is asked
  // once more at the end and must therefore have no side effects. The default limit is 1,800
  // frames.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }

  // The entry borrows the parents as raw pointers, so the records must outlive the save call. The
  // egg needs its rarity type and nest set, as both are dereferenced.
  AnimalSaveSystem::EggEntry EntryOf(const game::EggObject& egg) const {
    return {egg.Parent1().get(), egg.Parent2().get(), egg.CurrentTimer(), static_cast<int>(egg.RareType()->Type),
            egg.Nest()->Index};
  }

  std::unique_ptr<engine::Store> store_;
  game::AnimalStorage* storage_ = nullptr;
  AnimalSaveSystem* save_ = nullptr;
};

// Same parts by identity (templates, material, the very leg arrays of the catalogue) and rarities.
void ExpectSameRecord(const AnimalData& loaded, const AnimalData& saved) {
  EXPECT_EQ(loaded.HeadPrefab, saved.HeadPrefab);
  EXPECT_EQ(loaded.BodyPrefab, saved.BodyPrefab);
  EXPECT_EQ(loaded.AnimalMaterial, saved.AnimalMaterial);
  EXPECT_EQ(loaded.ForwardLegsPrefabs, saved.ForwardLegsPrefabs);
  // A record without back legs does not come back field for field: after loading, its back legs
  // are the same array as its forward legs.
  if (saved.HasBackLegs()) {
    EXPECT_EQ(loaded.BackLegsPrefabs, saved.BackLegsPrefabs);
  } else {
    EXPECT_EQ(loaded.BackLegsPrefabs, saved.ForwardLegsPrefabs) << "a two-legged record walks on its forward legs";
  }
  EXPECT_EQ(loaded.Rare.HeadRare(), saved.Rare.HeadRare());
  EXPECT_EQ(loaded.Rare.BodyRare(), saved.Rare.BodyRare());
  EXPECT_EQ(loaded.Rare.LegsRare(), saved.Rare.LegsRare());
}

// The llama walks on the cow's hoof templates in arrays of its own: a save that named the legs by
// their template would bring the partner back with the cow's legs.
struct LayingCase {
  // When true, the partner is destroyed after the meeting but before the egg is laid, so the egg
  // has to get its second parent from the record and not from the living animal.
  bool partnerSold;
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
  // must differ between cases.
  const char* name;
};

class FarmLayingRoundTripTest : public FarmRoundTripTest, public testing::WithParamInterface<LayingCase> {};

TEST_P(FarmLayingRoundTripTest, LaidEggSavesBothParentsItsNestRarityAndTimeAndLoadsBackEqual) {
  AnimalMating* leader = AddAnimal({-2.5f, 0, -1}, 100.0f, &Species("Moo Moo Cow"));
  AnimalMating* partner = AddAnimal({2.5f, 0, 1}, 100.0f, &Species("Fluffy Llama"));
  AddNest({-3, 0, 2.5f});
  // The middle of three nests, so the saved index is 1 and cannot be confused with a default of 0
  // or with the last nest.
  game::NestObject* nest = AddNest({0, 0, 2.5f});
  AddNest({3, 0, 2.5f});
  PlaceEggsFor(leader, 1);
  Frames(30);  // both wander a little first
  // These copies of the record pointers keep the records alive for the comparisons below, even
  // when the partner is sold.
  const auto leaderRecord = leader->Animal();
  const auto partnerRecord = partner->Animal();
  // Both conditions are needed for the case to mean anything: the leg arrays differ while the left
  // leg template is the same, so only a save that tells the arrays apart can pass.
  ASSERT_NE(leaderRecord->ForwardLegsPrefabs, partnerRecord->ForwardLegsPrefabs);
  ASSERT_EQ(leaderRecord->LeftForwardLeg(), partnerRecord->LeftForwardLeg());

  Pair(leader, partner, nest);
  // The first baby marks the meeting. The sale has to fall between this point and the laying.
  ASSERT_TRUE(RunUntil([&] { return !babies.empty(); })) << "the pair never met";
  if (GetParam().partnerSold) partner->Destroy();
  ASSERT_TRUE(RunUntil([&] { return !eggs.empty(); })) << "the leader never laid";
  Frames(45);  // the egg counts down for a while before the save
  ASSERT_TRUE(eggs[0]);
  const game::EggObject& egg = *eggs[0];
  EXPECT_EQ(egg.Parent1(), leaderRecord);
  EXPECT_EQ(egg.Parent2(), partnerRecord);
  EXPECT_EQ(egg.Nest(), nest);
  EXPECT_LT(egg.CurrentTimer(), 30.0f);

  const AnimalSaveSystem::EggEntry entries[] = {EntryOf(egg)};
  save_->SaveEggs(entries);
  EXPECT_EQ(store_->GetString(AnimalSaveSystem::kTimeKey), "-8584870420854775808");
  // Fields are joined by '#': both parents, the timer as text, then rarity and nest, which are
  // both 1 here.
  const std::string expected = save_->GetAnimalString(*leaderRecord) + "#" + save_->GetAnimalString(*partnerRecord) +
                               "#" + game::FormatFloat(egg.CurrentTimer()) + "#1#1";
  EXPECT_EQ(store_->GetString(AnimalSaveSystem::kEggsKey), expected);

  const auto loaded = save_->LoadEggs(static_cast<int>(nests.size()));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 1u);
  const game::EggData& back = (*loaded)[0];
  ASSERT_TRUE(back.Parent1);
  ASSERT_TRUE(back.Parent2);
  ExpectSameRecord(*back.Parent1, *leaderRecord);
  ExpectSameRecord(*back.Parent2, *partnerRecord);
  EXPECT_EQ(back.RareType, &Properties().GetType(1));
  EXPECT_EQ(back.NestIndex, nest->Index);
  // Timers are compared as text because the save keeps seven significant digits, so the float read
  // back need not be bit for bit the same.
  EXPECT_EQ(game::FormatFloat(back.Timer), game::FormatFloat(egg.CurrentTimer()));  // no time passed
}

INSTANTIATE_TEST_SUITE_P(Farm, FarmLayingRoundTripTest,
                         testing::Values(LayingCase{false, "BothParentsOnTheFarm"},
                                         LayingCase{true, "PartnerSoldAfterTheMeeting"}),
                         [](const testing::TestParamInfo<LayingCase>& i) { return std::string(i.param.name); });

TEST_F(FarmRoundTripTest, ThreeAnimalsAndTwoEggsComeBackWithTheirPartsPlacesAndNests) {
  // A cow, a two-legged duck with rarities of its own, and a bred llama-hydra mix.
  auto duck = RecordOf(Species("Puddle Duck"));
  // Three different rarities, so a save that mixed up head, body and legs would show.
  duck->Rare = game::PartRare(2, 0, 1);
  auto* geneticsObject = scene().CreateObject("Genetics");
  auto* manager = geneticsObject->AddComponent<game::AnimalManager>();
  manager->SetStorage(storage_);
  manager->SetProperties(&Properties());
  // With this set the merge follows the ordinary odds and is not forced into exactly one mutation.
  // The seed below then makes the child the same on each run.
  store_->SetInt(game::AnimalManager::kFirstMutationKey, 1);
  engine::Random::Seed(7);
  const auto bred = manager->MergeAnimals(Species("Fluffy Llama"), Species("Triple Hydra"), 40, 2, nullptr);
  ASSERT_TRUE(bred);
  const std::vector<game::EggObject::AnimalRecord> records = {RecordOf(Species("Moo Moo Cow")), duck, bred};

  std::vector<AnimalMating*> farm;
  const Vector3 starts[] = {{-3.3f, 0, -1.7f}, {0.45f, 0, 1.9f}, {2.7f, 0, -2.2f}};
  // Animals are added in the order of the records, so one index means the same animal in records,
  // farm, positions and the loaded list.
  for (std::size_t i = 0; i < records.size(); ++i) farm.push_back(AddAnimal(records[i], starts[i], 100.0f));
  for (int i = 0; i < 3; ++i) AddNest({-3.0f + 3.0f * static_cast<float>(i), 0, 2.5f});
  Frames(137);  // wandering leaves them at untidy spots

  // Two eggs, as the farm lays them, with parents from the farm.
  const struct {
    int rarity, nest;
    float timer;
    // Indices into records: the first egg has the bred mix and the cow as parents, the second the
    // duck and the bred mix.
    int parent1, parent2;
  } laid[] = {{2, 2, 42.5f, 2, 0}, {0, 0, 17.25f, 1, 2}};
  for (const auto& l : laid) {
    engine::GameObject* o = scene().Instantiate(eggTemplates.Get(l.rarity));
    auto* egg = o->GetComponent<game::EggObject>();
    egg->SetRareType(&Properties().GetType(l.rarity));
    egg->SetNest(nests[static_cast<std::size_t>(l.nest)]);
    // No animal laid this egg, so the nest is marked as taken by hand.
    nests[static_cast<std::size_t>(l.nest)]->Busy = true;
    egg->SetTimer(l.timer);
    egg->SetParents(records[static_cast<std::size_t>(l.parent1)], records[static_cast<std::size_t>(l.parent2)]);
    eggs.emplace_back(egg);
  }
  Frames(20);

  std::vector<AnimalSaveSystem::AnimalEntry> animalEntries;
  std::vector<Vector3> positions;
  // Positions are read after the last frame before the save. A frame run in between would move the
  // animals away from what is compared later.
  for (AnimalMating* a : farm) {
    positions.push_back(a->transform().position());
    animalEntries.push_back({a->Animal().get(), positions.back()});
  }
  std::vector<AnimalSaveSystem::EggEntry> eggEntries;
  for (const auto& e : eggs) eggEntries.push_back(EntryOf(*e));
  save_->SaveFarm(animalEntries, eggEntries);

  const auto animalsBack = save_->LoadAnimals(restrictions());
  const auto eggsBack = save_->LoadEggs(static_cast<int>(nests.size()));
  ASSERT_TRUE(animalsBack);
  ASSERT_EQ(animalsBack->size(), records.size());
  ASSERT_TRUE(eggsBack);
  ASSERT_EQ(eggsBack->size(), 2u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const AnimalSaveSystem::SavedAnimal& a = (*animalsBack)[i];
    ExpectSameRecord(*a.Animal, *records[i]);
    ASSERT_TRUE(a.Position);
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(game::FormatFloat((*a.Position)[axis]), game::FormatFloat(positions[i][axis]));
  }
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const game::EggData& e = (*eggsBack)[i];
    EXPECT_EQ(e.RareType, &Properties().GetType(laid[i].rarity));
    EXPECT_EQ(e.NestIndex, laid[i].nest);
    // No frame has run since the save, so the live egg still shows the time that was written.
    EXPECT_EQ(game::FormatFloat(e.Timer), game::FormatFloat(eggs[i]->CurrentTimer()));
    ExpectSameRecord(*e.Parent1, *records[static_cast<std::size_t>(laid[i].parent1)]);
    ExpectSameRecord(*e.Parent2, *records[static_cast<std::size_t>(laid[i].parent2)]);
  }

  // Loaded records rebuild whole animals: each part of the body is the one that was saved.
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& a = (*animalsBack)[i];
    AnimalMating* rebuilt = AddAnimal(a.Animal, *a.Position, 100.0f);
    auto* body = rebuilt->gameObject()->GetComponent<game::AnimalBody>();
    ASSERT_EQ(body->HeadPlace()->childCount(), 1);
    EXPECT_EQ(body->HeadPlace()->children()[0]->gameObject()->prefab(), records[i]->HeadPrefab);
    ASSERT_EQ(body->LegForwardLPlace()->childCount(), 1);
    EXPECT_EQ(body->LegForwardLPlace()->children()[0]->gameObject()->prefab(), records[i]->LeftForwardLeg());
    // A body may have no place for back legs, and then there is nothing to check. If it has one
    // but the record brings no back legs, the forward legs stand there too, and the first in the
    // array is the left one.
    if (body->LegBackLPlace()) {
      const auto& back = records[i]->HasBackLegs() ? records[i]->BackLegsPrefabs : records[i]->ForwardLegsPrefabs;
      ASSERT_EQ(body->LegBackLPlace()->childCount(), 1);
      EXPECT_EQ(body->LegBackLPlace()->children()[0]->gameObject()->prefab(), back->front());
    }
  }
}

}  // namespace
