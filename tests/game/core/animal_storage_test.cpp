/*
 * Checks the storage's queries over a six-entry catalogue built in code: filtering by rarity,
 * finding an entry's index from a template or material, and matching a bred animal to a species.
 * The entries deliberately share parts, so each query has to choose between several candidates.
 * Results are mostly compared as catalogue positions, so the order of the fixture's entries
 * matters to the expected numbers.
 */
#include "game/core/animal_storage.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "tests/game/core/catalogue_fixture.h"
#include "tests/support/scene_fixture.h"

namespace game {
namespace {

using fixtures::EntrySpec;

class AnimalStorageTest : public testing_support::SceneTest {
 protected:
  // Entry 2 uses entry 1's right leg as its left one; entries 3 and 5 share every template but not
  // the leg arrays; entry 4 has a Usual head on a Rare body.
  fixtures::FixtureCatalogue fixture{{
      {"cow", "cowBody", "hoof", true, PartRare(0, 0, 0)},
      {"pig", "pigBody", "trotter", true, PartRare(0, 0, 0)},
      {"hen", "henBody", "trotterR", false, PartRare(1, 1, 1)},
      {"yak", "yakBody", "paw", true, PartRare(1, 1, 2)},
      {"duck", "dragonBody", "claw", true, PartRare(0, 1, 2)},
      {"yak", "yakBody", "paw", true, PartRare(2, 2, 2)},
  }};
  AnimalStorage* storage = nullptr;

  void SetUp() override {
    storage = scene().CreateObject("Catalogue")->AddComponent<AnimalStorage>();
    fixture.Fill(*storage);
  }
  // Compares the shared pointers, so it finds the very entry and not one with equal contents; -1
  // means the entry is not in the storage.
  int IndexOf(const AnimalStorage::Entry& e) {
    for (int i = 0; i < storage->Count(); ++i)
      if (storage->GetData(i) == e) return i;
    return -1;
  }
  std::vector<int> Indices(const std::vector<AnimalStorage::Entry>& list) {
    std::vector<int> out;
    for (const auto& e : list) out.push_back(IndexOf(e));
    return out;
  }
};

TEST_F(AnimalStorageTest, RarityFiltersKeepCatalogueOrder) {
  // An animal's rarity here is that of its head.
  EXPECT_EQ(Indices(storage->GetAnimalsByRare(0)), (std::vector<int>{0, 1, 4}));  // the Rare body of 4 does not matter
  EXPECT_EQ(Indices(storage->GetHeadsByRare(1)), (std::vector<int>{2, 3}));
  EXPECT_EQ(Indices(storage->GetBodiesByRare(1)), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Indices(storage->GetLegsByRare(2)), (std::vector<int>{3, 4, 5}));
  EXPECT_TRUE(storage->GetLegsByRare(7).empty());
}

// Zero means both "first entry" and "not found", so the lookups that should succeed use parts of
// later entries.
TEST_F(AnimalStorageTest, TemplateLookupsAnswerTheFirstEntryOrZero) {
  auto& f = fixture;
  // Entries 3 and 5 both have the yak head; the lower index wins.
  EXPECT_EQ(storage->GetHeadIndexByPrefab(f.Template("yak")), 3);
  EXPECT_EQ(storage->GetBodyIndexByPrefab(f.Template("dragonBody")), 4);
  EXPECT_EQ(storage->GetLegsIndexByPrefab(f.Template("paw")), 3);
  // This template is entry 1's right leg and entry 2's left one. Only element 0 is compared, so
  // the answer is 2.
  EXPECT_EQ(storage->GetLegsIndexByPrefab(f.Template("trotterR")), 2);
  // Element 1 of some entry's forward legs but element 0 of none: no match.
  EXPECT_EQ(storage->GetLegsIndexByPrefab(f.Template("pawR")), 0);
  EXPECT_EQ(storage->GetHeadIndexByPrefab(f.Template("nobody")), 0);
  EXPECT_EQ(storage->GetMaterialIndex(f.Material("dragonBody")), 4);
  EXPECT_EQ(storage->GetMaterialIndex(nullptr), 0);
}

TEST_F(AnimalStorageTest, SpeciesMatchByTemplatesAndTheVeryLegArray) {
  const auto entry3 = fixture.entries[3];
  AnimalData bred;
  bred.HeadPrefab = entry3->HeadPrefab;
  bred.BodyPrefab = entry3->BodyPrefab;
  bred.ForwardLegsPrefabs = entry3->ForwardLegsPrefabs;
  // Material and rarity differ from entry 3 on purpose: neither takes part in the match.
  bred.AnimalMaterial = fixture.Material("other");
  bred.Rare = PartRare(2, 0, 1);
  EXPECT_TRUE(bred.CompareTo(*entry3));
  EXPECT_EQ(storage->GetData(bred), entry3);

  // Entry 5's arrays hold the same templates, yet they are another species' legs.
  bred.ForwardLegsPrefabs = fixture.entries[5]->ForwardLegsPrefabs;
  EXPECT_FALSE(bred.CompareTo(*entry3));
  EXPECT_EQ(storage->GetData(bred), fixture.entries[5]);

  // A cow's head on a yak's body belongs to no entry, so the result is null.
  bred.HeadPrefab = fixture.Template("cow");
  EXPECT_EQ(storage->GetData(bred), nullptr);
}

TEST_F(AnimalStorageTest, DataIsACopyAndIndexOutsideIsLogged) {
  auto data = storage->Data();
  data.clear();
  EXPECT_EQ(storage->Count(), 6);
  engine::LogCapture log;
  // With six entries the valid indices are 0 to 5; 6 is the first one past the end.
  EXPECT_EQ(storage->GetData(6), nullptr);
  EXPECT_EQ(storage->GetData(-1), nullptr);
  EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
}  // namespace game
