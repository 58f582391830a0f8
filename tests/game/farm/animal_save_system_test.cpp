/*
 * Checks how a farm's animals and eggs become delimited text in a key-value store and come back
 * from it, with broken pieces, time passed while closed and a process death in mid-save. The text
 * holds indices into a catalogue, so the tests build records from a small one and expect loading
 * to find the same parts again. The active store and the wall clock are process-wide; the fixture
 * replaces both for each test and puts them back afterwards.
 */
#include "game/farm/animal_save_system.h"

#include <chrono>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/game_properties.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/float_format.h"

namespace {

using namespace std::chrono;
using game::AnimalData;
using game::AnimalSaveSystem;
using WallClockPoint = engine::WallClock::TimePoint;

// 2024-05-01 12:00:00 UTC.
const WallClockPoint kMay1Noon = WallClockPoint(sys_days(year(2024) / 5 / 1) + hours(12));

// Eight species. Entry 5 walks on two legs; entry 6 has entry 1's left forward leg template in an
// array of its own, with back legs of its own.
class AnimalSaveSystemTest : public ::testing::Test {
 protected:
  // The clock is fixed with a local offset of two hours, so a mix-up of local time and UTC would
  // show as a shift of 7200 seconds. The catalogue is built before the save system gets the
  // storage that holds it.
  AnimalSaveSystemTest() : store_(engine::Store::OpenInMemory()) {
    engine::SetActivePrefs(store_.get());
    engine::WallClock::SetManual(kMay1Noon, 2 * 3600);
    BuildCatalogue();
    save_.SetStorage(&storage_);
    save_.SetProperties(&properties_);
  }
  // The body runs before the members are destroyed, so the active prefs are reset while store_
  // still exists, and the next test does not inherit this one's clock.
  ~AnimalSaveSystemTest() override {
    engine::WallClock::UseSystem();
    engine::SetActivePrefs(nullptr);
  }

  void BuildCatalogue();
  const AnimalData& Entry(int i) const { return *catalogue_[i]; }
  const game::RareTypeClass* Rarity(int i) const;

  // A bred-looking record: head, legs and body of possibly different entries.
  std::shared_ptr<AnimalData> Record(int head, int legs, int body, int material, int headRare, int legsRare,
                                     int bodyRare) const;

  void CompleteTutorial() { store_->SetInt("TutorialCompleted", 1); }

  std::unique_ptr<engine::Store> store_;
  std::vector<std::unique_ptr<game::PartTemplate>> templates_;
  std::vector<std::unique_ptr<game::AnimalMaterial>> materials_;
  std::vector<std::shared_ptr<AnimalData>> catalogue_;
  game::AnimalStorage storage_;
  game::GameProperties properties_;
  AnimalSaveSystem save_;
  engine::LogCapture log_;
};

// Compares parts by pointer, since decoding has to find the catalogue's own parts again.
// AnimalName is left out: a decoded record has none, though a catalogue entry does.
void ExpectSameRecord(const AnimalData& a, const AnimalData& b) {
  EXPECT_EQ(a.HeadPrefab, b.HeadPrefab);
  EXPECT_EQ(a.BodyPrefab, b.BodyPrefab);
  EXPECT_EQ(a.AnimalMaterial, b.AnimalMaterial);
  // The very arrays of the catalogue, not copies.
  EXPECT_EQ(a.ForwardLegsPrefabs, b.ForwardLegsPrefabs);
  EXPECT_EQ(a.BackLegsPrefabs, b.BackLegsPrefabs);
  EXPECT_EQ(a.Rare.HeadRare(), b.Rare.HeadRare());
  EXPECT_EQ(a.Rare.BodyRare(), b.Rare.BodyRare());
  EXPECT_EQ(a.Rare.LegsRare(), b.Rare.LegsRare());
}

// The fields are entry indices for head, legs, body and material, then three rarities. In the
// first case head entry 3, legs 0, body 7 and material 7 with rarities 1, 0 and 2 give
// 3_0_7_7_1_0_2, and decoding that yields the same parts.
TEST_F(AnimalSaveSystemTest, AnimalStringsBothWays) {
  struct Case {
    int head, legs, body, material, headRare, legsRare, bodyRare;
    const char* text;
  };
  const Case cases[] = {
      {3, 0, 7, 7, 1, 0, 2, "3_0_7_7_1_0_2"},  // rarities stored head, legs, body
      {0, 0, 0, 0, 0, 0, 0, "0_0_0_0_0_0_0"},
      {7, 5, 2, 4, 2, 2, 1, "7_5_2_4_2_2_1"},
      {1, 6, 1, 1, 0, 1, 0, "1_6_1_1_0_1_0"},  // entry 6's legs, though entry 1 shares its left leg
  };
  for (const Case& c : cases) {
    const auto record = Record(c.head, c.legs, c.body, c.material, c.headRare, c.legsRare, c.bodyRare);
    EXPECT_EQ(save_.GetAnimalString(*record), c.text);
    const auto decoded = save_.GetAnimalData(c.text);
    ASSERT_TRUE(decoded) << c.text;
    ExpectSameRecord(*decoded, *record);
    EXPECT_TRUE(decoded->AnimalName.empty());
  }
}

// Entry 5 has an empty back-leg array, so the decoded record points both leg fields at the one
// forward array rather than carry an empty one.
TEST_F(AnimalSaveSystemTest, TwoLeggedEntryLoadsItsForwardLegsAsBackLegs) {
  const auto decoded = save_.GetAnimalData("5_5_5_5_0_0_0");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ForwardLegsPrefabs, Entry(5).ForwardLegsPrefabs);
  EXPECT_EQ(decoded->BackLegsPrefabs, Entry(5).ForwardLegsPrefabs);
}

