#include "game/farm/animal_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/core/outline.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "game/analytics/analytic_level_event.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/breeding_odds.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/core/mutation_utils.h"
#include "game/economy/currency_system.h"
#include "game/economy/rare_multiplier.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/farm/animal_save_system.h"
#include "game/farm/egg_data.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/nest_object.h"
#include "game/services/movement_system.h"
#include "game/ui/global_ui.h"

namespace game {

namespace {

constexpr std::string_view kModule = "farm";

bool Alive(const engine::Ref<AnimalMating>& ref) { return ref && !ref->IsDestroyed(); }

template <class T>
void EraseRef(std::vector<engine::Ref<T>>& list, const T* item) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == item) {
      list.erase(it);
      return;
    }
  }
}

bool NestActive(const NestObject* nest) { return nest && nest->gameObject()->activeInHierarchy(); }

}  // namespace

// ---- set-up and start ----

void AnimalManager::SetNests(const std::vector<NestObject*>& nests) {
  _nests.clear();
  for (NestObject* n : nests) _nests.emplace_back(n);
}

void AnimalManager::SetCurrencySystem(CurrencySystem* currency) { _currencySystem = currency; }

void AnimalManager::SetFarmRestrictions(FarmRestrictions* restrictions) { _farmRestrictions = restrictions; }

void AnimalManager::SetStorage(AnimalStorage* storage) { _animalStorage = storage; }
AnimalStorage* AnimalManager::Storage() const { return _animalStorage.get(); }

void AnimalManager::OnCreated() {
  for (std::size_t i = 0; i < _nests.size(); ++i)
    if (NestObject* n = _nests[i].get()) n->Index = static_cast<int>(i);
}

void AnimalManager::OnStart() {
  _tutorialEggs = kTutorialEggCount;
  _animals.clear();
  _eggs.clear();

  // The eggs placed in the farm by hand are the tutorial's.
  std::vector<EggObject*> sceneEggs = scene().FindComponents<EggObject>();
  if (engine::Prefs().HasKey(kTutorialKey)) {
    // A finished tutorial has no eggs left to crack: its scene eggs go.
    _tutorialEggs = 0;
    for (EggObject* egg : sceneEggs) scene().Destroy(egg->gameObject());
  } else {
    StartTutorial(sceneEggs);
  }
  if (SaveSystem()) RestoreFarm();
  _started = true;
  UpdateCount();
}

void AnimalManager::StartTutorial(const std::vector<EggObject*>& sceneEggs) {
  std::vector<AnimalStorage::Entry> candidates;
  if (AnimalStorage* storage = _animalStorage.get()) candidates = storage->GetAnimalsByRare(0);
  const GameProperties* properties = Properties();
  engine::Ref<AnimalManager> self = this;
  for (EggObject* egg : sceneEggs) {
    if (candidates.empty()) {
      // Without a species to give it the egg would hatch nothing: take it away instead.
      engine::LogError(kModule, "no Usual species left for a tutorial egg; the egg is removed");
      scene().Destroy(egg->gameObject());
      continue;
    }
    const int i = engine::Random::Range(0, static_cast<int>(candidates.size()));
    egg->SetAnimal(candidates[static_cast<std::size_t>(i)]);
    if (properties) egg->SetRareType(&properties->GetType(0));
    // The baby first: the tutorial's end saves the farm it made.
    egg->OnCrushed.Subscribe([self](EggObject* e) {
      if (self) self->CreateAnimal(e);
    });
    egg->OnCrushed.Subscribe([self](EggObject* e) {
      if (self) self->TutorialEggCrushed(e);
    });
    candidates.erase(candidates.begin() + i);
    _eggs.emplace_back(egg);
  }
}

