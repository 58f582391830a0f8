#pragma once
// The catalogue of designed species, in a fixed order. An entry's position is its catalogue index,
// which the farm save stores and the book follows. Every lookup scans from index 0 and builds a new
// list; none of them runs every frame.
//
// Entries are shared records: treat them as read-only. Bred records point into them.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "game/core/animal_data.h"

namespace game {

class AnimalMating;

class AnimalStorage : public engine::Component {
 public:
  using Entry = std::shared_ptr<AnimalData>;

  void SetAnimals(std::vector<Entry> animals) { _animals = std::move(animals); }

  // A new array of the entries in order.
  std::vector<Entry> Data() const { return _animals; }
  int Count() const { return static_cast<int>(_animals.size()); }
  // The entry at `index`; null (with a log line) outside the catalogue.
  Entry GetData(int index) const;
  // The first entry that is exactly this animal's species, or null. Defined beside AnimalMating
  // (game/farm/animal_mating.cpp), so the catalogue needs nothing from the farm.
  Entry GetData(const AnimalMating* animal) const;
  // The first entry that is exactly `animal`'s species, or null.
  Entry GetData(const AnimalData& animal) const;

  // The head's rarity stands for the species' rarity here.
  std::vector<Entry> GetAnimalsByRare(int rare) const;
  std::vector<Entry> GetHeadsByRare(int rare) const;
  std::vector<Entry> GetLegsByRare(int rare) const;
  std::vector<Entry> GetBodiesByRare(int rare) const;

  // Index of the first entry with this part (the legs by their left forward template); 0 when no
  // entry has it, which the save then stores as entry 0.
  int GetHeadIndexByPrefab(const PartTemplate* head) const;
  int GetLegsIndexByPrefab(const PartTemplate* leg) const;
  int GetBodyIndexByPrefab(const PartTemplate* body) const;
  int GetMaterialIndex(const AnimalMaterial* material) const;

 private:
  std::vector<Entry> _animals;
};

}  // namespace game
