// The living farm: 50 animals wandering on the headless farm, with pairs that the bench itself starts
// courting and laying, stepped at 1/60 s frames with every hook, routine and physics step.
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
#include "engine/time/time.h"
#include "game/eggs/egg_object.h"
#include "game/eggs/egg_templates.h"
#include "game/farm/animal_mating.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/nest_object.h"
#include "game/services/parallel_action_system.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Farm {
  engine::Scene scene{"BenchFarm"};
  game::EggTemplates eggTemplates;
  std::vector<game::AnimalMating*> animals;
  std::vector<game::NestObject*> nests;
  std::vector<engine::Ref<game::EggObject>> eggs;
  std::vector<std::shared_ptr<int>> records;  // stand-in records: the farm only passes them around
  int laid = 0;

  game::AnimalMating::AnimalRecord Record() {
    records.push_back(std::make_shared<int>(0));
    return {records.back(), reinterpret_cast<game::AnimalData*>(records.back().get())};
  }

  explicit Farm(int count) {
    engine::ResetTime();
    engine::Random::Seed(42);
    engine::Scene::SetActive(&scene);
    auto* ground = scene.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    auto* farm = scene.CreateObject("Farm");
    auto* a = scene.CreateObject("First", &farm->transform());
    auto* b = scene.CreateObject("Second", &farm->transform());
    a->transform().SetPosition({-8, 0, -6});
    b->transform().SetPosition({8, 0, 6});
    auto* restrictions = farm->AddComponent<game::FarmRestrictions>();
    restrictions->SetCorners(&a->transform(), &b->transform());
    scene.CreateObject("Actions")->AddComponent<game::ParallelActionSystem>();
    for (int i = 0; i < 6; ++i) {
      auto* n = scene.CreateObject("Nest");
      n->transform().SetPosition({-7.0f + 2.8f * static_cast<float>(i), 0, 5.5f});
      nests.push_back(n->AddComponent<game::NestObject>());
      nests.back()->Index = i;
    }
    game::FarmBehaviourTuning tuning;
    tuning.idleTimer = 3.0f;
    for (int i = 0; i < count; ++i) {
      auto* root = scene.CreateObject("Animal");
      root->transform().SetPosition({engine::Random::Range(-7.0f, 7.0f), 0.4f, engine::Random::Range(-5.0f, 5.0f)});
      auto* model = scene.CreateObject("Body", &root->transform());
      model->AddComponent<engine::MeshRenderer>();
      for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"})
        scene.CreateObject(leg, &model->transform())->AddComponent<engine::MeshRenderer>();
      game::AnimalMating::Effects effects;
      effects.heartStream = [](bool) {};
      effects.popHearts = []() -> engine::Transform* { return nullptr; };
      game::AddFarmBehaviour(root, tuning, std::move(effects));
      auto* mating = root->GetComponent<game::AnimalMating>();
      mating->SetAnimal(Record());
      root->GetComponent<game::AnimalMoving>()->SetRestrictions(restrictions);
      mating->OnCanMating.Subscribe([this](game::AnimalMating* m) { TryPair(m); });
      mating->OnEggCreated.Subscribe(
          [this](game::AnimalMating* leader, game::AnimalMating*, game::NestObject* nest) { Lay(leader, nest); });
      animals.push_back(mating);
    }
    scene.RunPendingStarts();
  }
  ~Farm() { engine::Scene::SetActive(nullptr); }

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
      leader->SetTargetAnimal(p, [this, leader] { leader->SetAnimalBaby(Record()); });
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
BENCHMARK(BM_FarmFrame)->Arg(50)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
