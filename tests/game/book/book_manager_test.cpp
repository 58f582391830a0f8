#include "game/book/book_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/game_config.h"
#include "game/ui/global_ui.h"
#include "game/ui/hud_builder.h"
#include "tests/game/book/book_fixture.h"

namespace {

using game::BookManager;
using testing_support::SpeciesSpec;
using Marks = std::vector<bool>;
using GroupMarks = std::vector<std::vector<bool>>;

class BookManagerTest : public testing_support::BookTest {};

// Species whose every part is their own, at one rarity for all three parts.
SpeciesSpec Pure(const std::string& name, int rare = 0) { return {name, name, name, name, rare, rare, rare}; }
// A species with its own parts and a head of `headRare`, the rest Usual.
SpeciesSpec Headed(const std::string& name, int headRare) { return {name, name, name, name, headRare, 0, 0}; }

TEST_F(BookManagerTest, PartKitsRoundTripThroughTheirTextWithEmptyGroupsAsEmptyFields) {
  struct Case {
    const char* what;
    std::vector<SpeciesSpec> catalogue;
    const char* heads;  // written with the first head of every group open
    GroupMarks expected;
  };
  const Case cases[] = {
      {"groups of 3, 2 and 1",
       {Headed("a", 0), Headed("b", 0), Headed("c", 0), Headed("d", 1), Headed("e", 1), Headed("f", 2)},
       "1_0_0!1_0!1",
       {{true, false, false}, {true, false}, {true}}},
      {"an empty first group", {Headed("a", 1), Headed("b", 2)}, "!1!1", {{}, {true}, {true}}},
      {"an empty middle group", {Headed("a", 0), Headed("b", 2)}, "1!!1", {{true}, {}, {true}}},
      // A body of the highest rarity makes a heads group that has no head.
      {"an empty last group", {Headed("a", 0), Headed("b", 1), {"c", "c", "c", "c", 0, 2, 0}},
       "1_0!1!", {{true, false}, {true}, {}}},
      {"an empty catalogue", {}, "", {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store().SetString(BookManager::kHeadsKitKey, c.heads);
    BookManager* book = StartBook(c.catalogue);
    EXPECT_EQ(Opened(book->HeadsKits()), c.expected);
    EXPECT_EQ(BookManager::GetPartsInString(book->HeadsKits()), c.heads);
    book->Save();
    EXPECT_EQ(store().GetString(BookManager::kHeadsKitKey), c.heads);
  }
}

TEST_F(BookManagerTest, ARestartWithTheSameCatalogueRestoresEveryOpenEntry) {
  const std::vector<SpeciesSpec> catalogue = {Pure("cow"), Pure("pig"), Pure("dragon", 1), Pure("unicorn", 2)};
  BookManager* first = StartBook(catalogue);
  first->AnimalCreated(Mix(catalogue[0], catalogue[0], catalogue[0]), {});
  first->AnimalCreated(Mix(catalogue[2], catalogue[3], catalogue[1]), {});
  EXPECT_EQ(store().GetString(BookManager::kOpenedAnimalsKey), "1_0_0_0");
  EXPECT_EQ(store().GetString(BookManager::kHeadsKitKey), "1_0!1!0");
  EXPECT_EQ(store().GetString(BookManager::kBodiesKitKey), "1_0!0!1");
  EXPECT_EQ(store().GetString(BookManager::kLegsKitKey), "1_1!0!0");

  BookManager* second = StartBook(catalogue);
  EXPECT_EQ(Opened(second->AnimalsKits()), Opened(first->AnimalsKits()));
  EXPECT_EQ(Opened(second->HeadsKits()), Opened(first->HeadsKits()));
  EXPECT_EQ(Opened(second->BodiesKits()), Opened(first->BodiesKits()));
  EXPECT_EQ(Opened(second->LegsKits()), Opened(first->LegsKits()));
}

TEST_F(BookManagerTest, StoredKitsSurviveACatalogueThatChanged) {
  const SpeciesSpec cow = Pure("cow"), pig = Pure("pig"), goat = Pure("goat"), dragon = Pure("dragon", 1);

  // A species appended: the old finds stay, the newcomer starts closed, and the next hatch writes
  // the old finds back rather than a fresh book.
  StartBook({cow, pig})->AnimalCreated(Mix(pig, pig, pig), {});
  BookManager* grown = StartBook({cow, pig, goat});
  EXPECT_EQ(Opened(grown->AnimalsKits()), (Marks{false, true, false}));
  EXPECT_EQ(Opened(grown->HeadsKits()), (GroupMarks{{false, true, false}}));
  grown->AnimalCreated(Mix(goat, goat, goat), {});
  EXPECT_EQ(store().GetString(BookManager::kOpenedAnimalsKey), "0_1_1");
  EXPECT_EQ(store().GetString(BookManager::kHeadsKitKey), "0_1_1");

  // A species removed: the marks past the end are ignored.
  BookManager* shrunk = StartBook({cow, pig});
  EXPECT_EQ(Opened(shrunk->AnimalsKits()), (Marks{false, true}));
  EXPECT_EQ(Opened(shrunk->LegsKits()), (GroupMarks{{false, true}}));

  // A new rarity: the stored Usual group is read, the new group starts closed.
  for (const char* key : {BookManager::kOpenedAnimalsKey, BookManager::kHeadsKitKey, BookManager::kBodiesKitKey,
                          BookManager::kLegsKitKey})
    store().SetString(key, "0_1");
  BookManager* rarer = StartBook({cow, pig, dragon});
  EXPECT_EQ(Opened(rarer->AnimalsKits()), (Marks{false, true, false}));
  EXPECT_EQ(Opened(rarer->BodiesKits()), (GroupMarks{{false, true}, {false}}));
  rarer->AnimalCreated(Mix(dragon, cow, cow), {});
  EXPECT_EQ(store().GetString(BookManager::kHeadsKitKey), "0_1!1");
  EXPECT_EQ(store().GetString(BookManager::kBodiesKitKey), "1_1!0");
}

TEST_F(BookManagerTest, MalformedStoredTextNeverCrashesAndOnlyAnExactOneOpens) {
  struct Case {
    const char* text;
    Marks animals;
    Marks parts;  // the one group of each part kit
  };
  const Case cases[] = {
      {"", {false, false, false}, {false, false, false}},
      {"x_1", {false, true, false}, {false, true, false}},
      {"1__1", {true, false, true}, {true, false, true}},
      {"1!1!1!1!1", {false, false, false}, {true, false, false}},
      {"1 ", {false, false, false}, {false, false, false}},
      {"!!", {false, false, false}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const char* key : {BookManager::kOpenedAnimalsKey, BookManager::kHeadsKitKey, BookManager::kBodiesKitKey,
                            BookManager::kLegsKitKey})
      store().SetString(key, c.text);
    BookManager* book = StartBook({Pure("cow"), Pure("pig"), Pure("goat")});
    EXPECT_EQ(Opened(book->AnimalsKits()), c.animals);
    for (const game::KitGroups* kit : {&book->HeadsKits(), &book->BodiesKits(), &book->LegsKits()})
      EXPECT_EQ(Opened(*kit), GroupMarks{c.parts});
  }
}

TEST_F(BookManagerTest, AHatchOpensExactlyTheEntriesThatMatchTheBaby) {
  const SpeciesSpec cow = Pure("cow"), pig = Pure("pig"), dragon = Pure("dragon", 1);
  // Shares the cow's head template, nothing else.
  const SpeciesSpec calf = {"calf", "cow", "calf", "calf", 0, 0, 0};
  BookManager* book = StartBook({cow, pig, calf, dragon});

  // Three parts of three species: no species, but a part of each; the shared head opens twice.
  book->AnimalCreated(Mix(cow, pig, dragon), {});
  EXPECT_EQ(Opened(book->AnimalsKits()), (Marks{false, false, false, false}));
  EXPECT_EQ(Opened(book->HeadsKits()), (GroupMarks{{true, false, true}, {false}}));
  EXPECT_EQ(Opened(book->BodiesKits()), (GroupMarks{{false, true, false}, {false}}));
  EXPECT_EQ(Opened(book->LegsKits()), (GroupMarks{{false, false, false}, {true}}));

  // A pure species twice: reported once; the Usual legs stay closed, so no legs row.
  book->AnimalCreated(Mix(pig, pig, pig), {});
  book->AnimalCreated(Mix(pig, pig, pig), {});
  EXPECT_EQ(Opened(book->AnimalsKits()), (Marks{false, true, false, false}));
  EXPECT_EQ(Opened(book->LegsKits()), (GroupMarks{{false, true, false}, {true}}));

  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        R"(row_opened {"name":"legs_Rare"})",
                        R"(animal_opened {"animal_name":"pig"})",
                        R"(row_opened {"name":"heads_Usual"})",
                    }));
}

