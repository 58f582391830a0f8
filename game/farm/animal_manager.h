#pragma once
// The farm's population manager. For now it holds the genetics: breeding a baby record from two
// parents and rolling the rarity of a new egg. The population duties (placing animals and eggs,
// pairing, capacity, saving) join this class later and reuse the same catalogue and rarity table.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/animal_data.h"

namespace game {

class AnimalStorage;
class GameProperties;

class AnimalManager : public engine::Component {
 public:
  static constexpr const char* kFirstMutationKey = "FirstMutation";
  // Below this draw in [0, 100) a part comes from the second parent: 51 chances in 100.
  static constexpr int kSecondParentMaxRoll = 50;

  void SetStorage(AnimalStorage* storage) { _animalStorage = storage; }
  AnimalStorage* Storage() const { return _animalStorage.get(); }
  // The rarity table; without one the registered GameConfig's is used.
  void SetProperties(const GameProperties* properties) { _properties = properties; }

  // A new record inheriting each of body, legs, head and colour from one parent, then mutating
  // 0 to 3 distinct parts (exactly one on the device's very first merge) into parts of rarity
  // `eggRare`. Every part number tried is appended to `mutationInfo` when it is given. Records the
  // first merge under "FirstMutation".
  std::shared_ptr<AnimalData> MergeAnimals(const AnimalData& firstAnimal, const AnimalData& secondAnimal,
                                           int mutationPercent, int eggRare, std::vector<int>* mutationInfo);

  // The rarity of a new egg: weights from the rarity table, rare and legendary raised by the whole
  // part of the RareMultiplier on this object. Bands are inclusive at both ends and the first match
  // wins, so Usual takes one value more than its weight and Legendary one less.
  int GetEggRare() const;

 private:
  const GameProperties* Properties() const;

  engine::Ref<AnimalStorage> _animalStorage;
  const GameProperties* _properties = nullptr;
};

}  // namespace game
