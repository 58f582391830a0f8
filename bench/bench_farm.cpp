// The living farm: 50 catalogue animals (every species in turn, built by their body templates with
// the farm behaviour installed) wandering on the headless farm over the real physics, with pairs
// that the bench itself starts courting and laying, stepped at 1/60 s frames with every hook,
// routine and physics step.
//   frame_share: one simulated frame as a fraction of a 16.7 ms frame (budget: under 0.10)
//   sim_speed:   simulated seconds per wall second (goal: at least 100)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/catalogue.h"
#include "game/core/content_loader.h"
#include "game/eggs/egg_object.h"
#include "game/eggs/egg_templates.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/farm_setup.h"
#include "game/farm/nest_object.h"
#include "game/core/layers.h"
#include "game/services/parallel_action_system.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Farm {
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene{"BenchFarm"};
  game::Catalogue& catalogue = game::ContentLoader::SharedCatalogue();
  game::EggTemplates eggTemplates;
  game::AnimalManager* genetics = nullptr;
  std::vector<game::AnimalMating*> animals;
  std::vector<game::NestObject*> nests;
  std::vector<engine::Ref<game::EggObject>> eggs;
  int laid = 0;

  explicit Farm(int count) {
    engine::ResetTime();
    engine::Random::Seed(42);
    engine::SetActivePrefs(store.get());
    engine::Scene::SetActive(&scene);
    game::FarmBehaviourTuning tuning = game::DefaultFarmTuning();
    tuning.idleTimer = 3.0f;
    game::InstallFarmBehaviour(catalogue, tuning);

    auto* ground = scene.CreateObject("Ground");
    ground->SetLayer(game::kGroundLayer);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    auto* farm = scene.CreateObject("Farm");
    auto* a = scene.CreateObject("First", &farm->transform());
    auto* b = scene.CreateObject("Second", &farm->transform());
    a->transform().SetPosition({-8, 0, -6});
    b->transform().SetPosition({8, 0, 6});
    auto* restrictions = farm->AddComponent<game::FarmRestrictions>();
    restrictions->SetCorners(&a->transform(), &b->transform());
    auto* storage = farm->AddComponent<game::AnimalStorage>();
    catalogue.Fill(*storage);
    genetics = farm->AddComponent<game::AnimalManager>();
    genetics->SetStorage(storage);
    genetics->SetProperties(&game::ContentLoader::SharedProperties());
    scene.CreateObject("Actions")->AddComponent<game::ParallelActionSystem>();
    for (int i = 0; i < 6; ++i) {
      auto* n = scene.CreateObject("Nest");
      n->transform().SetPosition({-7.0f + 2.8f * static_cast<float>(i), 0, 5.5f});
      nests.push_back(n->AddComponent<game::NestObject>());
      nests.back()->Index = i;
    }
    const auto& species = catalogue.Animals();
    for (int i = 0; i < count; ++i) {
      auto record = std::make_shared<game::AnimalData>(*species[static_cast<std::size_t>(i) % species.size()]);
      const engine::Vector3 at{engine::Random::Range(-7.0f, 7.0f), 0.0f, engine::Random::Range(-5.0f, 5.0f)};
      auto* root = scene.Instantiate(*record->BodyPrefab, at, engine::Quaternion{1, 0, 0, 0});
      root->GetComponent<game::AnimalBody>()->Initialize(*record);
      auto* mating = root->GetComponent<game::AnimalMating>();
      mating->SetAnimal(std::move(record));
      root->GetComponent<game::AnimalMoving>()->SetRestrictions(restrictions);
      mating->OnCanMating.Subscribe([this](game::AnimalMating* m) { TryPair(m); });
      mating->OnEggCreated.Subscribe(
          [this](game::AnimalMating* leader, game::AnimalMating*, game::NestObject* nest) { Lay(leader, nest); });
      animals.push_back(mating);
    }
    scene.RunPendingStarts();
  }
  ~Farm() {
    game::RemoveFarmBehaviour(catalogue);
    engine::Scene::SetActive(nullptr);
    engine::SetActivePrefs(nullptr);
  }

  // A small matchmaker in place of the population manager: a free nest and an idle partner.
  void TryPair(game::AnimalMating* leader) {
    if (leader->Busy()) return;
    game::NestObject* free = nullptr;
    for (auto* n : nests)
      if (!n->Busy) free = n;
    if (!free) {
      HatchOldest();
      return;
    }
    const int start = engine::Random::Range(0, static_cast<int>(animals.size()));
    for (std::size_t k = 0; k < animals.size(); ++k) {
      game::AnimalMating* p = animals[(static_cast<std::size_t>(start) + k) % animals.size()];
      if (p == leader || p->Busy()) continue;
      leader->SetTargetNest(free);
      engine::Ref<game::AnimalMating> l = leader, partner = p;
      leader->SetTargetAnimal(p, [this, l, partner] {
        if (!l || !partner) return;
        l->SetAnimalBaby(genetics->MergeAnimals(*l->Animal(), *partner->Animal(), 20, 0, nullptr));
      });
      p->SetTargetAnimal(leader, {});
      return;
    }
  }
  void Lay(game::AnimalMating* leader, game::NestObject* nest) {
    auto* o = scene.Instantiate(eggTemplates.Get(laid % 3));
    o->transform().SetPosition(nest->transform().position());
    auto* egg = o->GetComponent<game::EggObject>();
    egg->SetAnimal(leader->AnimalBaby());
    egg->SetParents(leader->Animal(), leader->PartnerAnimal());
    egg->SetNest(nest);
    nest->Busy = true;
    egg->SetTimer(5.0f);
    eggs.emplace_back(egg);
    ++laid;
  }
  void HatchOldest() {
    for (auto& e : eggs)
      if (e && !e->IsDestroyed() && e->Spawn()) return;
  }
};

void BM_FarmFrame(benchmark::State& state) {
  Farm farm(static_cast<int>(state.range(0)));
  for (int i = 0; i < 600; ++i) farm.scene.Frame(kFrame);  // settle into wandering and first pairings
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) farm.scene.Frame(kFrame);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double simulated = static_cast<double>(state.iterations()) * kFrame;
  state.counters["sim_speed"] = simulated / wall;
  state.counters["frame_share"] = wall / simulated;
  state.counters["eggs_laid"] = farm.laid;
}
BENCHMARK(BM_FarmFrame)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