// The array's address decides where it can: by left template alone, entry 6 could be taken for
// entry 1. Only a copied array such as this one, whose address is in no entry, is identified by
// its left forward leg.
TEST_F(AnimalSaveSystemTest, LegsOutsideTheCatalogueFallBackToTheirLeftLegTemplate) {
  auto record = Record(2, 2, 2, 2, 0, 0, 0);
  // Same templates as entry 4's, but not its array: the template lookup decides.
  record->ForwardLegsPrefabs = std::make_shared<const game::LegArray>(
      *Entry(4).ForwardLegsPrefabs);
  EXPECT_EQ(save_.GetAnimalString(*record), "2_4_2_2_0_0_0");
}

TEST_F(AnimalSaveSystemTest, FarmRoundTripUnderADecimalCommaLocale) {
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet, so the bare new is not leaked. The global locale
  // applies to the whole process, and number text built through it would read 1,25 instead of
  // 1.25.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  CompleteTutorial();
  const std::vector<std::shared_ptr<AnimalData>> animals = {
      Record(3, 0, 7, 7, 1, 0, 2), Record(5, 5, 1, 2, 0, 2, 1), Record(1, 6, 6, 0, 2, 1, 0)};
  // Chosen to strain the number text: seven significant digits round 1234567.9 to 1234568 and
  // -2.1234567 to -2.123457, and 0.00001 is written as 1E-05.
  const std::vector<engine::Vector3> positions = {
      {1.25f, 0.5f, -3.0f}, {-0.01666667f, 0.5f, 1234567.9f}, {0.00001f, -2.1234567f, 4.0f}};
  std::vector<AnimalSaveSystem::AnimalEntry> animalEntries;
  for (std::size_t i = 0; i < animals.size(); ++i) animalEntries.push_back({animals[i].get(), positions[i]});
  const std::vector<AnimalSaveSystem::EggEntry> eggs = {
      {animals[0].get(), animals[1].get(), 42.5f, 1, 2},
      {animals[2].get(), animals[0].get(), -0.01666667f, 2, 0},
  };
  save_.SaveFarm(animalEntries, eggs);
  const auto loadedAnimals = save_.LoadAnimals();
  const auto loadedPositions = save_.LoadAnimalsPositions();
  // The argument is the number of nests, so saved indices 0 to 2 are accepted and 3 is refused.
  const auto loadedEggs = save_.LoadEggs(3);
  // Restored before the checks, because a failing ASSERT returns at once and would leave the comma
  // locale to later tests.
  std::locale::global(previous);

  EXPECT_EQ(store_->GetString("AnimalsPositions"), "1.25_0.5_-3!-0.01666667_0.5_1234568!1E-05_-2.123457_4");
  ASSERT_TRUE(loadedAnimals);
  ASSERT_EQ(loadedAnimals->size(), 3u);
  ASSERT_TRUE(loadedPositions);
  ASSERT_EQ(loadedPositions->size(), 3u);
  for (std::size_t i = 0; i < animals.size(); ++i) {
    ExpectSameRecord(*(*loadedAnimals)[i].Animal, *animals[i]);
    ASSERT_TRUE((*loadedAnimals)[i].Position);
    for (int axis = 0; axis < 3; ++axis) {
      // Equal to seven significant digits.
      EXPECT_EQ(game::FormatFloat((*(*loadedAnimals)[i].Position)[axis]), game::FormatFloat(positions[i][axis]));
      EXPECT_EQ((*loadedPositions)[i][axis], (*(*loadedAnimals)[i].Position)[axis]);
    }
  }
  ASSERT_TRUE(loadedEggs);
  ASSERT_EQ(loadedEggs->size(), 2u);
  const int rarities[] = {1, 2};
  const int nests[] = {2, 0};
  const float timers[] = {42.5f, -0.01666667f};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*loadedEggs)[i].RareType, Rarity(rarities[i]));
    EXPECT_EQ((*loadedEggs)[i].NestIndex, nests[i]);
    EXPECT_EQ((*loadedEggs)[i].Timer, timers[i]);  // no time has passed on the injected clock
  }
  ExpectSameRecord(*(*loadedEggs)[0].Parent1, *animals[0]);
  ExpectSameRecord(*(*loadedEggs)[0].Parent2, *animals[1]);
  ExpectSameRecord(*(*loadedEggs)[1].Parent1, *animals[2]);
}