void AnimalManager::RestoreFarm() {
  AnimalSaveSystem* save = SaveSystem();
  // Positions are paired with animals by place inside the load; one that is lost or broken is a
  // fresh spot on the farm, never the neighbour's.
  if (auto animals = save->LoadAnimals(_farmRestrictions.get())) {
    for (auto& saved : *animals) {
      engine::Vector3 position = saved.Position.value_or(engine::Vector3(0.0f));
      AnimalMating* animal = CreateAnimal(saved.Animal, engine::Vector3(0.0f));
      if (animal) animal->transform().SetPosition(position);
    }
  }
  if (auto eggs = save->LoadEggs(static_cast<int>(_nests.size()))) {
    for (const EggData& egg : *eggs) CreateEgg(egg);
  }
}

// ---- placing ----

AnimalMating* AnimalManager::CreateAnimal(AnimalRecord animalData, const engine::Vector3& position) {
  if (!animalData || !animalData->BodyPrefab) {
    engine::LogError(kModule, "an animal without a body cannot be placed");
    return nullptr;
  }
  engine::GameObject* root = scene().Instantiate(*animalData->BodyPrefab);
  if (!root) return nullptr;
  root->transform().SetPosition(position + engine::Vector3(0.0f, kDropHeight, 0.0f));

  const engine::Vector3 size = root->transform().localScale();
  root->transform().SetLocalScale(engine::Vector3(kStartScale));
  if (MovementSystem* movement = MovementSystem::instance) {
    movement->ScaleTo(root->transform(), size, 1.0f, [] {});
  } else {
    root->transform().SetLocalScale(size);
  }

  if (auto* body = root->GetComponent<AnimalBody>()) body->Initialize(*animalData);
  auto* mating = root->GetComponent<AnimalMating>();
  if (!mating) {
    engine::LogError(kModule, "a body without the farm behaviour cannot live on the farm");
    scene().Destroy(root);
    return nullptr;
  }
  mating->SetAnimal(std::move(animalData));
  engine::Ref<AnimalManager> self = this;
  mating->OnEggCreated.Subscribe([self](AnimalMating* leader, AnimalMating* partner, NestObject* nest) {
    if (self) self->EggCreated(leader, partner, nest);
  });
  mating->OnCanMating.Subscribe([self](AnimalMating* animal) {
    if (self) self->FindAnimalPair(animal);
  });
  mating->OnDestroyed.Subscribe([self](AnimalMating* animal) {
    if (self) self->AnimalDestroyed(animal);
  });
  if (auto* moving = root->GetComponent<AnimalMoving>()) moving->SetRestrictions(_farmRestrictions.get());

  _animals.emplace_back(mating);
  UpdateCount();
  ApplyHighlight();
  return mating;
}

void AnimalManager::ApplyHighlight() const {
  const engine::Color colour = AnimalsCount() < kSaleMinimum ? engine::Color(1.0f, 0.0f, 0.0f, 1.0f)
                                                             : engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
  for (const auto& ref : _animals)
    if (AnimalMating* animal = ref.get())
      if (auto* outline = animal->gameObject()->GetComponent<engine::Outline>()) outline->color = colour;
}

void AnimalManager::UpdateCount() const {
  if (GlobalUI* ui = GlobalUI::instance) ui->UpdateCountText(AnimalsCount(), _maxAnimals);
}

// ---- eggs ----

EggObject* AnimalManager::PlaceEgg(int rarity, NestObject* nest) {
  const engine::Prefab* prefab = _eggObjectPrefabs[static_cast<std::size_t>(rarity)];
  if (!prefab) {
    engine::LogError(kModule, "no egg template for rarity " + std::to_string(rarity));
    return nullptr;
  }
  engine::GameObject* object = scene().Instantiate(*prefab);
  auto* egg = object ? object->GetComponent<EggObject>() : nullptr;
  if (!egg) {
    engine::LogError(kModule, "the egg template of rarity " + std::to_string(rarity) + " has no egg");
    if (object) scene().Destroy(object);
    return nullptr;
  }
  object->transform().SetPosition(nest->transform().position());
  nest->Busy = true;
  egg->SetNest(nest);
  return egg;
}

