// Cold start to the first frame, offscreen at the phone's 540x960: the game started as a fresh
// process with `--frames 1`, timed from the spawn until it has drawn its first frame and gone.
// Each round starts the game twice on a new data folder: the first start finds it empty (a new
// player, who pays for compiling the shaders and baking the font), the second finds what the first
// kept there (every later start). Beside them, the floor any start pays: a process of this
// benchmark that only makes the same offscreen window and GL ES context and clears one MSAA frame.
//   startup_ms:           median wall time of a start with the data folder of an earlier one
//                         (goal: at most 250)
//   first_start_ms:       median wall time of a start on an empty data folder
//   floor_ms:             median wall time of the floor
//   first_frame_vs_floor: startup_ms / floor_ms
//   first_start_vs_floor: first_start_ms / floor_ms
//   phase_<name>_ms:      medians of the steps of the later starts, from their game.log line
//                         ("app: start-up ... ms: save 3, renderer 80, ...")
// Starts alternate between the game and the floor so both see the same load on the machine.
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
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/render/gl.h"
#include "engine/render/render_target.h"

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

// The steps of the last start logged in `log`: "app: start-up 212 ms: save 3, renderer 80, ...".
void ReadPhases(const std::filesystem::path& log, std::map<std::string, std::vector<double>>& phases) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (line.rfind("app: start-up ", 0) == 0) last = line;
  const std::size_t colon = last.find(": ", 5);
  if (colon == std::string::npos) return;
  std::stringstream steps(last.substr(colon + 2));
  std::string step;
  while (std::getline(steps, step, ',')) {
    const std::size_t space = step.find_last_of(' ');
    if (space == std::string::npos) continue;
    std::string name = step.substr(0, space);
    name.erase(0, name.find_first_not_of(' '));
    for (char& c : name) if (c == ' ') c = '_';
    phases[name].push_back(std::atof(step.c_str() + space + 1));
  }
}

void BM_ColdStart(benchmark::State& state) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("bench_startup_" + std::to_string(getpid()));
  std::vector<double> first, later, floor;
  std::map<std::string, std::vector<double>> phases;
  int run = 0;
  for (auto _ : state) {
    const std::filesystem::path data = base / std::to_string(run++);
    std::filesystem::create_directories(data);
    const std::vector<std::string> game = {PATCHLINGS_EXE, "--offscreen", "--frames", "1", "--data-dir", data.string()};
    const double a = TimedRun(game);
    const double f = TimedRun({g_self, "--floor"});
    const double b = TimedRun(game);
    if (a < 0.0 || b < 0.0 || f < 0.0) {
      state.SkipWithError("a start failed (no GL ES context, or the game exited with an error)");
      break;
    }
    first.push_back(a);
    later.push_back(b);
    floor.push_back(f);
    ReadPhases(data / "game.log", phases);
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  if (later.empty()) return;
  const double g = Median(later), a = Median(first), f = Median(floor);
  state.counters["startup_ms"] = g;
  state.counters["first_start_ms"] = a;
  state.counters["floor_ms"] = f;
  state.counters["first_frame_vs_floor"] = f > 0.0 ? g / f : 0.0;
  state.counters["first_start_vs_floor"] = f > 0.0 ? a / f : 0.0;
  for (const auto& [name, values] : phases) state.counters["phase_" + name + "_ms"] = Median(values);
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

// The floor: the same hidden offscreen window and GL ES 3.0 context the game makes, and one frame
// of the game's size cleared in the same 4x multisampled target, resolved and waited for. Nothing
// of the game's own: no shaders, meshes, font or textures.
int Floor() {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context || SDL_GL_MakeCurrent(window, context) != 0) return 1;
  {
    std::unique_ptr<engine::render::RenderTarget> target = engine::render::RenderTarget::Create({540, 960}, 4);
    if (!target) return 1;
    target->BindForDrawing();
    glViewport(0, 0, 540, 960);
    glClearColor(0.62f, 0.82f, 0.96f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    target->Resolve();
    glFinish();
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