// Pins the stored text itself, since a round trip would still pass if writer and reader changed
// together and old saves became unreadable. An egg holds two whole animal strings, so each level
// needs its own separator: _ inside an animal or position, # between the parts of an egg, !
// between list entries.
TEST_F(AnimalSaveSystemTest, TheFormatsAsWritten) {
  CompleteTutorial();
  const auto a = Record(3, 0, 7, 7, 1, 0, 2);
  const auto b = Record(0, 0, 0, 0, 0, 0, 0);
  const AnimalSaveSystem::AnimalEntry animals[] = {{a.get(), {1.25f, 0.5f, -3.0f}},
                                                   {b.get(), {-0.75f, 0.5f, 2.125f}}};
  const AnimalSaveSystem::EggEntry eggs[] = {{a.get(), b.get(), 42.5f, 1, 2}};
  save_.SaveFarm(animals, eggs);
  EXPECT_EQ(store_->GetString("Animals"), "3_0_7_7_1_0_2!0_0_0_0_0_0_0");
  EXPECT_EQ(store_->GetString("AnimalsPositions"), "1.25_0.5_-3!-0.75_0.5_2.125");
  EXPECT_EQ(store_->GetString("Eggs"), "3_0_7_7_1_0_2#0_0_0_0_0_0_0#42.5#1#2");
  EXPECT_EQ(store_->GetString("Time"), "-8584870420854775808");

  // The last egg hatched: "" so it is gone from the save too, and an empty farm is "" as well.
  save_.SaveFarm({}, {});
  EXPECT_TRUE(store_->HasKey("Eggs"));
  EXPECT_EQ(store_->GetString("Eggs"), "");
  EXPECT_EQ(store_->GetString("Animals"), "");
  EXPECT_FALSE(save_.LoadEggs(3));
  EXPECT_FALSE(save_.LoadAnimals());
}

TEST_F(AnimalSaveSystemTest, NothingIsWrittenBeforeTheTutorialIsCompleted) {
  const auto a = Record(1, 1, 1, 1, 0, 0, 0);
  const AnimalSaveSystem::AnimalEntry animals[] = {{a.get(), {1.0f, 0.0f, 1.0f}}};
  const AnimalSaveSystem::EggEntry eggs[] = {{a.get(), a.get(), 10.0f, 0, 0}};
  save_.SaveAnimals(animals);
  save_.SaveEggs(eggs);
  save_.SaveFarm(animals, eggs);
  // Empty means that not even the time or a blank list was stored by any of the three calls.
  EXPECT_EQ(store_->DumpJson().size(), 0u);
}

TEST_F(AnimalSaveSystemTest, ListsTooShortToHoldAnEntryReadAsAbsent) {
  // A first piece of at most one character makes the whole list absent, even where a complete
  // animal follows, as in the third value. A broken piece further on is merely skipped.
  for (const char* value : {"", "5", "5!0_0_0_0_0_0_0", "!"}) {
    store_->SetString("Animals", value);
    store_->SetString("AnimalsPositions", value);
    store_->SetString("Eggs", value);
    EXPECT_FALSE(save_.LoadAnimals()) << value;
    EXPECT_FALSE(save_.LoadAnimalsPositions()) << value;
    EXPECT_FALSE(save_.LoadEggs(3)) << value;
  }
  store_->DeleteAll();
  EXPECT_FALSE(save_.LoadAnimals());
  EXPECT_FALSE(save_.LoadEggs(3));
}

