#include "app/app.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/icon_baker.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/render/device.h"
#include "engine/render/driver_pin.h"
#include "engine/store/save_lock.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/icon_registry.h"
#include "engine/view/scene_packet.h"
#include "game/core/content_loader.h"
#include "game/scenes/scene_list.h"

namespace app {
namespace {

// A slow or paused machine (a debugger stop, a dragged window) runs the game slower instead of
// making it jump.
constexpr float kMaxFrameTime = 0.25f;
// A headless run without --frames or a script still shows that the game starts and runs.
constexpr int kDefaultHeadlessFrames = 60;
constexpr int kDefaultOffscreenFrames = 180;


}  // namespace

App::App(Options options) : options_(std::move(options)) {}

App::~App() = default;

bool App::QuitRequested() const {
  return quit_ || (options_.frames && framesRun_ >= *options_.frames);
}

bool App::Start(std::string& error) {
  // Two games on one save would each overwrite the other's progress: the second one stops here,
  // before it touches the log or the save.
  std::string lockError;
  if (engine::SaveLock::Acquire(options_.dataDir / "save.lock", saveLock_, lockError) !=
      engine::SaveLock::Result::kHeld) {
    error = "app: the save in " + lockError;
    if (lockError.find("in use") == std::string::npos) error = "app: cannot lock the save: " + lockError;
    return false;
  }
  engine::SetLogFile(options_.dataDir / "game.log");
  store_ = engine::Store::Open(options_.dataDir / "save.db");
  engine::SetActivePrefs(store_.get());
  // A session that cannot be saved is not worth playing: say why and stop.
  if (const auto& problem = store_->SaveProblem()) {
    error = "app: " + *problem + " (" + (options_.dataDir / "save.db").string() + ")";
    return false;
  }

  if (options_.seed) {
    engine::Random::Seed(*options_.seed);
    engine::SystemRandom::SetSeedSource(*options_.seed);
  }
  if (options_.now) {
    engine::WallClock::TimePoint start;
    engine::ParseUtcIso8601(options_.now->c_str(), &start);  // checked by the option parser
    engine::WallClock::SetManual(start);
  }

  if (!options_.headless) {
    engine::render::DeviceOptions device;
    device.width = options_.width;
    device.height = options_.height;
    device.offscreen = options_.offscreen;
    device_ = engine::render::RenderDevice::Create(device);
    if (!device_) {
      error = "app: cannot start the renderer (see the render line above); --headless runs without one";
      return false;
    }
    engine::render::PinGlDrivers();
    glm::ivec2 size = device_->DrawableSize();
    engine::Screen::SetSize(size.x, size.y);
  } else {
    engine::Screen::SetSize(options_.width, options_.height);
  }

  BakeIcons();

  game::RegisterScenes();
  if (!engine::SceneManager::Load(game::kBootScene)) {
    error = "app: the boot scene is missing";
    return false;
  }
  return true;
}

void App::BakeIcons() {
  // Before any scene exists, so the first HUD already finds every picture. Headless runs register
  // the same ids without pixels.
  const auto start = std::chrono::steady_clock::now();
  IconBaker baker(device_.get());
  const IconBakeResult baked = baker.BakeCatalogue(game::ContentLoader::SharedCatalogue());
  if (device_) {
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char line[96];
    std::snprintf(line, sizeof line, "%d of %d icons drawn in %.0f ms", baked.rendered, baked.registered, ms);
    engine::LogInfo("app", line);
  }
}

void App::Frame(float dt) {
  if (device_ && !options_.offscreen) PumpEvents();
  engine::SceneManager::Frame(dt);
  if (engine::WallClock::IsManual()) engine::WallClock::Advance(dt);
  ++framesRun_;
  // A tapped key was held for exactly one frame.
  for (engine::Key k : keysToRelease_) engine::Input::FeedKeyUp(k);
  keysToRelease_.clear();
  if (device_) Render();
}

void App::Render() {
  engine::Scene* scene = engine::SceneManager::Active();
  if (!scene) return;
  engine::render::BuildScenePacket(*scene, packet_);
  device_->Render(packet_);
  device_->Present();
}

void App::RunFrames(int count) {
  for (int i = 0; i < count && !QuitRequested(); ++i) Frame(kScriptFrameTime);
}

void App::PointerDown(engine::Vector2 p) { engine::Input::FeedPointerDown(p); }
void App::PointerMove(engine::Vector2 p) { engine::Input::FeedPointerMove(p); }
void App::PointerUp(engine::Vector2 p) { engine::Input::FeedPointerUp(p); }

void App::KeyTap(engine::Key key) {
  engine::Input::FeedKeyDown(key);
  keysToRelease_.push_back(key);
}

void App::Focus(bool hasFocus) {
  if (hasFocus == hasFocus_) return;
  hasFocus_ = hasFocus;
  if (engine::Scene* scene = engine::SceneManager::Active()) scene->BroadcastFocus(hasFocus);
  // Losing focus is the last moment a phone promises us: the save goes to the main file now.
  if (!hasFocus && store_) store_->Checkpoint();
}

void App::PumpEvents() {
  SDL_Event e;
  const glm::ivec2 drawable = device_->DrawableSize();
  while (SDL_PollEvent(&e)) {
    // Mouse positions come in window points; the game works in drawable pixels (high-DPI screens
    // have more of those).
    auto toPixels = [&](int x, int y, Uint32 windowId) {
      int w = 0, h = 0;
      if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
      float sx = w > 0 ? static_cast<float>(drawable.x) / static_cast<float>(w) : 1.0f;
      float sy = h > 0 ? static_cast<float>(drawable.y) / static_cast<float>(h) : 1.0f;
      return engine::Vector2(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    };
    auto touchToPixels = [&](float x, float y) {
      return engine::Vector2(x * static_cast<float>(drawable.x), y * static_cast<float>(drawable.y));
    };
    switch (e.type) {
      case SDL_QUIT:
        Focus(false);
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Focus(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Focus(true);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          Focus(false);
          quit_ = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as touch events below; SDL's mouse copies of them would press twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          engine::Input::FeedPointerDown(toPixels(e.button.x, e.button.y, e.button.windowID));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          engine::Input::FeedPointerUp(toPixels(e.button.x, e.button.y, e.button.windowID));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          engine::Input::FeedPointerMove(toPixels(e.motion.x, e.motion.y, e.motion.windowID));
        break;
      case SDL_FINGERDOWN:
        engine::Input::FeedPointerDown(touchToPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        engine::Input::FeedPointerMove(touchToPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        engine::Input::FeedPointerUp(touchToPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat) {
          engine::Key k = engine::KeyFromName(SDL_GetKeyName(e.key.keysym.sym));
          if (k != engine::Key::Unknown) engine::Input::FeedKeyDown(k);
        }
        break;
      case SDL_KEYUP: {
        engine::Key k = engine::KeyFromName(SDL_GetKeyName(e.key.keysym.sym));
        if (k != engine::Key::Unknown) engine::Input::FeedKeyUp(k);
        break;
      }
      default:
        break;
    }
  }
  // The window may have been resized: the scene lays out for what will be drawn.
  glm::ivec2 size = device_->DrawableSize();
  if (size.x != engine::Screen::width() || size.y != engine::Screen::height())
    engine::Screen::SetSize(size.x, size.y);
}

void App::RunWindowed() {
  Uint64 last = SDL_GetPerformanceCounter();
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!QuitRequested()) {
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    Frame(std::clamp(dt, 0.0f, kMaxFrameTime));
    // Without vsync (some drivers ignore it) honour the frame rate the game asked for.
    int target = engine::Time().targetFrameRate;
    if (target > 0) {
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
      double wait = 1.0 / target - spent;
      if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000.0 * 0.9));
    }
  }
}

bool App::Finish() {
  // Quitting is the last focus loss: the game saves the way it does when the phone sleeps.
  Focus(false);
  if (store_) store_->Checkpoint();
  engine::SceneManager::Unload();
  bool printed = true;
  if (options_.dumpStore && store_) {
    std::cout << store_->DumpJson().dump(2) << std::endl;
    // A full device or a closed pipe: whoever asked for the dump did not get it.
    if (!std::cout) {
      engine::LogError("app", "cannot write the store dump to stdout");
      printed = false;
    }
  }
  // The pictures die with the device's textures.
  engine::IconRegistry::Clear();
  device_.reset();
  engine::SetActivePrefs(nullptr);
  store_.reset();
  engine::SetLogFile({});
  saveLock_.reset();
  return printed;
}

int App::Run() {
  std::string error;
  Script script;
  if (options_.script && !script.Load(*options_.script, error)) {
    std::cerr << error << "\n";
    return kExitUsage;
  }
  if (!Start(error)) {
    engine::LogError("app", error);
    Finish();
    return kExitFailure;
  }
  if (options_.script) {
    script.Run(*this);
  } else if (options_.headless || options_.offscreen) {
    RunFrames(options_.frames.value_or(options_.headless ? kDefaultHeadlessFrames : kDefaultOffscreenFrames));
  } else {
    RunWindowed();
  }
  // The picture is of the last frame, taken before the scene goes away.
  bool wrote = true;
  if (options_.screenshot && device_) {
    wrote = device_->SavePng(*options_.screenshot);
    if (!wrote) engine::LogError("app", "could not write the screenshot " + options_.screenshot->string());
  }
  const bool printed = Finish();
  return wrote && printed ? kExitOk : kExitFailure;
}

int RunPatchlings(const std::vector<std::string>& args) {
  ParseResult parsed = ParseOptions(args);
  if (!parsed.ok()) {
    std::cerr << "patchlings: " << parsed.error << "\n";
    return kExitUsage;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::cout << UsageText();
    return kExitOk;
  }
  if (o.headless && o.offscreen) {
    std::cerr << "patchlings: --headless and --offscreen do not go together (offscreen renders)\n";
    return kExitUsage;
  }
  if (o.headless && o.screenshot) {
    std::cerr << "patchlings: --screenshot needs a rendering run (drop --headless, add --offscreen)\n";
    return kExitUsage;
  }
  App app(o);
  return app.Run();
}

}  // namespace app