EggObject* AnimalManager::CreateEgg(const EggData& eggData) {
  const int index = eggData.NestIndex;
  const int rarity = eggData.RareType ? static_cast<int>(eggData.RareType->Type) : -1;
  NestObject* nest = index >= 0 && index < static_cast<int>(_nests.size()) ? _nests[static_cast<std::size_t>(index)].get()
                                                                           : nullptr;
  // Stored data names the nest and the rarity: never trust them as indices.
  if (!nest) {
    engine::LogWarning(kModule, "saved egg in nest " + std::to_string(index) + " skipped: no such nest");
    return nullptr;
  }
  if (rarity < 0 || rarity >= static_cast<int>(_eggObjectPrefabs.size())) {
    engine::LogWarning(kModule, "saved egg of rarity " + std::to_string(rarity) + " skipped: no such rarity");
    return nullptr;
  }
  if (nest->Busy) {
    engine::LogWarning(kModule, "saved egg in nest " + std::to_string(index) + " skipped: the nest holds one");
    return nullptr;
  }
  EggObject* egg = PlaceEgg(rarity, nest);
  if (!egg) return nullptr;
  egg->SetRareType(eggData.RareType);
  egg->SetTimer(eggData.Timer);
  egg->SetParents(eggData.Parent1, eggData.Parent2);
  engine::Ref<AnimalManager> self = this;
  egg->OnCrushed.Subscribe([self](EggObject* e) {
    if (self) self->CreateAnimal(e);
  });
  _eggs.emplace_back(egg);
  return egg;
}

void AnimalManager::CreateAnimal(EggObject* egg) {
  if (!egg) return;
  EraseRef(_eggs, egg);
  std::vector<int> mutations;
  AnimalRecord record = egg->Animal();
  if (egg->Parent1() && egg->Parent2()) {
    const RareTypeClass* rare = egg->RareType();
    const int percent = rare ? rare->MutationPercent : 0;
    const int type = rare ? static_cast<int>(rare->Type) : 0;
    record = MergeAnimals(*egg->Parent1(), *egg->Parent2(), percent, type, &mutations);
  }
  egg->SetAnimal(record);
  AnimalMating* animal = CreateAnimal(record, egg->transform().position() + engine::Vector3(0.0f, kHatchLift, 0.0f));
  OnAnimalCreated.Raise(animal, std::span<const int>(mutations));
  // The hatched egg is still in the scene until the frame ends, but no longer on the farm.
  SaveFarm();
  const CurrencySystem* currency = _currencySystem.get();
  AnalyticLevelEvent::AnimalCreated(currency ? currency->Money() : 0, AnimalsCount());
}

void AnimalManager::EggCreated(AnimalMating* animalMating, AnimalMating* animalPartner, NestObject* nest) {
  if (!animalMating || !nest) return;
  const int rarity = GetEggRare();
  EggObject* egg = PlaceEgg(rarity, nest);
  if (!egg) return;
  if (const GameProperties* properties = Properties()) egg->SetRareType(&properties->GetType(rarity));
  egg->SetAnimal(animalMating->AnimalBaby());
  const std::int64_t hatched = engine::Prefs().GetInt(AnalyticLevelEvent::kAnimalsCountKey, 0);
  const float stock = egg->RareType() ? egg->RareType()->StockTime : 0.0f;
  // Integer division first: the wait grows in steps of ten hatched animals.
  egg->SetTimer(stock + kRipeningPerTenHatched * static_cast<float>(hatched / 10));
  // The partner may have been sold on the way: the leader kept its record.
  AnimalRecord second = animalPartner ? animalPartner->Animal() : animalMating->PartnerAnimal();
  if (!second) second = animalMating->PartnerAnimal();
  egg->SetParents(animalMating->Animal(), second);
  engine::Ref<AnimalManager> self = this;
  egg->OnCrushed.Subscribe([self](EggObject* e) {
    if (self) self->CreateAnimal(e);
  });
  _eggs.emplace_back(egg);
  SaveFarm();
}

