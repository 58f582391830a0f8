// The renderer on a busy farm frame, offscreen at the phone's 540x960, built like the Main scene:
// a wide grass ground with a meadow inside a fence of posts and rails, trees and nests around it,
// 50 animals of 12 primitive parts each with their blob shadows (one outlined, as when picked up),
// 200 particle sprites, name tags, and a HUD's worth of panels, icons and texts.
//   fps:        frames per second, from the median frame (Render + Present, which waits for the frame)
//   empty_fps:  the same for an empty frame (one pass that only clears) on the same device, drawn
//               between the farm frames so both see the same load on the machine
//   frame_vs_empty: the median farm frame over the median empty frame (goal: at most 4 at 4x MSAA);
//               the fixed cost of a frame (clear, resolve, present) is the floor it is measured from
//   draw_calls: GL draw calls per frame (instancing should keep this at a few dozen, not hundreds)
//   cpu_ms:     CPU time of every thread per frame, the driver's rasterizer threads included; steadier
//               than fps when other programs share the machine, and what a phone's battery pays
//   allocs_per_frame: C++ heap allocations per steady frame (budget: 0; the driver's own are not seen)
//   raster_threads: the software rasterizer's threads (LP_NUM_THREADS), see below
// The argument is the MSAA sample count, to see what antialiasing costs on this GPU.
//
// The GPU here is Mesa's llvmpipe, which rasterizes on as many threads as the machine has cores
// unless told otherwise. On a 15-core machine that is a GPU no phone has, and the frame against the
// empty frame swings with how many cores happen to be free. The benchmark pins it to 2 threads, a
// small phone's worth, beside the thread that calls GL (the game's own), so the figures are
// repeatable and honest for a 2-core phone-like machine. An LP_NUM_THREADS already in the
// environment wins, to see how the frame scales; raster_threads says which was used.
// BENCH_RENDER_PNG=/tmp/farm writes /tmp/farm_msaa<N>.png of the frame after the run.
// BENCH_RENDER_LEAVE_OUT=letters leaves kinds of things out of the farm frame, to see what each
// costs: a the animals, o the outline, g the ground, f the fence, s the trees and nests, h the
// shadows, b the sprites, t the name tags, u the HUD.
//
// Wall-clock figures on a shared machine swing by more than most changes to the frame, so two builds
// are best compared by what they execute: --frames=N runs exactly N timed iterations (one farm frame
// and one empty frame each) per sample count instead of timing for two seconds, and
//   perf stat -e instructions:u build/release/bench/bench_render --frames=N --benchmark_filter=/4/
// for two values of N gives, from the difference, the instructions of N1 - N2 iterations, every
// thread (the rasterizer's too) included. On a machine without hardware counters (a VM),
// valgrind --tool=callgrind --smc-check=all counts the same (the "summary:" line of its output;
// slow, so N of 4 and 8), the driver's generated code included.
#include <benchmark/benchmark.h>

#include "bench/fixed_frames.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/camera_math.h"
#include "engine/render/device.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every C++ allocation of the program, so a frame that allocates shows up.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine::render;
using engine::math::LookRotation;
using engine::math::MakePerspective;
using engine::math::MakeViewMatrix;
using engine::math::WorldToScreen;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

glm::mat4 Trs(glm::vec3 t, glm::quat r, glm::vec3 s) {
  return glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
}

// Body, head, two ears, two eyes (an eyeball with its pupil, as the catalogue's heads have) and
// four legs.
constexpr int kPartsPerAnimal = 12;
void AddAnimal(CameraPass& pass, glm::vec3 at, float yaw, glm::vec4 body, glm::vec4 accent, Shading shading) {
  const glm::mat4 root = glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
  const glm::quat none(1, 0, 0, 0);
  auto add = [&](Primitive p, glm::vec3 t, glm::quat r, glm::vec3 s, glm::vec4 c) {
    pass.meshes.push_back({{p, shading}, root * Trs(t, r, s), c});
  };
  add(Primitive::Sphere, {0, 0.55f, 0}, none, {0.9f, 0.75f, 1.1f}, body);
  add(Primitive::Sphere, {0, 0.95f, 0.5f}, none, glm::vec3(0.6f), body);
  add(Primitive::Cone, {0.18f, 1.3f, 0.5f}, glm::angleAxis(-0.3f, glm::vec3(0, 0, 1)), {0.22f, 0.12f, 0.22f}, accent);
  add(Primitive::Cone, {-0.18f, 1.3f, 0.5f}, glm::angleAxis(0.3f, glm::vec3(0, 0, 1)), {0.22f, 0.12f, 0.22f}, accent);
  for (float side : {0.12f, -0.12f}) {
    add(Primitive::Sphere, {side, 1.0f, 0.78f}, none, glm::vec3(0.09f), {0.98f, 0.98f, 0.97f, 1});
    add(Primitive::Sphere, {side, 1.009f, 0.807f}, none, glm::vec3(0.045f), {0.1f, 0.08f, 0.09f, 1});
  }
  for (int leg = 0; leg < 4; ++leg) {
    add(Primitive::Cylinder, {leg % 2 ? 0.25f : -0.25f, 0.15f, leg / 2 ? 0.3f : -0.3f}, none, {0.18f, 0.09f, 0.18f},
        accent);
  }
  pass.shadows.push_back({at, 0.8f, 0.5f});
}

