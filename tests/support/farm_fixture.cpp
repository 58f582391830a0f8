/*
 * Builds a small farm for tests, fills it with animals, nests and eggs, and counts reservations
 * that went wrong. The constructor installs the farm behaviour on a catalogue shared by all tests
 * before any animal is made, because the bodies AddAnimal instantiates rely on it for their mating
 * component. Pair then ties two animals to a nest, and PlaceEggsFor answers an animal's egg
 * announcement by filling the nest. What they create is kept in the fixture's lists, which
 * LeakedNests and StuckAnimals walk afterwards.
 */
#include "tests/support/farm_fixture.h"

#include <cstring>

#include "engine/anim/animator.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/log/assert.h"
#include "engine/physics/collider.h"
#include "game/core/animal_body.h"
#include "game/core/catalogue.h"
#include "game/core/content_loader.h"
#include "game/core/layers.h"
#include "game/services/parallel_action_system.h"

namespace testing_support {

game::Catalogue& FarmTest::Catalogue() {
  // Loaded on the first call and kept until the program ends, so whatever a test changes in the
  // catalogue is still there for the next one.
  static const std::unique_ptr<game::Catalogue> catalogue =
      game::ContentLoader::LoadCatalogue(game::ContentLoader::ContentDir() / "catalogue.json");
  return *catalogue;
}

const game::AnimalData& FarmTest::Species(const char* name) {
  for (const auto& entry : Catalogue().Animals())
    if (entry->AnimalName == name) return *entry;
  ENGINE_ASSERT(false, "no such species in the shipped catalogue");
  return *Catalogue().Animals().front();
}

FarmTest::FarmTest() {
  ENGINE_ASSERT(!Catalogue().Animals().empty(), "the shipped catalogue did not load");
  game::FarmBehaviourTuning tuning = game::DefaultFarmTuning();
  tuning.speedMoving = 2.0f;
  game::FarmBehaviourHooks hooks;
  hooks.popHearts = [this]() -> engine::Transform* {
    ++heartsShown;
    return nullptr;
  };
  // Counts changes, not calls. An animal not seen before starts as off, so the calls on, on, off
  // add 1, 0 and -1 and leave the total where it began.
  hooks.heartStreamChanged = [this](engine::GameObject& root, bool on) {
    bool& shown = streams_[&root];
    if (on != shown) heartStreamsOn += on ? 1 : -1;
    shown = on;
  };
  // The hooks capture this fixture, but the catalogue outlives it, so the destructor has to remove
  // the behaviour again.
  game::InstallFarmBehaviour(Catalogue(), tuning, std::move(hooks));

  engine::Scene& s = scene();
  ground_ = s.CreateObject("Ground");
  ground_->SetLayer(game::kGroundLayer);
  // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height the fence
  // corners use.
  ground_->transform().SetPosition({0.0f, -0.5f, 0.0f});
  ground_->AddComponent<engine::BoxCollider>()->size = {30.0f, 1.0f, 30.0f};

  engine::GameObject* farm = s.CreateObject("Farm");
  engine::GameObject* first = s.CreateObject("FirstCorner", &farm->transform());
  engine::GameObject* second = s.CreateObject("SecondCorner", &farm->transform());
  first->transform().SetPosition({-5.0f, 0.0f, -3.0f});
  second->transform().SetPosition({5.0f, 0.0f, 3.0f});
  restrictions_ = farm->AddComponent<game::FarmRestrictions>();
  restrictions_->SetCorners(&first->transform(), &second->transform());
  s.CreateObject("Actions")->AddComponent<game::ParallelActionSystem>();
}

FarmTest::~FarmTest() { game::RemoveFarmBehaviour(Catalogue()); }

game::AnimalMoving* FarmTest::AddWalker(const engine::Vector3& position, float speed) {
  engine::Scene& s = scene();
  engine::Scene::Batch batch(s);
  engine::GameObject* root = s.CreateObject("Walker");
  root->transform().SetPosition(position);
  root->SetLayer(kAnimalLayer);
  root->AddComponent<engine::Rigidbody>()->freezeRotation = true;
  auto* collider = root->AddComponent<engine::BoxCollider>();
  collider->size = {0.8f, 0.8f, 0.8f};
  collider->center = {0.0f, 0.4f, 0.0f};  // standing on the ground, not half sunk into it
  auto* animator = root->AddComponent<engine::Animator>();
  animator->AddState("Idle", {});
  animator->AddState("Walk", {});
  animator->AddState("Egg", {});

  engine::GameObject* cube = s.CreateObject("CrowdBox", &root->transform());
  cube->transform().SetLocalScale({1.2f, 1.0f, 1.2f});
  auto* box = cube->AddComponent<engine::MeshRenderer>();

  auto* moving = root->AddComponent<game::AnimalMoving>();
  moving->SetSpeeds(speed, 6.0f);
  moving->SetCrowdingBox(box, 1u << kAnimalLayer);
  moving->SetRestrictions(restrictions_);
  return moving;
}

}  // namespace testing_support

