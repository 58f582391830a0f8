#include "game/farm/animal_manager.h"

#include <cmath>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "game/core/animal_storage.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/core/mutation_utils.h"
#include "game/economy/rare_multiplier.h"

namespace game {

namespace {

const AnimalData& PickParent(const AnimalData& first, const AnimalData& second) {
  return engine::Random::Range(0, 100) <= AnimalManager::kSecondParentMaxRoll ? second : first;
}

}  // namespace

std::shared_ptr<AnimalData> AnimalManager::MergeAnimals(const AnimalData& firstAnimal, const AnimalData& secondAnimal,
                                                        int mutationPercent, int eggRare,
                                                        std::vector<int>* mutationInfo) {
  auto child = std::make_shared<AnimalData>();

  // Four independent draws, in this order: body, legs, head, colour.
  const AnimalData& bodySource = PickParent(firstAnimal, secondAnimal);
  child->BodyPrefab = bodySource.BodyPrefab;
  int bodyRare = bodySource.Rare.BodyRare();

  const AnimalData& legsSource = PickParent(firstAnimal, secondAnimal);
  child->BackLegsPrefabs = legsSource.BackLegsPrefabs;
  child->ForwardLegsPrefabs = legsSource.ForwardLegsPrefabs;
  int legsRare = legsSource.Rare.LegsRare();

  const AnimalData& headSource = PickParent(firstAnimal, secondAnimal);
  child->HeadPrefab = headSource.HeadPrefab;
  int headRare = headSource.Rare.HeadRare();

  child->AnimalMaterial = PickParent(firstAnimal, secondAnimal).AnimalMaterial;

  const AnimalStorage* storage = _animalStorage.get();
  if (!storage) engine::LogError("farm", "no catalogue to mutate from; the baby keeps its inherited parts");

  std::vector<int> pending{0, 1, 2};
  // The device's first merge always shows a mutation, whatever the threshold.
  const int mutations = engine::Prefs().GetInt(kFirstMutationKey, 0) == 0
                            ? 1
                            : MutationUtils::GetMutationCount(mutationPercent) + 1;
  for (int n = 0; n < mutations && !pending.empty(); ++n) {
    const auto i = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(pending.size())));
    const int d = pending[i];
    if (storage) {
      if (d == 2)
        bodyRare = MutationUtils::MutateBodyPart(*storage, *child, firstAnimal.BodyPrefab, secondAnimal.BodyPrefab,
                                                 bodyRare, eggRare);
      else if (d == 1)
        legsRare = MutationUtils::MutateLegsPart(*storage, *child, firstAnimal.LeftForwardLeg(),
                                                 secondAnimal.LeftForwardLeg(), legsRare, eggRare);
      else
        headRare = MutationUtils::MutateHeadPart(*storage, *child, firstAnimal.HeadPrefab, secondAnimal.HeadPrefab,
                                                 headRare, eggRare);
    }
    // Listed whether or not a candidate was found: the HUD shows the part as having been tried.
    if (mutationInfo) mutationInfo->push_back(d);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // A two-legged source walks on its forward pair at the back too: the very same array.
  if (!child->HasBackLegs()) child->BackLegsPrefabs = child->ForwardLegsPrefabs;

  child->Rare = PartRare(headRare, bodyRare, legsRare);
  engine::Prefs().SetInt(kFirstMutationKey, 1);
  return child;
}

namespace {
// The multiplier comes from the store, which a damaged or hand-edited save can fill with anything:
// converting a value past the int range (or NaN) is undefined, so it is clamped (NaN counts as no
// bonus) with a log line instead.
int WholeBonus(float multiplier) {
  constexpr float kLimit = 1e6f;
  if (std::isfinite(multiplier) && std::fabs(multiplier) <= kLimit) return static_cast<int>(multiplier);
  engine::LogError("farm", "rare multiplier " + std::to_string(multiplier) + " is out of range; clamped");
  if (std::isnan(multiplier)) return 0;
  return multiplier > 0 ? static_cast<int>(kLimit) : -static_cast<int>(kLimit);
}
}  // namespace

int AnimalManager::GetEggRare() const {
  const GameProperties* properties = Properties();
  if (!properties) {
    engine::LogError("farm", "no rarity table; the egg is Usual");
    return 0;
  }
  const auto* rareMultiplier = gameObject()->GetComponent<RareMultiplier>();
  const int m = rareMultiplier ? WholeBonus(rareMultiplier->Multiplier()) : 0;
  const std::int64_t weights[3] = {properties->GetType(0).SpawnChance, properties->GetType(1).SpawnChance + m,
                                   properties->GetType(2).SpawnChance + m};
  const std::int64_t sum = weights[0] + weights[1] + weights[2];
  if (sum <= 0) {
    engine::LogError("farm", "egg weights sum to " + std::to_string(sum) + "; the egg is Usual");
    return 0;
  }
  // A fresh generator per roll, seeded from entropy (or from --seed, so runs replay), never from a
  // clock: two eggs laid in the same millisecond still roll independently.
  engine::SystemRandom generator;
  const std::int64_t b = generator.Next(0, std::numeric_limits<int>::max());
  const std::int64_t r = b % sum;
  std::int64_t total = 0;
  for (int i = 0; i < 3; ++i) {
    if (total <= r && r <= total + weights[i]) return i;
    total += weights[i];
  }
  return 0;
}

const GameProperties* AnimalManager::Properties() const {
  if (_properties) return _properties;
  return GameConfig::instance ? GameConfig::instance->Properties() : nullptr;
}

}  // namespace game
