#pragma once
// The farm's population: the animals walking on it, the eggs lying in its nests, the nests and the
// farm's capacity. It places every animal (restored at start, hatched, or from a tutorial egg) and
// every egg (laid by a pair or restored), pairs animals that are ready within the capacity, runs the
// two-egg tutorial and keeps the save up to date whenever the population changes or the window
// gains or loses focus. It also breeds: merging two parents into a baby record and rolling the
// rarity of a new egg.
//
// The same object carries the farm save (AnimalSaveSystem) and the rarity upgrade multiplier
// (RareMultiplier); without a save component the farm runs but nothing persists.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "game/core/animal_data.h"

namespace engine {
class Prefab;
}

namespace game {

class AnimalMating;
class AnimalSaveSystem;
class AnimalStorage;
class CurrencySystem;
class EggObject;
class FarmRestrictions;
class GameProperties;
class NestObject;
struct EggData;

class AnimalManager : public engine::Component {
 public:
  static constexpr const char* kFirstMutationKey = "FirstMutation";
  static constexpr const char* kTutorialKey = "TutorialCompleted";
  // Tutorial eggs the countdown expects in the scene.
  static constexpr int kTutorialEggCount = 2;
  // A new animal appears this far above its spot and this small, then grows to its template size.
  static constexpr float kDropHeight = 1.5f;
  static constexpr float kStartScale = 0.4f;
  // A hatched baby stands a little above its egg.
  static constexpr float kHatchLift = 0.2f;
  // Each ten animals ever hatched on this device add this many seconds to a new egg's ripening.
  static constexpr float kRipeningPerTenHatched = 3.0f;
  // With fewer animals than this the farm cannot sell: every highlight shows red.
  static constexpr int kSaleMinimum = 3;

  // ---- scene set-up ----
  void SetMaxAnimals(int maxAnimals) { _maxAnimals = maxAnimals; }
  int MaxAnimals() const { return _maxAnimals; }
  void SetStorage(AnimalStorage* storage);
  AnimalStorage* Storage() const;
  void SetCurrencySystem(CurrencySystem* currency);
  // One template per rarity, indexed by rarity number; the templates outlive the scene.
  void SetEggObjectPrefabs(const std::array<const engine::Prefab*, 3>& prefabs) { _eggObjectPrefabs = prefabs; }
  void SetFarmRestrictions(FarmRestrictions* restrictions);
  // Every nest of the farm, active or not; a nest's place in this list is its Index.
  void SetNests(const std::vector<NestObject*>& nests);
  // The rarity table; without one the registered GameConfig's is used.
  void SetProperties(const GameProperties* properties) { _properties = properties; }

  // ---- the population ----
  int AnimalsCount() const { return static_cast<int>(_animals.size()); }
  const std::vector<engine::Ref<AnimalMating>>& Animals() const { return _animals; }
  const std::vector<engine::Ref<EggObject>>& Eggs() const { return _eggs; }
  const std::vector<engine::Ref<NestObject>>& Nests() const { return _nests; }
  int TutorialEggsLeft() const { return _tutorialEggs; }
  // True once the start-up has built the farm.
  bool Started() const { return _started; }

  // Places a new animal from `animalData` (shared, not copied) at `position`, dropping and growing in.
  AnimalMating* CreateAnimal(AnimalRecord animalData, const engine::Vector3& position);
  // Lays a saved egg again in its nest. Null (with a log line) when its nest or rarity does not
  // exist here or the nest already holds an egg.
  EggObject* CreateEgg(const EggData& eggData);
  // Hatches `egg` into a baby on the farm: subscribed to every egg's OnCrushed.
  void CreateAnimal(EggObject* egg);
  // A pair has laid in `nest`: subscribed to every animal's OnEggCreated.
  void EggCreated(AnimalMating* animalMating, AnimalMating* animalPartner, NestObject* nest);
  // An animal left the farm: subscribed to every animal's OnDestroyed.
  void AnimalDestroyed(AnimalMating* animalMating);
  // An idle animal is ready to pair: subscribed to every animal's OnCanMating.
  void FindAnimalPair(AnimalMating* animalMating);
  // A tutorial egg hatched; subscribed before the hatch itself.
  void TutorialEggCrushed(EggObject* eggObject);

  // Raised when an egg has hatched into a farm animal, with the part numbers that mutated.
  engine::Event<AnimalMating*, std::span<const int>> OnAnimalCreated;

  // ---- breeding ----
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
  // The odds GetEggRare rolls with, as fractions of Usual, Rare and Legendary summing to 1: with
  // the RareMultiplier on this object, or with a given multiplier value (the next upgrade's). Worked
  // out from the same weights and bands as the roll.
  std::array<double, 3> GetEggRareChances() const;
  std::array<double, 3> GetEggRareChances(float rareMultiplier) const;

  // Writes the whole farm (animals, positions, eggs and the time) in one step; nothing before the
  // tutorial is completed or without a save component.
  void SaveFarm() const;

  void OnCreated() override;
  void OnStart() override;
  void OnFocus(bool hasFocus) override;

 private:
  const GameProperties* Properties() const;
  float RareMultiplierValue() const;
  // The three band weights for a multiplier value; false (logged) when no egg can be rolled from them.
  bool EggRareWeights(float rareMultiplier, std::array<std::int64_t, 3>& weights) const;
  AnimalSaveSystem* SaveSystem() const;
  void ApplyHighlight() const;
  void UpdateCount() const;
  void StartTutorial(const std::vector<EggObject*>& sceneEggs);
  void RestoreFarm();
  EggObject* PlaceEgg(int rarity, NestObject* nest);

  int _maxAnimals = 20;
  engine::Ref<AnimalStorage> _animalStorage;
  engine::Ref<CurrencySystem> _currencySystem;
  std::array<const engine::Prefab*, 3> _eggObjectPrefabs{};
  engine::Ref<FarmRestrictions> _farmRestrictions;
  std::vector<engine::Ref<NestObject>> _nests;
  int _tutorialEggs = kTutorialEggCount;
  std::vector<engine::Ref<EggObject>> _eggs;
  std::vector<engine::Ref<AnimalMating>> _animals;
  const GameProperties* _properties = nullptr;
  bool _started = false;
};

}  // namespace game