// Posts about a metre apart with a cap each, and two rails along every side.
void AddFence(CameraPass& pass, glm::vec2 low, glm::vec2 high) {
  const glm::vec4 post{0.78f, 0.58f, 0.37f, 1};
  const glm::vec4 rail{0.89f, 0.70f, 0.48f, 1};
  const glm::quat none(1, 0, 0, 0);
  const glm::vec3 corners[] = {{low.x, 0, low.y}, {high.x, 0, low.y}, {high.x, 0, high.y}, {low.x, 0, high.y}};
  for (int side = 0; side < 4; ++side) {
    const glm::vec3 from = corners[side];
    const glm::vec3 to = corners[(side + 1) % 4];
    const float length = glm::distance(from, to);
    const int posts = static_cast<int>(std::round(length));
    for (int i = 0; i < posts; ++i) {
      const glm::vec3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(posts));
      pass.meshes.push_back({{Primitive::Cylinder, Shading::Smooth}, Trs(p + glm::vec3(0, 0.38f, 0), none, {0.16f, 0.38f, 0.16f}), post});
      pass.meshes.push_back({{Primitive::Cone, Shading::Smooth}, Trs(p + glm::vec3(0, 0.82f, 0), none, {0.17f, 0.06f, 0.17f}), post});
    }
    const glm::vec3 mid = (from + to) * 0.5f;
    const glm::quat yaw = glm::angleAxis(side % 2 == 0 ? 0.0f : 1.5707963f, glm::vec3(0, 1, 0));
    for (float h : {0.3f, 0.6f}) {
      pass.meshes.push_back({{Primitive::Box, Shading::Flat}, Trs(mid + glm::vec3(0, h, 0), yaw, {length, 0.09f, 0.05f}), rail});
    }
  }
}

// Three nests of twigs along the far fence and round trees outside it, each with its shadow.
void AddScenery(CameraPass& pass) {
  const glm::quat none(1, 0, 0, 0);
  for (float x : {-2.6f, 0.0f, 2.6f}) {
    const glm::vec3 at{x, 0, 9.0f};
    pass.meshes.push_back({{Primitive::Cylinder, Shading::Smooth}, Trs(at + glm::vec3(0, 0.06f, 0), none, {0.95f, 0.06f, 0.95f}),
                           {0.73f, 0.54f, 0.29f, 1}});
    for (int i = 0; i < 10; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 10.0f;
      pass.meshes.push_back({{Primitive::Sphere, Shading::Flat},
                             Trs(at + glm::vec3(0.42f * std::cos(a), 0.13f, 0.42f * std::sin(a)), none, {0.3f, 0.2f, 0.3f}),
                             {0.89f, 0.75f, 0.47f, 1}});
    }
    pass.shadows.push_back({at, 0.65f, 0.35f});
  }
  const glm::vec3 trees[] = {{-8.0f, 0, 6.0f}, {8.0f, 0, 3.0f}, {-8.5f, 0, -1.5f}, {8.5f, 0, -4.5f}, {-3.0f, 0, 12.0f}, {3.5f, 0, 12.5f}};
  for (const glm::vec3& at : trees) {
    pass.meshes.push_back({{Primitive::Cylinder, Shading::Smooth}, Trs(at + glm::vec3(0, 0.5f, 0), none, {0.3f, 0.5f, 0.3f}),
                           {0.60f, 0.42f, 0.26f, 1}});
    pass.meshes.push_back({{Primitive::Sphere, Shading::Flat}, Trs(at + glm::vec3(0, 1.45f, 0), none, {1.5f, 1.35f, 1.5f}),
                           {0.31f, 0.66f, 0.35f, 1}});
    pass.meshes.push_back({{Primitive::Sphere, Shading::Flat}, Trs(at + glm::vec3(0.35f, 2.05f, 0.1f), none, {0.9f, 0.85f, 0.9f}),
                           {0.31f, 0.66f, 0.35f, 1}});
    pass.shadows.push_back({at, 0.9f, 0.4f});
  }
}