TEST_F(BookManagerTest, EveryCompleteRowIsReportedOnceAndAnEmptyRowNever) {
  // Heads have no Rare part: that group is empty and must not read as complete.
  const SpeciesSpec cow = Pure("cow"), drake = {"drake", "drake", "drake", "drake", 0, 1, 1};
  BookManager* book = StartBook({cow, drake});
  book->AnimalCreated(Mix(cow, cow, cow), {});
  book->AnimalCreated(Mix(drake, drake, drake), {});
  book->AnimalCreated(Mix(drake, drake, drake), {});
  std::vector<std::string> rows;
  for (const std::string& row : Sent())
    if (row.rfind("row_opened", 0) == 0) rows.push_back(row);
  EXPECT_EQ(rows, (std::vector<std::string>{
                      R"(row_opened {"name":"legs_Usual"})", R"(row_opened {"name":"bodies_Usual"})",
                      R"(row_opened {"name":"heads_Usual"})", R"(row_opened {"name":"legs_Rare"})",
                      R"(row_opened {"name":"bodies_Rare"})",
                  }));
}

TEST_F(BookManagerTest, TheBabyPanelMarksNewPartsAndTheNewAnimalPanelNamesAKnownSpecies) {
  const SpeciesSpec cow = Pure("cow"), pig = Pure("pig");
  BookManager* book = StartBook({cow, pig});
  game::AnimalStorage* storage = book->gameObject()->GetComponent<game::AnimalStorage>();
  scene().CreateObject("GameConfig")->AddComponent<game::GameConfig>();
  game::GlobalUI* hud = game::BuildHud(scene(), {storage});
  Frames(1);
  auto marks = [&] {
    Marks on;
    for (const auto& line : hud->widgets()._partPanels) on.push_back(line->NewPartPanel->activeSelf());
    return on;
  };
  game::NewAnimalPanel* announce = hud->NewAnimalPanel();

  // Head and body new, legs new: all three lines marked; no species, so no announcement.
  book->AnimalCreated(Mix(cow, pig, cow), std::vector<int>{2});
  EXPECT_EQ(marks(), (Marks{true, true, true}));
  EXPECT_TRUE(hud->widgets()._partPanels[2]->MutationPanel->activeSelf());
  EXPECT_FALSE(announce->gameObject()->activeSelf());

  // The pure cow brings only the cow body: one mark, and the announcement of the species.
  book->AnimalCreated(Mix(cow, cow, cow), {});
  EXPECT_EQ(marks(), (Marks{false, false, true}));
  EXPECT_TRUE(announce->gameObject()->activeSelf());
  EXPECT_EQ(announce->AnimalNameText()->text, "cow");

  // Known parts and a known species: no marks, the announcement again.
  announce->gameObject()->SetActive(false);
  book->AnimalCreated(Mix(cow, cow, cow), {});
  EXPECT_EQ(marks(), (Marks{false, false, false}));
  EXPECT_TRUE(announce->gameObject()->activeSelf());
}

}  // namespace
