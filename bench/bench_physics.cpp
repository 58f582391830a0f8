// Cost of the physics the farm leans on: animals (dynamic boxes on a ground box) stepped, the
// crowding check's oriented-box overlap, and the pointer's ray cast.
//
// Counters:
//   ns_per_body       nanoseconds one animal adds to a physics step (whole step / animals)
//   step_share_100    share of a 16.7 ms frame one step with 100 animals takes (budget: below 0.05)
//   ns_per_query      nanoseconds of one query among the animals (overlap or every-hit ray cast)
//   farm_share_100    share of a frame the crowding checks of 100 animals take, one check per animal
//                     every 0.3 s at 60 frames a second (budget: below 0.005)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"

namespace {

constexpr double kFrameNs = 16.7e6;
constexpr int kAnimalLayer = 8;

// Animals on a grid two units apart, standing on the ground, with a few fences about.
void BuildFarm(engine::Scene& scene, int animals) {
  engine::GameObject* ground = scene.CreateObject("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* fence = scene.CreateObject("Fence");
    fence->transform().SetPosition({static_cast<float>(i) * 3.0f - 30.0f, 0.5f, -40.0f});
    fence->AddComponent<engine::BoxCollider>()->size = {2.5f, 1, 0.2f};
  }
  const int side = 1 + static_cast<int>(std::sqrt(static_cast<float>(animals)));
  for (int i = 0; i < animals; ++i) {
    engine::GameObject* a = scene.CreateObject("Animal" + std::to_string(i));
    a->SetLayer(kAnimalLayer);
    a->transform().SetPosition({static_cast<float>(i % side) * 2.0f, 0.0f, static_cast<float>(i / side) * 2.0f});
    a->AddComponent<engine::Rigidbody>()->freezeRotation = true;
    auto* box = a->AddComponent<engine::BoxCollider>();
    box->size = {0.8f, 0.8f, 0.9f};
    box->center = {0, 0.4f, 0};
  }
}

struct Farm {
  explicit Farm(int animals) : scene("Bench") {
    engine::ResetTime();
    engine::Scene::SetActive(&scene);
    BuildFarm(scene, animals);
    scene.Frame(0.02f);
  }
  ~Farm() { engine::Scene::SetActive(nullptr); }
  engine::Scene scene;
};

void BM_StepWalkingAnimals(benchmark::State& state) {
  const int animals = static_cast<int>(state.range(0));
  Farm farm(animals);
  std::vector<engine::Transform*> walkers;
  for (auto& o : farm.scene.objects())
    if (o->layer() == kAnimalLayer) walkers.push_back(&o->transform());
  double totalNs = 0.0;
  float phase = 0.0f;
  for (auto _ : state) {
    // Locomotion moves every animal by code each frame, as on the farm.
    phase += 0.02f;
    const float dx = 0.02f * std::sin(phase);
    for (engine::Transform* t : walkers) t->Translate({dx, 0, 0});
    const auto start = std::chrono::steady_clock::now();
    farm.scene.physics().Step(0.02f);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  const double perStep = totalNs / static_cast<double>(state.iterations());
  state.counters["ns_per_body"] = perStep / animals;
  state.counters["step_share_100"] = perStep / animals * 100.0 / kFrameNs;
}
BENCHMARK(BM_StepWalkingAnimals)->Arg(25)->Arg(100)->Arg(400);

void BM_CrowdingOverlap(benchmark::State& state) {
  const int animals = static_cast<int>(state.range(0));
  Farm farm(animals);
  std::vector<engine::Collider*> out;
  const engine::Quaternion turn = engine::math::AngleAxis(30.0f, {0, 1, 0});
  int i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const engine::Vector3 at{static_cast<float>(i % 10) * 2.0f, 0.4f, static_cast<float>((i / 10) % 10) * 2.0f};
    benchmark::DoNotOptimize(farm.scene.physics().OverlapBox(at, {0.6f, 0.5f, 0.6f}, turn, 1u << kAnimalLayer, out));
    ++i;
  }
  const double totalNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double perQuery = totalNs / static_cast<double>(state.iterations());
  state.counters["ns_per_query"] = perQuery;
  // 100 animals, one check each every 0.3 s, 60 frames a second: 100 / 18 checks a frame.
  state.counters["farm_share_100"] = perQuery * 100.0 / 18.0 / kFrameNs;
}
BENCHMARK(BM_CrowdingOverlap)->Arg(100)->Arg(400);

void BM_PointerRay(benchmark::State& state) {
  Farm farm(static_cast<int>(state.range(0)));
  std::vector<engine::RaycastHit> hits;
  int i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const engine::Ray ray{{static_cast<float>(i % 10) * 2.0f, 20.0f, -10.0f}, engine::math::Normalized({0, -1, 1})};
    benchmark::DoNotOptimize(farm.scene.physics().RaycastAll(ray, 200.0f, ~0u, hits));
    ++i;
  }
  const double totalNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.counters["ns_per_query"] = totalNs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointerRay)->Arg(100)->Arg(400);

}  // namespace

BENCHMARK_MAIN();