// ---- leaving and pairing ----

void AnimalManager::AnimalDestroyed(AnimalMating* animalMating) {
  EraseRef(_animals, animalMating);
  ApplyHighlight();
  UpdateCount();
  SaveFarm();
}

void AnimalManager::FindAnimalPair(AnimalMating* animalMating) {
  if (!animalMating || animalMating->Busy()) return;
  std::vector<AnimalMating*> candidates;
  for (const auto& ref : _animals) {
    AnimalMating* a = ref.get();
    if (a && a != animalMating && !a->IsDestroyed() && !a->Busy()) candidates.push_back(a);
  }
  std::vector<NestObject*> free;
  int active = 0;
  for (const auto& ref : _nests) {
    NestObject* n = ref.get();
    if (!NestActive(n)) continue;
    ++active;
    if (!n->Busy) free.push_back(n);
  }
  if (free.empty()) return;
  // Every busy active nest holds an egg or is reserved by a pair on its way: an animal to come.
  if (AnimalsCount() + (active - static_cast<int>(free.size())) >= _maxAnimals) return;
  if (candidates.empty()) return;

  AnimalMating* partner = candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
  NestObject* nest = free[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(free.size())))];
  animalMating->SetTargetNest(nest);
  // Both records as they are now: the meeting breeds from what was chosen.
  AnimalRecord mine = animalMating->Animal();
  AnimalRecord theirs = partner->Animal();
  engine::Ref<AnimalManager> self = this;
  engine::Ref<AnimalMating> leader = animalMating;
  animalMating->SetTargetAnimal(partner, [self, leader, mine, theirs] {
    if (!self || !Alive(leader) || !mine || !theirs) return;
    leader->SetAnimalBaby(self->MergeAnimals(*mine, *theirs, 50, 0, nullptr));
  });
  partner->SetTargetAnimal(animalMating, {});
}

void AnimalManager::TutorialEggCrushed(EggObject* /*eggObject*/) {
  --_tutorialEggs;
  if (_tutorialEggs > 0) return;
  engine::Store& store = engine::Prefs();
  // A scene with more than two tutorial eggs comes here again: the tutorial is completed once.
  if (store.HasKey(kTutorialKey)) return;
  {
    // One commit: a game killed between the mark and the farm's first save would come back with
    // the tutorial done, its eggs gone and no animal to play with.
    engine::Store::Transaction transaction(store);
    store.SetInt(kTutorialKey, 1);
    SaveFarm();
  }
  AnalyticLevelEvent::TutorialCompleted();
}

// ---- saving ----

void AnimalManager::OnFocus(bool /*hasFocus*/) {
  if (_started) SaveFarm();
}

void AnimalManager::SaveFarm() const {
  const AnimalSaveSystem* save = SaveSystem();
  if (!save) return;
  std::vector<AnimalSaveSystem::AnimalEntry> animals;
  animals.reserve(_animals.size());
  for (const auto& ref : _animals) {
    const AnimalMating* a = ref.get();
    if (!a || !a->Animal()) continue;
    animals.push_back({a->Animal().get(), a->transform().position()});
  }
  std::vector<AnimalSaveSystem::EggEntry> eggs;
  eggs.reserve(_eggs.size());
  for (const auto& ref : _eggs) {
    const EggObject* e = ref.get();
    // Tutorial eggs have neither parents nor a nest: they belong to the scene, not the save.
    if (!e || !e->Parent1() || !e->Parent2() || !e->Nest() || !e->RareType()) continue;
    eggs.push_back({e->Parent1().get(), e->Parent2().get(), e->CurrentTimer(), static_cast<int>(e->RareType()->Type),
                    e->Nest()->Index});
  }
  save->SaveFarm(animals, eggs);
}

AnimalSaveSystem* AnimalManager::SaveSystem() const { return gameObject()->GetComponent<AnimalSaveSystem>(); }

