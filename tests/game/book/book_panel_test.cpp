/*
 * Checks the book's panel on a real HUD: how cards fall into rows, how closed and discovered
 * entries look, and how exclamation marks, counters and tabs respond. A test calls Build first,
 * which fills a storage with a list of species and then builds the HUD and the book on top of it.
 * Discoveries are reported through the book's manager, and their effect is read back from the
 * panel's cards, tabs and headers. A test that needs earlier progress has to write it to the store
 * before Build.
 */
#include "game/book/book_panel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/book/book_builder.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/ui/global_ui.h"
#include "game/ui/hud_builder.h"
#include "game/ui/rarity_mark.h"
#include "tests/game/book/book_fixture.h"

namespace {

using game::BookPanel;
using testing_support::SpeciesSpec;
using Marks = std::vector<bool>;

// Uses one name for all four strings and one rarity for all three parts, so two species made from
// different names have no part in common. Pure("cow") gives {"cow", "cow", "cow", "cow", 0, 0, 0}.
SpeciesSpec Pure(const std::string& name, int rare = 0) { return {name, name, name, name, rare, rare, rare}; }

// The real book on the real HUD, over the fixture's catalogue.
class BookScreensTest : public testing_support::BookTest {
 protected:
  void Build(const std::vector<SpeciesSpec>& specs) {
    {
      // The inner block ends the batch before the HUD and the book are built; by then the config
      // has its properties and the storage its animals.
      engine::Scene::Batch batch(scene());
      scene().CreateObject("GameConfig")->AddComponent<game::GameConfig>()->SetProperties(&properties_);
      storage_ = scene().CreateObject("AnimalStorage")->AddComponent<game::AnimalStorage>();
      storage_->SetAnimals(Catalogue(specs));
    }
    hud_ = game::BuildHud(scene(), {storage_});
    // The book takes the HUD as an argument, so the HUD has to be built first.
    book_ = game::BuildBook(scene(), {storage_, nullptr, hud_});
    Frames(1);
  }
  BookPanel* panel() const { return book_.panel; }
  bool Shown(const engine::Ref<engine::GameObject>& object) const { return object->activeSelf(); }
  Marks MainMarks() const { return {Shown(panel()->_mainPanelExclams[0]), Shown(panel()->_mainPanelExclams[1])}; }
  Marks PartMarks() const {
    return {Shown(panel()->_partPanelExclams[0]), Shown(panel()->_partPanelExclams[1]),
            Shown(panel()->_partPanelExclams[2])};
  }

  game::GameProperties properties_;
  game::AnimalStorage* storage_ = nullptr;
  game::GlobalUI* hud_ = nullptr;
  game::Book book_;
};

TEST_F(BookScreensTest, APartPageHasAHeaderPerRarityAndRowsOfFourCards) {
  Build({Pure("cow")});
  const auto cow = Catalogue({Pure("cow")}).front();
  const int sizes[] = {0, 1, 4, 5, 8, 9};
  const int rows[] = {0, 1, 1, 2, 2, 3};
  game::KitGroups groups;
  for (int n : sizes) groups.push_back(std::vector<game::Kit>(static_cast<std::size_t>(n), game::Kit{cow, false}));
  // The page is created next to the real heads page, so the cards generated here do not mix with
  // those Build has already made.
  engine::Transform* page = &scene().CreateObject("Page", panel()->_headsContent->parent())->transform();
  const auto cards = panel()->GeneratePartsPanels(groups, page, BookPanel::kHeadType);

  // Header, its rows, the next header...: siblings in creation order.
  ASSERT_EQ(cards.size(), groups.size());
  int child = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE(sizes[g]);
    ASSERT_LT(child, page->childCount());
    engine::GameObject* header = page->GetChild(child++)->gameObject();
    // Groups 3 to 5 exist only to try more row lengths; a type name and a rarity mark are compared
    // for rarities 0 to 2 alone.
    if (g < 3) {
      EXPECT_EQ(header->GetComponentInChildren<engine::Text>(true)->text, properties_.GetType(static_cast<int>(g)).TypeName);
      EXPECT_EQ(header->GetComponentInChildren<game::RarityMark>(true)->Shown(), static_cast<int>(g));
    }
    EXPECT_EQ(static_cast<int>(cards[g].size()), sizes[g]);
    for (int r = 0; r < rows[g]; ++r) {
      engine::Transform* row = page->GetChild(child++);
      // The last row holds what is left over: with 9 cards, row 2 expects min(4, 9 - 8) = 1.
      const int expected = std::min(BookPanel::kCardsPerRow, sizes[g] - r * BookPanel::kCardsPerRow);
      EXPECT_EQ(row->childCount(), expected);
    }
  }
  // Nothing may follow the last row: 6 headers and 0 + 1 + 1 + 2 + 2 + 3 = 9 rows make 15
  // children.
  EXPECT_EQ(child, page->childCount());
}