namespace testing_support {

game::EggObject::AnimalRecord FarmTest::RecordOf(const game::AnimalData& species) {
  auto record = std::make_shared<game::AnimalData>(species);
  // A farm animal's record names its parts, not its species.
  record->AnimalName.clear();
  record->AnimalSprite.clear();
  return record;
}

game::EggObject::AnimalRecord FarmTest::NewRecord() { return RecordOf(*Catalogue().Animals().front()); }

game::AnimalMating* FarmTest::AddAnimal(const engine::Vector3& position, float idleTimer,
                                        const game::AnimalData* species) {
  const auto& all = Catalogue().Animals();
  // Species are dealt out by how many animals were added so far, including those given a species
  // or record. With three species, the fourth animal gets index 3 % 3 = 0, the first again.
  const game::AnimalData& kind = species ? *species : *all[animals.size() % all.size()];
  return AddAnimal(RecordOf(kind), position, idleTimer);
}

game::AnimalMating* FarmTest::AddAnimal(game::EggObject::AnimalRecord record, const engine::Vector3& position,
                                        float idleTimer) {
  ENGINE_ASSERT(record && record->BodyPrefab, "an animal needs a record with a body");
  engine::GameObject* root =
      scene().Instantiate(*record->BodyPrefab, position, engine::Quaternion{1.0f, 0.0f, 0.0f, 0.0f});
  // The record is still needed here; it is moved into the mating component further down and is
  // empty after that.
  root->GetComponent<game::AnimalBody>()->Initialize(*record);
  auto* mating = root->GetComponent<game::AnimalMating>();
  ENGINE_ASSERT(mating, "the farm decorator did not run on a catalogue body");
  mating->SetTimers(idleTimer, 0.0f);
  mating->SetAnimal(std::move(record));
  root->GetComponent<game::AnimalMoving>()->SetRestrictions(restrictions_);
  animals.emplace_back(mating);
  return mating;
}

game::NestObject* FarmTest::AddNest(const engine::Vector3& position) {
  engine::GameObject* o = scene().CreateObject("Nest");
  o->transform().SetPosition(position);
  auto* nest = o->AddComponent<game::NestObject>();
  nest->Index = static_cast<int>(nests.size());
  nests.push_back(nest);
  return nest;
}

void FarmTest::Pair(game::AnimalMating* leader, game::AnimalMating* partner, game::NestObject* nest) {
  leader->SetTargetNest(nest);
  // The action is stored and may run after the leader has left the farm, so it holds a Ref and
  // tests it. The baby is recorded either way. Only the leader is given the nest and the action.
  engine::Ref<game::AnimalMating> l = leader;
  leader->SetTargetAnimal(partner, [this, l] {
    babies.push_back(NewRecord());
    if (l) l->SetAnimalBaby(babies.back());
  });
  partner->SetTargetAnimal(leader, {});
}

// Each call adds another subscription, so calling this twice for one animal would lay two eggs per
// announcement. The nest is marked busy and the egg listed together, which keeps LeakedNests from
// counting it.
void FarmTest::PlaceEggsFor(game::AnimalMating* animal, int rarity) {
  animal->OnEggCreated.Subscribe([this, rarity](game::AnimalMating* leader, game::AnimalMating*,
                                                game::NestObject* nest) {
    engine::GameObject* o = scene().Instantiate(eggTemplates.Get(rarity));
    o->transform().SetPosition(nest->transform().position());
    auto* egg = o->GetComponent<game::EggObject>();
    egg->SetRareType(&game::ContentLoader::SharedProperties().GetType(rarity));
    egg->SetAnimal(leader->AnimalBaby());
    nest->Busy = true;
    egg->SetNest(nest);
    egg->SetTimer(30.0f);
    egg->SetParents(leader->Animal(), leader->PartnerAnimal());
    eggs.emplace_back(egg);
  });
}

// A busy nest counts as leaked when no living egg names it and no busy animal on the farm targets
// it. With one nest under an egg and another whose only reserving animal was removed, the result
// is 1.
int FarmTest::LeakedNests() const {
  int leaked = 0;
  for (game::NestObject* nest : nests) {
    if (!nest->Busy) continue;
    bool held = false;
    for (const auto& e : eggs) held = held || (e && e->Nest() == nest);
    for (const auto& r : animals) {
      held = held || (r && !r->IsDestroyed() && r->Busy() && r->TargetNest() == nest);
    }
    leaked += held ? 0 : 1;
  }
  return leaked;
}

// Having either a partner or a nest is enough not to be stuck. After Pair, a leader that loses its
// partner still has the nest and is not counted, while a busy partner that loses its leader has
// neither and is.
int FarmTest::StuckAnimals() const {
  int stuck = 0;
  for (const auto& r : animals) {
    if (!r || r->IsDestroyed() || !r->Busy()) continue;
    engine::Ref<game::AnimalMating> partner = r->Partner();
    const bool partnerHere = partner && !partner->IsDestroyed();
    if (!partnerHere && !r->TargetNest()) ++stuck;
  }
  return stuck;
}

}  // namespace testing_support