const GameProperties* AnimalManager::Properties() const {
  if (_properties) return _properties;
  return GameConfig::instance ? GameConfig::instance->Properties() : nullptr;
}

namespace {

const AnimalData& PickParent(const AnimalData& first, const AnimalData& second) {
  return BreedingOdds::SecondParentForRoll(engine::Random::Range(0, BreedingOdds::kRollRange)) ? second : first;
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
// The rarity a draw r in [0, sum) falls on: bands inclusive at both ends, the first match wins,
// Usual when none does.
int RarityOfDraw(const std::array<std::int64_t, 3>& weights, std::int64_t r) {
  std::int64_t total = 0;
  for (int i = 0; i < 3; ++i) {
    if (total <= r && r <= total + weights[static_cast<std::size_t>(i)]) return i;
    total += weights[static_cast<std::size_t>(i)];
  }
  return 0;
}
}  // namespace

float AnimalManager::RareMultiplierValue() const {
  const auto* rareMultiplier = gameObject()->GetComponent<RareMultiplier>();
  return rareMultiplier ? rareMultiplier->Multiplier() : 0.0f;
}

bool AnimalManager::EggRareWeights(float rareMultiplier, std::array<std::int64_t, 3>& weights) const {
  const GameProperties* properties = Properties();
  if (!properties) {
    engine::LogError("farm", "no rarity table; the egg is Usual");
    return false;
  }
  // The multiplier comes from the store, which a damaged or hand-edited save can fill with anything.
  constexpr int kLimit = 1000000;
  const WholeValue bonus = WholeMultiplier(rareMultiplier, -kLimit, kLimit);
  if (bonus.clamped)
    engine::LogError("farm", "rare multiplier " + std::to_string(rareMultiplier) + " is out of range; clamped");
  const std::int64_t m = bonus.value;
  weights = {properties->GetType(0).SpawnChance, properties->GetType(1).SpawnChance + m,
             properties->GetType(2).SpawnChance + m};
  const std::int64_t sum = weights[0] + weights[1] + weights[2];
  if (sum <= 0) {
    engine::LogError("farm", "egg weights sum to " + std::to_string(sum) + "; the egg is Usual");
    return false;
  }
  return true;
}

int AnimalManager::GetEggRare() const {
  std::array<std::int64_t, 3> weights{};
  if (!EggRareWeights(RareMultiplierValue(), weights)) return 0;
  const std::int64_t sum = weights[0] + weights[1] + weights[2];
  // A fresh generator per roll, seeded from entropy (or from --seed, so runs replay), never from a
  // clock: two eggs laid in the same millisecond still roll independently.
  engine::SystemRandom generator;
  const std::int64_t b = generator.Next(0, std::numeric_limits<int>::max());
  return RarityOfDraw(weights, b % sum);
}

std::array<double, 3> AnimalManager::GetEggRareChances() const { return GetEggRareChances(RareMultiplierValue()); }

std::array<double, 3> AnimalManager::GetEggRareChances(float rareMultiplier) const {
  std::array<std::int64_t, 3> weights{};
  if (!EggRareWeights(rareMultiplier, weights)) return {1.0, 0.0, 0.0};
  const std::int64_t sum = weights[0] + weights[1] + weights[2];
  // RarityOfDraw only changes where a band starts or ends, so it is constant between those points:
  // asking it once per stretch counts every draw in [0, sum) without visiting them one by one.
  std::vector<std::int64_t> cuts = {0, sum};
  std::int64_t total = 0;
  for (std::int64_t w : weights) {
    cuts.push_back(total);
    cuts.push_back(total + w + 1);
    total += w;
  }
  for (auto& c : cuts) c = std::clamp<std::int64_t>(c, 0, sum);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::array<double, 3> chances{};
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    chances[static_cast<std::size_t>(RarityOfDraw(weights, cuts[i]))] += static_cast<double>(cuts[i + 1] - cuts[i]);
  for (double& c : chances) c /= static_cast<double>(sum);
  return chances;
}

}  // namespace game
