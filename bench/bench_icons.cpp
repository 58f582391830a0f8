// The start-up cost of the species and part pictures: the whole shipped catalogue drawn offscreen
// at the game's icon size, the way a rendering run does it before the first scene.
//   icons:       pictures drawn per catalogue
//   s_per_icon:  wall time per picture, building and removing the model included
// Budget: the whole catalogue well under half a second on a software rasteriser, so a start-up
// never waits noticeably for its pictures.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/icon_baker.h"
#include "engine/render/device.h"
#include "engine/ui/icon_registry.h"
#include "game/core/content_loader.h"

namespace {

void BM_BakeCatalogue(benchmark::State& state) {
  engine::render::DeviceOptions options;
  options.width = 64;
  options.height = 64;
  options.offscreen = true;
  auto device = engine::render::RenderDevice::Create(options);
  if (!device) {
    state.SkipWithError("no GL ES 3 context");
    return;
  }
  const game::Catalogue& catalogue = game::ContentLoader::SharedCatalogue();
  int icons = 0;
  for (auto _ : state) {
    app::IconBaker baker(device.get());
    icons = baker.BakeCatalogue(catalogue).rendered;
    state.PauseTiming();
    for (const std::string& id : engine::IconRegistry::Ids()) device->DestroyTexture(engine::IconRegistry::Find(id));
    engine::IconRegistry::Clear();
    state.ResumeTiming();
  }
  state.counters["icons"] = icons;
  // Seconds per picture (shown with an SI prefix: 4m is 4 ms).
  state.counters["s_per_icon"] = benchmark::Counter(
      static_cast<double>(icons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BakeCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