TEST_F(BookScreensTest, CardsShowClosedEntriesTintedAndDiscoveriesMarkedUpToTheBookButton) {
  const SpeciesSpec cow = Pure("cow"), pig = Pure("pig");
  Build({cow, pig});
  const auto& animals = panel()->AnimalsPanels();
  ASSERT_EQ(animals.size(), 2u);
  EXPECT_EQ(animals[1]->NameText()->text, "pig");
  EXPECT_EQ(animals[1]->Picture()->color, animals[1]->UnOpenedColor());
  game::BookPartPanel* cowHead = panel()->PartPanels(0)[0][0].get();
  EXPECT_EQ(cowHead->NameText()->text, "cow");
  // A closed part is drawn as an opaque black silhouette, while a closed species above takes its
  // card's own tint.
  EXPECT_EQ(cowHead->Picture()->color, engine::Color(0, 0, 0, 1));
  EXPECT_FALSE(panel()->CallsAttention());

  // A new head: its card and main tab 0, no part tab.
  book_.manager->AnimalCreated(Mix(cow, pig, pig), {});
  EXPECT_EQ(cowHead->Picture()->color, engine::Color::White());
  EXPECT_TRUE(cowHead->Exclam()->activeSelf());
  EXPECT_EQ(MainMarks(), (Marks{true, false}));
  EXPECT_EQ(PartMarks(), (Marks{false, true, true}));  // the pig's legs and body came too
  EXPECT_TRUE(panel()->CallsAttention());
  // The mix has a cow's head on a pig's body, so it completes neither species and no animal card
  // is marked.
  EXPECT_FALSE(animals[0]->Exclam()->activeSelf());

  // The book closes with every mark cleared; a new species marks its card only.
  game::OpenBook(book_);
  EXPECT_FALSE(panel()->CallsAttention());
  game::CloseBook(book_);
  EXPECT_EQ(MainMarks(), (Marks{false, false}));
  EXPECT_EQ(PartMarks(), (Marks{false, false, false}));
  EXPECT_FALSE(cowHead->Exclam()->activeSelf());
  book_.manager->AnimalCreated(Mix(pig, pig, pig), {});
  EXPECT_TRUE(animals[1]->Exclam()->activeSelf());
  EXPECT_EQ(animals[1]->Picture()->color, engine::Color::White());
  EXPECT_EQ(MainMarks(), (Marks{true, false}));  // the pig's head is new as well
  // The pig's legs and body were already found through the first mix, so their tabs stay clear
  // this time.
  EXPECT_EQ(PartMarks(), (Marks{false, false, false}));
  EXPECT_TRUE(panel()->CallsAttention());
}

TEST_F(BookScreensTest, ARestartOpensTheStoredCardsWithoutMarksAndTabsSelectOnePage) {
  const SpeciesSpec cow = Pure("cow"), pig = Pure("pig");
  // The stored text has one flag per entry in catalogue order: "0_1" leaves the cow closed and the
  // pig open, and "1_0" below opens the cow's legs only.
  store().SetString(game::BookManager::kOpenedAnimalsKey, "0_1");
  store().SetString(game::BookManager::kLegsKitKey, "1_0");
  Build({cow, pig});
  const auto& animals = panel()->AnimalsPanels();
  EXPECT_EQ(animals[0]->Picture()->color, animals[0]->UnOpenedColor());
  EXPECT_EQ(animals[1]->Picture()->color, engine::Color::White());
  EXPECT_EQ(panel()->PartPanels(1)[0][0]->Picture()->color, engine::Color::White());
  EXPECT_FALSE(animals[1]->Exclam()->activeSelf());
  EXPECT_FALSE(panel()->CallsAttention());

  // Each rarity header counts its parts found over its total; redrawing an open card counts once.
  auto count = [&](int page) {
    const auto& header = panel()->_legsContent;
    engine::Transform* content = page == 1 ? header.get() : panel()->_headsContent.get();
    // A page starts with the header of rarity 0, and both species are of that rarity, hence the
    // totals of 2.
    return content->GetChild(0)->Find("CountText")->gameObject()->GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(count(1), "1/2");
  EXPECT_EQ(count(0), "0/2");
  book_.manager->AnimalCreated(Mix(pig, pig, cow), {});
  book_.manager->AnimalCreated(Mix(pig, pig, cow), {});
  // The cow's legs were open from the store, so finding them again adds nothing; the pig's head is
  // new the first time and raises heads from 0 to 1.
  EXPECT_EQ(count(1), "1/2");
  EXPECT_EQ(count(0), "1/2");

  game::OpenBook(book_);
  Frames(1);
  panel()->SelectPartPanel(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panel()->_partPanels[static_cast<std::size_t>(i)]->activeSelf(), i == 2);
    EXPECT_EQ(panel()->_partButtons[static_cast<std::size_t>(i)]->color,
              i == 2 ? panel()->_selectedColor : panel()->_unselectedColor);
  }
  panel()->SelectMainPanel(1);
  EXPECT_FALSE(panel()->_mainPanels[0]->activeSelf());
  EXPECT_TRUE(panel()->_mainPanels[1]->activeSelf());
}

}  // namespace
