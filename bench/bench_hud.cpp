// Cost of the HUD in a frame with the egg panel open: what the hatching view and the farm call
// every frame (timer text and panels, timer bar, money, count), the frame itself, and turning the
// canvas into the frame's UI list. The baby panel is shown too, with a pulsing name, so layout,
// the name's animation and a few hundred widgets are in the measure.
//
// Counters:
//   us_per_frame     microseconds of HUD work per frame (commands + scene frame + UI list)
//   frame_share      share of a 16.7 ms frame it takes (budget: below 0.02)
//   ui_items         quads and texts the HUD put in the frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/frame/frame_packet.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/ui_packet.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/ui/global_ui.h"
#include "game/ui/hud_builder.h"

namespace {

constexpr double kFrameNs = 16.7e6;

void BM_HudFrame(benchmark::State& state) {
  auto store = engine::Store::OpenInMemory();
  engine::SetActivePrefs(store.get());
  engine::ResetTime();
  engine::Screen::SetSize(540, 960);
  {
    engine::Scene scene("Bench");
    engine::Scene::SetActive(&scene);
    game::AnimalStorage* storage = nullptr;
    {
      engine::Scene::Batch batch(scene);
      scene.CreateObject("GameConfig")->AddComponent<game::GameConfig>()->SetProperties(
          &game::ContentLoader::SharedProperties());
      storage = scene.CreateObject("AnimalStorage")->AddComponent<game::AnimalStorage>();
      game::ContentLoader::SharedCatalogue().Fill(*storage);
    }
    game::GlobalUI* ui = game::BuildHud(scene, {storage});
    scene.Frame(1.0f / 60.0f);
    const auto& species = game::ContentLoader::SharedCatalogue().Animals();
    ui->SetActiveEggPanel(true);
    ui->SetActiveEggAnimalPanel(true);
    if (!species.empty()) ui->UpdateAnimalParts(*species.front(), {-1, 1, -1}, {2});

    engine::render::FramePacket packet;
    float timer = 1e6f;
    double totalNs = 0.0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      ui->SetEggTimer(timer);
      ui->SetEggSliderValue(timer, 2e6f);
      ui->UpdateMoneyText(timer);
      ui->UpdateCountText(7, 20);
      scene.Frame(1.0f / 60.0f);
      packet.Reset();
      engine::BuildUiPacket(scene, packet);
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      timer -= 1.0f / 60.0f;
    }
    const double perFrame = totalNs / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = perFrame / 1000.0;
    state.counters["frame_share"] = perFrame / kFrameNs;
    state.counters["ui_items"] = static_cast<double>(packet.ui.size());
    engine::Scene::SetActive(nullptr);
  }
  engine::SetActivePrefs(nullptr);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