TEST_F(AnimalSaveSystemTest, TimeIsATickCountSinceYearOneWithTheUtcMark) {
  // From year one to this noon there are 739006.5 days of 864000000000 ticks, or
  // 638501616000000000. Setting bit 63 as the UTC mark makes the signed value 638501616000000000 -
  // 2^63 = -8584870420854775808.
  EXPECT_EQ(AnimalSaveSystem::EncodeTime(kMay1Noon), -8584870420854775807 - 1);
  const std::string saved = game::FormatInt(AnimalSaveSystem::EncodeTime(kMay1Noon));

  struct Case {
    std::string text;
    WallClockPoint now;
    int offset;
    double elapsed;
  };
  // The last case has no mark, so both sides are local: the text says 12:00:00, while ten seconds
  // past noon UTC with an offset of 7200 is 14:00:10, a difference of 7210 seconds. For marked
  // text the offset plays no part.
  const Case cases[] = {
      {saved, kMay1Noon + milliseconds(600900), 0, 600.9},
      // The local offset changed while the game was closed (a daylight-saving switch): no shift.
      {saved, kMay1Noon + seconds(600), 3600, 600.0},
      {saved, kMay1Noon - seconds(30), 0, -30.0},  // clock set back
      // Bit 63 clear: a local wall-clock tick count, compared with the local clock.
      {"638501616000000000", kMay1Noon + seconds(10), 7200, 7210.0},
  };
  for (const Case& c : cases) {
    const auto elapsed = AnimalSaveSystem::ElapsedSeconds(c.text, c.now, c.offset);
    ASSERT_TRUE(elapsed) << c.text;
    EXPECT_NEAR(*elapsed, c.elapsed, 1e-6) << c.text << " offset " << c.offset;
  }
  for (const char* bad : {"", "12.5", "soon", "99999999999999999999"}) {
    EXPECT_FALSE(AnimalSaveSystem::ElapsedSeconds(bad, kMay1Noon, 0)) << bad;
  }
}

TEST_F(AnimalSaveSystemTest, EggsRipenByTheWholeSecondsTheGameWasClosed) {
  CompleteTutorial();
  const auto a = Record(1, 1, 1, 1, 0, 0, 0);
  const AnimalSaveSystem::EggEntry eggs[] = {{a.get(), a.get(), 700.0f, 0, 0}, {a.get(), a.get(), 5.5f, 1, 1}};
  save_.SaveEggs(eggs);

  engine::WallClock::Advance(600.9);
  engine::WallClock::SetOffset(3600);  // summer time began meanwhile
  auto loaded = save_.LoadEggs(3);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  // The 600.9 seconds are cut to 600 before subtracting: 700 - 600 = 100 and 5.5 - 600 = -594.5.
  // Both are exact in a float, hence the plain equality.
  EXPECT_EQ((*loaded)[0].Timer, 100.0f);
  EXPECT_EQ((*loaded)[1].Timer, -594.5f);  // not clamped

  // Without "Time" nothing has elapsed.
  store_->DeleteKey("Time");
  loaded = save_.LoadEggs(3);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)[0].Timer, 700.0f);
}

