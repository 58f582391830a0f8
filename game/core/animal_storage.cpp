/*
 * Answers lookups over the species list by position, by species, by rarity and by part. The list
 * lookups go through Filter and the index lookups through IndexOf, each given a small test on one
 * record; both helpers skip null entries, so the tests can dereference freely. Results share the
 * stored records rather than copying them.
 */
#include "game/core/animal_storage.h"

#include <string>

#include "engine/log/log.h"

namespace game {

namespace {

template <class Pred>
std::vector<AnimalStorage::Entry> Filter(const std::vector<AnimalStorage::Entry>& all, Pred pred) {
  // Matches keep catalogue order, and the result is empty when nothing matches.
  std::vector<AnimalStorage::Entry> out;
  for (const auto& e : all)
    if (e && pred(*e)) out.push_back(e);
  return out;
}

template <class Pred>
int IndexOf(const std::vector<AnimalStorage::Entry>& all, Pred pred) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] && pred(*all[i])) return static_cast<int>(i);
  // A match at the first entry gives 0 as well, so the result alone does not tell a caller whether
  // the part was found.
  return 0;
}

}  // namespace

AnimalStorage::Entry AnimalStorage::GetData(int index) const {
  // The sign is tested before the cast to an unsigned index below. With 12 entries, 11 is the last
  // index accepted, and -1 and 12 both give null.
  if (index < 0 || index >= Count()) {
    engine::LogWarning("catalogue", "no entry " + std::to_string(index) + " in a catalogue of " +
                                        std::to_string(Count()));
    return nullptr;
  }
  return _animals[static_cast<std::size_t>(index)];
}

AnimalStorage::Entry AnimalStorage::GetData(const AnimalData& animal) const {
  for (const auto& e : _animals)
    if (e && e->CompareTo(animal)) return e;
  return nullptr;
}

std::vector<AnimalStorage::Entry> AnimalStorage::GetAnimalsByRare(int rare) const {
  return GetHeadsByRare(rare);
}

std::vector<AnimalStorage::Entry> AnimalStorage::GetHeadsByRare(int rare) const {
  return Filter(_animals, [rare](const AnimalData& e) { return e.Rare.HeadRare() == rare; });
}

std::vector<AnimalStorage::Entry> AnimalStorage::GetLegsByRare(int rare) const {
  return Filter(_animals, [rare](const AnimalData& e) { return e.Rare.LegsRare() == rare; });
}

std::vector<AnimalStorage::Entry> AnimalStorage::GetBodiesByRare(int rare) const {
  return Filter(_animals, [rare](const AnimalData& e) { return e.Rare.BodyRare() == rare; });
}

int AnimalStorage::GetHeadIndexByPrefab(const PartTemplate* head) const {
  return IndexOf(_animals, [head](const AnimalData& e) { return e.HeadPrefab == head; });
}

int AnimalStorage::GetLegsIndexByPrefab(const PartTemplate* leg) const {
  // Only the left forward template is compared, so a species' back legs play no part in the match.
  return IndexOf(_animals, [leg](const AnimalData& e) { return e.LeftForwardLeg() == leg; });
}

int AnimalStorage::GetBodyIndexByPrefab(const PartTemplate* body) const {
  return IndexOf(_animals, [body](const AnimalData& e) { return e.BodyPrefab == body; });
}

int AnimalStorage::GetMaterialIndex(const AnimalMaterial* material) const {
  return IndexOf(_animals, [material](const AnimalData& e) { return e.AnimalMaterial == material; });
}

}  // namespace game
