// A whole played session: ten simulated minutes of a seeded autoplayer on a new farm in the real
// Main scene (HUD, hatching view, sale places, upgrades), headless, every press through the input
// a person uses. Each 1/60 s frame (the scene's hooks, routines and physics steps) is timed alone;
// the player's looking between frames is not the game's cost and is left out.
//   frame_p99_ms:     the 99th percentile of a frame's logic and physics (budget: under 2 ms)
//   frames_over_16ms: frames that would miss a 60 Hz display (budget: 0)
//   peak_rss_mb:      the process's peak resident memory after the session (budget: under 150 MB)
// The *_within_budget counters are 1 when the figure keeps its budget.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/autoplay.h"
#include "app/icon_baker.h"
#include "app/script.h"
#include "engine/analytics/analytics.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/icon_registry.h"
#include "game/core/content_loader.h"
#include "game/scenes/scene_list.h"

namespace {

constexpr int kMinutes = 10;
constexpr double kBudgetP99Ms = 2.0;
constexpr double kBudgetPeakRssMb = 150.0;
constexpr double kLongFrameMs = 16.0;

// The game as the app runs it headless, with a stopwatch around each frame.
class TimedGame final : public app::ScriptTarget {
 public:
  explicit TimedGame(int frames) : budget_(frames) { frameMs_.reserve(static_cast<std::size_t>(frames)); }
  void RunFrames(int count) override {
    for (int i = 0; i < count && !QuitRequested(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      engine::SceneManager::Frame(app::kScriptFrameTime);
      const auto end = std::chrono::steady_clock::now();
      frameMs_.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      engine::WallClock::Advance(app::kScriptFrameTime);
    }
  }
  void PointerDown(engine::Vector2 p) override { engine::Input::FeedPointerDown(p); }
  void PointerMove(engine::Vector2 p) override { engine::Input::FeedPointerMove(p); }
  void PointerUp(engine::Vector2 p) override { engine::Input::FeedPointerUp(p); }
  void KeyTap(engine::Key) override {}
  void Focus(bool) override {}
  void Quit() override {}
  bool QuitRequested() const override { return static_cast<int>(frameMs_.size()) >= budget_; }
  std::vector<double>& frameMs() { return frameMs_; }

 private:
  int budget_;
  std::vector<double> frameMs_;
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_Session(benchmark::State& state) {
  const int frames = kMinutes * 60 * 60;
  for (auto _ : state) {
    auto store = engine::Store::OpenInMemory();
    engine::AnalyticsClient analytics;
    engine::SetActivePrefs(store.get());
    engine::SetActiveAnalytics(&analytics);
    engine::SetLogToStderr(false);
    engine::ResetTime();
    engine::Input::Reset();
    engine::Random::Seed(1);
    engine::SystemRandom::SetSeedSource(1);
    engine::WallClock::TimePoint start;
    engine::ParseUtcIso8601("2024-05-01T12:00:00Z", &start);
    engine::WallClock::SetManual(start);
    engine::Screen::SetSize(540, 960);
    app::IconBaker(nullptr).BakeCatalogue(game::ContentLoader::SharedCatalogue());
    game::RegisterScenes();
    if (!engine::SceneManager::Load(game::kBootScene)) {
      state.SkipWithError("the boot scene is missing");
      return;
    }

    TimedGame game(frames);
    app::Autoplay player(1);
    player.Play(game);

    engine::SceneManager::Unload();
    engine::IconRegistry::Clear();
    engine::SetActiveAnalytics(nullptr);
    engine::SetActivePrefs(nullptr);
    engine::WallClock::UseSystem();
    engine::SetLogToStderr(true);

    std::vector<double>& ms = game.frameMs();
    std::sort(ms.begin(), ms.end());
    const double p99 = ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    const auto over = std::count_if(ms.begin(), ms.end(), [](double f) { return f > kLongFrameMs; });
    const double rss = PeakRssMb();
    state.counters["frame_p99_ms"] = p99;
    state.counters["frame_max_ms"] = ms.empty() ? 0.0 : ms.back();
    state.counters["frames_over_16ms"] = static_cast<double>(over);
    state.counters["peak_rss_mb"] = rss;
    state.counters["hatched"] = player.counts().hatched;
    state.counters["sold"] = player.counts().sold;
    state.counters["bought"] = player.counts().bought;
    state.counters["p99_within_budget"] = p99 < kBudgetP99Ms ? 1 : 0;
    state.counters["frames_within_budget"] = over == 0 ? 1 : 0;
    state.counters["rss_within_budget"] = rss < kBudgetPeakRssMb ? 1 : 0;
  }
}
BENCHMARK(BM_Session)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