TEST_F(AnimalSaveSystemTest, ABadPieceIsSkippedWithOneLogLineAndTheRestLoads) {
  struct Case {
    const char* animals;
    const char* eggs;
  };
  const std::string good = "1_1_1_1_0_0_0";
  const Case cases[] = {
      {"1_1_1_x_0_0_0", "1_1_1_1_0_0_0#1_1_1_1_0_0_0#1,5#0#0"},      // not a number
      {"1_1_1_1_0_0", "1_1_1_1_0_0_0#1_1_1_1_0_0_0#10#3#0"},         // six fields; rarity 3
      {"8_1_1_1_0_0_0", "1_1_1_1_0_0_0#1_1_1_1_0_0_0#10#0#3"},       // entry 8 of 8; nest 3 of 3
      {"1_1_1_1_0_3_0", "1_1_1_1_0_0_0#9_1_1_1_0_0_0#10#0#0"},       // rarity 3; a parent's entry
      {"-1_1_1_1_0_0_0", "1_1_1_1_0_0_0#1_1_1_1_0_0_0#10#0"},        // negative entry; four fields
  };
  for (const Case& c : cases) {
    // The broken piece sits between two good ones, with x positions 1, 2 and 3. Dropping it has to
    // leave 1 and 3, so positions must be matched by place in the saved list, not by the count of
    // animals loaded so far.
    store_->SetString("Animals", good + "!" + c.animals + "!" + good);
    store_->SetString("AnimalsPositions", "1_0_1!2_0_2!3_0_3");
    // The good egg sits in nest 1, so only the bad one can trip over a nest.
    store_->SetString("Eggs", good + "#" + good + "#10#0#1!" + c.eggs);
    log_.Clear();
    const auto animals = save_.LoadAnimals();
    const std::size_t animalLines = log_.Lines().size();
    const auto eggs = save_.LoadEggs(3);
    ASSERT_TRUE(animals) << c.animals;
    ASSERT_EQ(animals->size(), 2u) << c.animals;
    // The animals keep their own positions: the broken one's position goes with it.
    EXPECT_EQ((*animals)[0].Position->x, 1.0f);
    EXPECT_EQ((*animals)[1].Position->x, 3.0f);
    ASSERT_TRUE(eggs) << c.eggs;
    ASSERT_EQ(eggs->size(), 1u) << c.eggs;
    EXPECT_EQ((*eggs)[0].NestIndex, 1);
    EXPECT_EQ(animalLines, 1u) << c.animals;
    EXPECT_EQ(log_.Lines().size(), 2u) << c.eggs;
    for (const std::string& line : log_.Lines()) EXPECT_EQ(line.rfind("save: ", 0), 0u) << line;
  }
}

TEST_F(AnimalSaveSystemTest, AnAnimalWithoutAPositionIsLeftForTheManagerToPlace) {
  const std::string good = "1_1_1_1_0_0_0";
  store_->SetString("Animals", good + "!" + good + "!" + good);
  store_->SetString("AnimalsPositions", "1_0_1!2_0");
  const auto animals = save_.LoadAnimals();
  ASSERT_TRUE(animals);
  ASSERT_EQ(animals->size(), 3u);
  EXPECT_TRUE((*animals)[0].Position);
  EXPECT_FALSE((*animals)[1].Position);  // two coordinates
  EXPECT_FALSE((*animals)[2].Position);  // past the end of the list

  // Given the farm, they land on random points of its rectangle instead.
  engine::Random::Seed(7);
  engine::Scene scene("Farm");
  engine::GameObject* farm = scene.CreateObject("Farm");
  engine::GameObject* first = scene.CreateObject("FirstCorner", &farm->transform());
  engine::GameObject* second = scene.CreateObject("SecondCorner", &farm->transform());
  first->transform().SetPosition({-5.0f, 0.0f, -3.0f});
  second->transform().SetPosition({5.0f, 0.0f, 3.0f});
  auto* restrictions = farm->AddComponent<game::FarmRestrictions>();
  restrictions->SetCorners(&first->transform(), &second->transform());
  // With the farm passed in, only the missing positions are filled: the first animal keeps its
  // saved x of 1, and the other two must fall between the corners, x from -5 to 5 and z from -3 to
  // 3.
  const auto placed = save_.LoadAnimals(restrictions);
  ASSERT_TRUE(placed);
  EXPECT_EQ((*placed)[0].Position->x, 1.0f);
  for (std::size_t i = 1; i < 3; ++i) {
    ASSERT_TRUE((*placed)[i].Position);
    EXPECT_GE((*placed)[i].Position->x, -5.0f);
    EXPECT_LE((*placed)[i].Position->x, 5.0f);
    EXPECT_GE((*placed)[i].Position->z, -3.0f);
    EXPECT_LE((*placed)[i].Position->z, 3.0f);
  }
}

TEST_F(AnimalSaveSystemTest, TwoSavedEggsInOneNestKeepOnlyTheFirst) {
  const std::string good = "1_1_1_1_0_0_0";
  // Both eggs are well formed and name nest 2, so the clash alone drops one. The timers 10 and 20
  // tell which survived.
  store_->SetString("Eggs", good + "#" + good + "#10#0#2!" + good + "#" + good + "#20#1#2");
  const auto eggs = save_.LoadEggs(3);
  ASSERT_TRUE(eggs);
  ASSERT_EQ(eggs->size(), 1u);
  EXPECT_EQ((*eggs)[0].Timer, 10.0f);
}

