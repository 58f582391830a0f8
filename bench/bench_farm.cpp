// The living farm as a player gets it: the game's farm builder (ground, fence, every nest open, the
// population manager with its pairing, laying and save, the services and pools; no HUD), with
// catalogue animals of every species in turn placed by the manager and left to wander, court and
// lay on the real physics, stepped at 1/60 s frames with every hook, routine and physics step.
// The argument is the number of animals (the farm's capacity is set to it).
//   frame_share: one simulated frame as a fraction of a 16.7 ms frame (budget: under 0.10)
//   sim_speed:   simulated seconds per wall second (goals: at least 300 at 50 animals, 100 at 200)
//   eggs_laid:   eggs lying in the nests at the end, to show the pairing ran
#include <benchmark/benchmark.h>

#include "bench/fixed_frames.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/core/scene.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/farm/animal_manager.h"
#include "game/farm/farm_setup.h"
#include "game/farm/nest_object.h"
#include "game/scenes/farm_builder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct LivingFarm {
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene{"BenchFarm"};
  game::Farm farm;

  explicit LivingFarm(int count) {
    engine::ResetTime();
    engine::Random::Seed(42);
    engine::SetActivePrefs(store.get());
    store->SetInt(game::AnimalManager::kTutorialKey, 1);  // a farm past its tutorial
    engine::Scene::SetActive(&scene);
    game::FarmSetup setup = game::FarmSetup::FromTuning();
    setup.hud = false;
    setup.maxAnimals = count + setup.nestCount;  // room for the eggs, so pairs keep forming
    setup.openNests = setup.nestCount;
    setup.tutorialEggs = 0;
    farm = game::BuildFarm(scene, setup);
    scene.Frame(kFrame);  // the manager's start
    const int species = farm.storage->Count();
    for (int i = 0; i < count; ++i) {
      auto record = std::make_shared<game::AnimalData>(*farm.storage->GetData(i % species));
      const engine::Vector3 at{engine::Random::Range(-0.9f, 0.9f) * game::kFarmHalfWidth, 0.0f,
                               engine::Random::Range(-0.9f, 0.9f) * game::kFarmHalfDepth};
      farm.manager->CreateAnimal(std::move(record), at);
    }
  }
  ~LivingFarm() {
    game::RemoveFarmBehaviour(game::ContentLoader::SharedCatalogue());
    engine::Scene::SetActive(nullptr);
    engine::SetActivePrefs(nullptr);
  }
};

// The timed frames on their own, apart from building and settling, so a profiler can count just
// them: valgrind --tool=callgrind --toggle-collect='*TimedFrames*' build/release/bench/bench_farm
// --frames=600 (a fixed number of timed frames, the same farm every run, so two builds' counts compare).
[[gnu::noinline]] void TimedFrames(benchmark::State& state, engine::Scene& scene) {
  for (auto _ : state) scene.Frame(kFrame);
}

void BM_FarmFrame(benchmark::State& state) {
  LivingFarm living(static_cast<int>(state.range(0)));
  for (int i = 0; i < 600; ++i) living.scene.Frame(kFrame);  // settle into wandering and first pairings
  const auto start = std::chrono::steady_clock::now();
  TimedFrames(state, living.scene);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double simulated = static_cast<double>(state.iterations()) * kFrame;
  state.counters["sim_speed"] = simulated / wall;
  state.counters["frame_share"] = wall / simulated;
  int eggs = 0;
  for (const game::NestObject* nest : living.farm.nests) eggs += nest->Busy ? 1 : 0;
  state.counters["eggs_laid"] = eggs;
  state.counters["animals"] = living.farm.manager->AnimalsCount();
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunFrameBenchmark(argc, argv, "BM_FarmFrame", BM_FarmFrame, {50, 100, 200, 400}, benchmark::kMicrosecond);
}
