// Cost of the movement service's frame: 1,000 running motions of mixed kinds (chases, world and
// local points, turns, scalings) stepped once per frame.
//
// Counters:
//   ns_per_task      nanoseconds one running task adds to a frame (whole frame / tasks)
//   frame_share_100  share of a 16.7 ms frame that 100 such tasks take (budget: below 0.01)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"
#include "game/services/movement_system.h"

namespace {

constexpr double kFrameNs = 16.7e6;

// Far goals and near-zero speeds: every task keeps running for as many frames as the benchmark
// wants, so each frame measures the same steady state.
void StartMixed(game::MovementSystem& ms, engine::Scene& scene, int tasks) {
  engine::Transform& target = scene.CreateObject("Target")->transform();
  target.SetPosition(engine::Vector3(0, 0, 1e7f));
  for (int i = 0; i < tasks; ++i) {
    engine::Transform& t = scene.CreateObject("Mover" + std::to_string(i))->transform();
    switch (i % 5) {
      case 0: ms.MoveToWorld(t, target, game::MovementSystem::Towards, 1.0f, [] {}); break;
      case 1: ms.MoveToWorld(t, engine::Vector3(1e7f, 0, 0), game::MovementSystem::Lerp, 1e-6f, [] {}); break;
      case 2: ms.MoveToLocal(t, engine::Vector3(0, 1e7f, 0), game::MovementSystem::Towards, 1.0f, [] {}); break;
      case 3: ms.RotateToLocal(t, engine::Vector3(0, 90, 0), 1e-6f, [] {}); break;
      default: ms.ScaleTo(t, engine::Vector3(1e3f), 1e-6f, [] {}); break;
    }
  }
}

void BM_MovementFrame(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  engine::ResetTime();
  engine::MutableTime().delta = 1.0f / 60.0f;
  engine::Scene scene("Bench");
  engine::Scene::SetActive(&scene);
  auto* ms = scene.CreateObject("Services")->AddComponent<game::MovementSystem>();
  StartMixed(*ms, scene, tasks);
  scene.Frame(1.0f / 60.0f);

  double totalNs = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.Frame(1.0f / 60.0f);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  const std::size_t running =
      ms->changePositionTasks.size() + ms->changeRotationTasks.size() + ms->changeScaleTasks.size();
  if (running != static_cast<std::size_t>(tasks)) state.SkipWithError("tasks finished during the run");
  const double nsPerTask = totalNs / static_cast<double>(state.iterations()) / tasks;
  state.counters["ns_per_task"] = nsPerTask;
  state.counters["frame_share_100"] = nsPerTask * 100.0 / kFrameNs;
  engine::Scene::SetActive(nullptr);
}
BENCHMARK(BM_MovementFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