// A hatch writes its four keys as one step: killed half-way, the store holds the farm from before.
TEST_F(AnimalSaveSystemTest, AKillInsideAFarmSaveLeavesTheEarlierFarm) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "farmsave_kill.db";
  std::filesystem::remove(file);
  {
    auto disk = engine::Store::Open(file);
    disk->SetInt("TutorialCompleted", 1);
    disk->SetString("Animals", "0_0_0_0_0_0_0");
    disk->SetString("Eggs", "0_0_0_0_0_0_0#0_0_0_0_0_0_0#42.5#1#2");
  }
  const auto a = Record(3, 0, 7, 7, 1, 0, 2);
  // Runs in the child process of the death test, so the active prefs it sets are not changed in
  // the parent. The egg without a second parent ends the process with the message matched below,
  // after SaveFarm has begun.
  auto killedHalfWay = [&] {
    auto disk = engine::Store::Open(file);
    engine::SetActivePrefs(disk.get());
    const AnimalSaveSystem::AnimalEntry animals[] = {{a.get(), {1.0f, 0.0f, 1.0f}}, {a.get(), {2.0f, 0.0f, 2.0f}}};
    // The process dies while the eggs are written, after the animals were.
    const AnimalSaveSystem::EggEntry eggs[] = {{a.get(), nullptr, 1.0f, 0, 0}};
    save_.SaveFarm(animals, eggs);
  };
  EXPECT_DEATH(killedHalfWay(), "both parents");
  auto disk = engine::Store::Open(file);
  EXPECT_EQ(disk->GetString("Animals"), "0_0_0_0_0_0_0");
  EXPECT_FALSE(disk->HasKey("AnimalsPositions"));
  EXPECT_FALSE(disk->HasKey("Time"));
}

// ---- the catalogue of these tests ----

void AnimalSaveSystemTest::BuildCatalogue() {
  // The factories return null because these tests compare templates by address and don't spawn
  // them. Each template is held by its own unique_ptr, so the pointer handed out stays valid as
  // the vector grows.
  auto part = [this](std::string name) {
    templates_.push_back(std::make_unique<game::PartTemplate>(
        name, name, [](engine::Scene&, engine::Transform*) -> engine::GameObject* { return nullptr; }));
    return templates_.back().get();
  };
  using Legs = game::LegArray;
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    auto entry = std::make_shared<AnimalData>();
    entry->AnimalName = "species" + n;
    entry->HeadPrefab = part("head" + n);
    entry->BodyPrefab = part("body" + n);
    // Entry 6 borrows from entry 1, which is already in catalogue_ because entries are appended in
    // index order.
    const game::PartTemplate* left = i == 6 ? Entry(1).ForwardLegsPrefabs->at(0) : part("legFL" + n);
    entry->ForwardLegsPrefabs = std::make_shared<const Legs>(Legs{left, part("legFR" + n)});
    entry->BackLegsPrefabs = std::make_shared<const Legs>(i == 5 ? Legs{} : Legs{part("legBL" + n), part("legBR" + n)});
    materials_.push_back(std::make_unique<game::AnimalMaterial>());
    entry->AnimalMaterial = materials_.back().get();
    entry->Rare = game::PartRare(i % 3, (i + 1) % 3, (i + 2) % 3);
    catalogue_.push_back(entry);
  }
  storage_.SetAnimals(catalogue_);
}

// Returns the address of the type held by properties_, the object given to the save system, so the
// rarity of a loaded egg can be compared by pointer.
const game::RareTypeClass* AnimalSaveSystemTest::Rarity(int i) const { return &properties_.GetType(i); }

std::shared_ptr<AnimalData> AnimalSaveSystemTest::Record(int head, int legs, int body, int material,
                                                         int headRare, int legsRare, int bodyRare) const {
  auto record = std::make_shared<AnimalData>();
  record->HeadPrefab = Entry(head).HeadPrefab;
  record->ForwardLegsPrefabs = Entry(legs).ForwardLegsPrefabs;
  record->BackLegsPrefabs = Entry(legs).BackLegsPrefabs;
  // Mirrors what decoding does for entry 5, so a record built here matches its reloaded form.
  if (!record->HasBackLegs()) record->BackLegsPrefabs = record->ForwardLegsPrefabs;
  record->BodyPrefab = Entry(body).BodyPrefab;
  record->AnimalMaterial = Entry(material).AnimalMaterial;
  // The order changes here: body comes before legs, while the parameters and the saved text have
  // legs first. Rarities 1, 0, 2 from the text go in as 1, 2, 0.
  record->Rare = game::PartRare(headRare, bodyRare, legsRare);
  return record;
}

}  // namespace
