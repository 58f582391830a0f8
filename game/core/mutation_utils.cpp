/*
 * Rolls how many parts of a baby mutate and swaps single parts for ones drawn from the catalogue.
 * The three Mutate methods share one path: fetch the entries of the wanted rarity, let Pick filter
 * them and draw one, then copy that entry's part into the baby and return its rarity. When Pick
 * comes back empty, the baby is left untouched.
 */
#include "game/core/mutation_utils.h"

#include <algorithm>
#include <vector>

#include "engine/random/random.h"
#include "game/core/animal_storage.h"
#include "game/core/breeding_odds.h"

namespace game {

namespace {

// Drops the candidates carrying either parent's part, then draws one of the rest uniformly.
template <class PartOf>
AnimalStorage::Entry Pick(std::vector<AnimalStorage::Entry> candidates, const PartTemplate* parent1,
                          const PartTemplate* parent2, PartOf partOf) {
  // Parts are compared by template address, so every entry sharing a parent's template goes: of
  // five entries, one with parent1's part and two with parent2's, two remain. The vector is a
  // by-value parameter, so erasing here does not touch the caller's list.
  std::erase_if(candidates, [&](const AnimalStorage::Entry& e) { return partOf(*e) == parent1; });
  std::erase_if(candidates, [&](const AnimalStorage::Entry& e) { return partOf(*e) == parent2; });
  // Must come before the draw, since an empty vector has no valid index.
  if (candidates.empty()) return nullptr;
  return candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace

int MutationUtils::GetMutationCount(int startMutation) {
  return BreedingOdds::MutationCountForRoll(startMutation, engine::Random::Range(0, BreedingOdds::kRollRange));
}

int MutationUtils::MutateHeadPart(const AnimalStorage& animalStorage, AnimalData& animalData,
                                  const PartTemplate* headParent1, const PartTemplate* headParent2, int headRare,
                                  int rare) {
  auto e = Pick(animalStorage.GetHeadsByRare(rare), headParent1, headParent2,
                [](const AnimalData& d) { return d.HeadPrefab; });
  if (!e) return headRare;
  animalData.HeadPrefab = e->HeadPrefab;
  return e->Rare.HeadRare();
}

int MutationUtils::MutateLegsPart(const AnimalStorage& animalStorage, AnimalData& animalData,
                                  const PartTemplate* legsParent1, const PartTemplate* legsParent2, int legsRare,
                                  int rare) {
  auto e = Pick(animalStorage.GetLegsByRare(rare), legsParent1, legsParent2,
                [](const AnimalData& d) { return d.LeftForwardLeg(); });
  if (!e) return legsRare;
  // Both arrays come from the same entry, so front and back legs stay a set although only the left
  // forward leg was compared.
  animalData.ForwardLegsPrefabs = e->ForwardLegsPrefabs;
  animalData.BackLegsPrefabs = e->BackLegsPrefabs;
  return e->Rare.LegsRare();
}

int MutationUtils::MutateBodyPart(const AnimalStorage& animalStorage, AnimalData& animalData,
                                  const PartTemplate* bodyParent1, const PartTemplate* bodyParent2, int bodyRare,
                                  int rare) {
  auto e = Pick(animalStorage.GetBodiesByRare(rare), bodyParent1, bodyParent2,
                [](const AnimalData& d) { return d.BodyPrefab; });
  if (!e) return bodyRare;
  animalData.AnimalMaterial = e->AnimalMaterial;
  animalData.BodyPrefab = e->BodyPrefab;
  return e->Rare.BodyRare();
}

}  // namespace game