struct FarmFrame {
  FramePacket packet;
  std::vector<std::string> names;

  FarmFrame() {
    const char* leave_out = std::getenv("BENCH_RENDER_LEAVE_OUT");
    const std::string_view left_out = leave_out ? leave_out : "";
    auto on = [&](char kind) { return left_out.find(kind) == std::string_view::npos; };
    packet.size = {kWidth, kHeight};
    CameraPass pass;
    const glm::vec3 eye{0, 11, -13};
    pass.view = MakeViewMatrix(eye, LookRotation(glm::vec3(0, 0, 2) - eye));
    pass.projection = MakePerspective(45.0f, static_cast<float>(kWidth) / kHeight, 0.1f, 100.0f);
    pass.clear = glm::vec4(0.62f, 0.82f, 0.96f, 1.0f);
    const glm::quat none(1, 0, 0, 0);
    // Grass to the horizon and a lighter meadow a hair above it: two layers over most of the frame.
    if (on('g')) {
      pass.meshes.push_back({{Primitive::Box, Shading::Smooth}, Trs({0, -0.5f, 0}, none, {60, 1, 60}),
                             {0.49f, 0.76f, 0.42f, 1}});
      pass.meshes.push_back({{Primitive::Box, Shading::Smooth}, Trs({0, -0.495f, 2}, none, {13, 1, 16}),
                             {0.57f, 0.83f, 0.48f, 1}});
    }
    if (on('f')) AddFence(pass, {-5.5f, -6.0f}, {5.5f, 10.0f});
    if (on('s')) AddScenery(pass);
    const glm::vec4 palette[] = {{0.98f, 0.85f, 0.9f, 1}, {0.95f, 0.9f, 0.65f, 1}, {0.7f, 0.85f, 0.98f, 1},
                                 {0.8f, 0.95f, 0.8f, 1},  {0.9f, 0.8f, 0.98f, 1}};
    const int animals = on('a') ? 50 : 0;
    for (int i = 0; i < animals; ++i) {
      const glm::vec3 at{static_cast<float>(i % 5) * 2.2f - 4.4f, 0.0f, static_cast<float>(i / 5) * 1.6f - 5.0f};
      AddAnimal(pass, at, 3.1f + 0.3f * std::sin(static_cast<float>(i)), palette[i % 5], glm::vec4(glm::vec3(palette[(i + 2) % 5]) * 0.8f, 1.0f),
                i % 3 == 0 ? Shading::Flat : Shading::Smooth);
    }
    // The picked-up animal, in the middle of the frame: its parts again, ringed.
    if (animals > 0 && on('o')) {
      const auto picked = pass.meshes.end() - animals * kPartsPerAnimal + 37 * kPartsPerAnimal;
      pass.AddOutline(std::vector<MeshDraw>(picked, picked + kPartsPerAnimal), {1.0f, 0.88f, 0.4f, 1}, 3.0f);
    }
    for (int i = 0; i < (on('b') ? 200 : 0); ++i) {
      const float t = static_cast<float>(i);
      pass.billboards.push_back({{std::sin(t * 1.3f) * 5.0f, 0.5f + std::fmod(t * 0.37f, 3.0f), std::cos(t * 0.7f) * 8.0f},
                                 0.3f, {1.0f, 0.5f, 0.6f, 0.9f}, static_cast<SpriteShape>(i % kSpriteShapeCount)});
    }
    for (int i = 0; i < 15; ++i) names.push_back("Fluffy " + std::to_string(i + 1));
    for (int i = 0; i < (on('t') ? 15 : 0); ++i) {
      pass.texts.push_back({{static_cast<float>(i % 5) * 2.2f - 4.4f, 1.8f, static_cast<float>(i / 5) * 1.6f - 5.0f},
                            names[static_cast<std::size_t>(i)], 0.35f, {1, 1, 1, 1}});
    }
    if (!on('h')) pass.shadows.clear();
    packet.passes.push_back(std::move(pass));
    if (!on('u')) return;

    // HUD: a top bar with counters, a column of buttons, and a bottom panel with a card.
    auto quad = [&](glm::vec4 rect, glm::vec4 color, float radius) {
      UiQuad q;
      q.rect = rect;
      q.color = color;
      q.cornerRadius = radius;
      packet.ui.emplace_back(q);
    };
    auto text = [&](glm::vec4 rect, const char* s, float size, HAlign align) {
      UiText t;
      t.rect = rect;
      t.text = s;
      t.size = size;
      t.color = {0.35f, 0.25f, 0.2f, 1};
      t.hAlign = align;
      t.vAlign = VAlign::Middle;
      t.wrap = true;
      packet.ui.emplace_back(t);
    };
    quad({12, 12, 516, 72}, {1, 1, 1, 0.85f}, 20);
    quad({24, 20, 56, 56}, {1, 0.78f, 0.2f, 1}, 28);
    text({90, 12, 200, 72}, "12,480", 36, HAlign::Left);
    text({300, 12, 216, 72}, "Level <color=#FF7A9A>7</color>", 30, HAlign::Right);
    for (int i = 0; i < 5; ++i) {
      const float y = 120.0f + static_cast<float>(i) * 84.0f;
      quad({460, y, 68, 68}, {1, 1, 1, 0.9f}, 18);
      quad({472, y + 12, 44, 44}, palette[i], 10);
    }
    quad({20, 700, 500, 240}, {1, 0.97f, 0.92f, 0.95f}, 28);
    quad({40, 720, 160, 160}, {0.95f, 0.88f, 0.9f, 1}, 18);
    text({220, 720, 280, 140},
         "A fluffy <color=#E0527A>Bunny</color> hatched from a very warm egg! Tap it to give it a name.", 24,
         HAlign::Left);
    quad({320, 870, 180, 52}, {0.45f, 0.78f, 0.45f, 1}, 26);
    text({320, 870, 180, 52}, "Hatch!", 28, HAlign::Center);
  }
};

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The rasterizer threads every device of this program gets; read by the driver when the first
// context is made.
int PinRasterThreads() {
  setenv("LP_NUM_THREADS", "2", /*overwrite=*/0);
  return std::atoi(std::getenv("LP_NUM_THREADS"));
}

