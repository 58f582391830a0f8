// Cold start to the first frame, offscreen at the phone's 540x960: the game started as a fresh
// process with an empty data folder and `--frames 1`, timed from the spawn until it has drawn its
// first frame and gone. Beside it, the floor any start pays: a process of this benchmark that only
// makes the same offscreen GL ES context and draws one cleared MSAA frame.
//   startup_ms:           median wall time of a game start (goal: at most 250)
//   floor_ms:             median wall time of the floor
//   first_frame_vs_floor: the two medians' ratio
// Starts alternate between the two so both see the same load on the machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/device.h"

extern char** environ;

namespace {

std::string g_self;

// Runs argv to its end; the wall time in milliseconds, or a negative value when it failed.
double TimedRun(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_ColdStart(benchmark::State& state) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
  std::vector<double> game, floor;
  int run = 0;
  for (auto _ : state) {
    const std::filesystem::path data = base / std::to_string(run++);
    std::filesystem::create_directories(data);
    const double g = TimedRun({PATCHLINGS_EXE, "--offscreen", "--frames", "1", "--data-dir", data.string()});
    const double f = TimedRun({g_self, "--floor"});
    if (g < 0.0 || f < 0.0) {
      state.SkipWithError("a start failed (no GL ES context, or the game exited with an error)");
      break;
    }
    game.push_back(g);
    floor.push_back(f);
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  if (game.empty()) return;
  const double g = Median(game), f = Median(floor);
  state.counters["startup_ms"] = g;
  state.counters["floor_ms"] = f;
  state.counters["first_frame_vs_floor"] = f > 0.0 ? g / f : 0.0;
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

// The floor: the same context the game makes, one cleared frame drawn and shown.
int Floor() {
  engine::render::DeviceOptions options;
  options.width = 540;
  options.height = 960;
  options.offscreen = true;
  std::unique_ptr<engine::render::RenderDevice> device = engine::render::RenderDevice::Create(options);
  if (!device) return 1;
  engine::render::FramePacket packet;
  engine::render::CameraPass pass;
  pass.clear = glm::vec4(0.62f, 0.82f, 0.96f, 1.0f);
  packet.passes.push_back(std::move(pass));
  device->Render(packet);
  device->Present();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--floor") == 0) return Floor();
  g_self = std::filesystem::absolute(argv[0]).string();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