void BM_RenderFarmFrame(benchmark::State& state) {
  static const int raster_threads = PinRasterThreads();
  DeviceOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.offscreen = true;
  options.msaa = static_cast<int>(state.range(0));
  std::unique_ptr<RenderDevice> device = RenderDevice::Create(options);
  if (!device) {
    state.SkipWithError("no GL ES 3 context");
    return;
  }
  FarmFrame frame;
  FramePacket empty;
  empty.size = frame.packet.size;
  {
    CameraPass pass;
    pass.view = frame.packet.passes[0].view;
    pass.projection = frame.packet.passes[0].projection;
    pass.clear = frame.packet.passes[0].clear;
    empty.passes.push_back(std::move(pass));
  }
  // The first frames compile shader variants in the driver; they are not what a player sees.
  for (int i = 0; i < 3; ++i) {
    device->Render(frame.packet);
    device->Present();
    device->Render(empty);
    device->Present();
  }
  auto timed = [&](const FramePacket& packet) {
    const auto start = std::chrono::steady_clock::now();
    device->Render(packet);
    device->Present();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> seconds, emptySeconds;
  seconds.reserve(100000);
  emptySeconds.reserve(100000);
  double cpu = 0.0;
  long allocations = 0;
  int drawCalls = 0;
  for (auto _ : state) {
    const long allocations_before = g_allocations.load();
    const double cpu_before = ProcessCpuSeconds();
    seconds.push_back(timed(frame.packet));
    cpu += ProcessCpuSeconds() - cpu_before;
    drawCalls = device->LastDrawCalls();
    allocations += g_allocations.load() - allocations_before;
    state.PauseTiming();
    emptySeconds.push_back(timed(empty));
    state.ResumeTiming();
  }
  // BENCH_RENDER_PNG=prefix keeps a picture of the frame per sample count, to compare looks.
  if (const char* prefix = std::getenv("BENCH_RENDER_PNG")) {
    device->Render(frame.packet);  // the last frame drawn was the empty one
    device->Present();
    device->SavePng(std::string(prefix) + "_msaa" + std::to_string(state.range(0)) + ".png");
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double farm = median(seconds);
  const double bare = median(emptySeconds);
  state.counters["fps"] = farm > 0.0 ? 1.0 / farm : 0.0;
  state.counters["empty_fps"] = bare > 0.0 ? 1.0 / bare : 0.0;
  state.counters["frame_vs_empty"] = bare > 0.0 ? farm / bare : 0.0;
  state.counters["draw_calls"] = drawCalls;
  state.counters["raster_threads"] = raster_threads;
  state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(std::max<std::size_t>(seconds.size(), 1));
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(seconds.size(), 1));
}
}  // namespace

int main(int argc, char** argv) {
  return bench::RunFrameBenchmark(argc, argv, "BM_RenderFarmFrame", BM_RenderFarmFrame, {0, 2, 4}, benchmark::kMillisecond);
}
