#include "app/app.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/ack_log.h"
#include "app/autoplay.h"
#include "app/icon_baker.h"
#include "app/save_command.h"
#include "app/window_fit.h"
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
#include "game/core/game_properties.h"
#include "game/services/device_input.h"
#include "game/services/haptics.h"
#include "game/scenes/farm_builder.h"
#include "game/scenes/farm_state.h"
#include "game/scenes/scene_list.h"

namespace app {
namespace {

// A slow or paused machine (a debugger stop, a dragged window) runs the game slower instead of
// making it jump.
constexpr float kMaxFrameTime = 0.25f;
// A headless run without --frames or a script still shows that the game starts and runs.
constexpr int kDefaultHeadlessFrames = 60;
constexpr int kDefaultOffscreenFrames = 180;
// Pictures drawn per frame after the first: about 3 ms each here, so all of them are there within
// half a second, long before a player can open the book, without a frame that stalls.
constexpr int kIconsPerFrame = 3;

std::string NoDisplayMessage() {
  return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); add --offscreen to "
         "render without a window, or --headless to run without drawing";
}

bool HasDisplayVariable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// SDL falls back to drivers that show nothing when there is no display server; a window there would
// run unseen for ever.
bool WindowIsInvisible() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The room a window has on its display: the usable area (without task bars and docks) less the
// window's own frame, once there is a window to ask.
SDL_Rect UsableRoom(SDL_Window* window) {
  SDL_Rect usable{};
  const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return SDL_Rect{};
  int top = 0, left = 0, bottom = 0, right = 0;
  if (window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    usable.x += left;
    usable.y += top;
    usable.w -= left + right;
    usable.h -= top + bottom;
  }
  return usable;
}

// The first window keeps the asked-for shape but fits the screen's usable area and sits in its
// middle; the user may resize it later, not below the minimum.
void PlaceFirstWindow(int width, int height) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return;
  const SDL_Rect room = UsableRoom(window);
  const WindowFit fit = FitWindow(width, height, room.w, room.h);
  SDL_SetWindowMinimumSize(window, fit.minWidth, fit.minHeight);
  if (room.w <= 0 || room.h <= 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w != fit.width || h != fit.height) SDL_SetWindowSize(window, fit.width, fit.height);
  SDL_SetWindowPosition(window, room.x + std::max(0, (room.w - fit.width) / 2),
                        room.y + std::max(0, (room.h - fit.height) / 2));
  if (fit.width != width || fit.height != height) {
    engine::LogInfo("app", "window " + std::to_string(fit.width) + "x" + std::to_string(fit.height) +
                               " to fit the screen's " + std::to_string(room.w) + "x" + std::to_string(room.h));
  }
}

// One JSON object, one line or indented; text that is not UTF-8 is replaced rather than thrown on.
std::string JsonText(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A scripted player's hands: the script's own pointer and frames, so a tap is seen exactly as
// `press` / `release` lines would be.
game::PlayerHands HandsOf(ScriptTarget& target) {
  game::PlayerHands hands;
  hands.press = [&target](engine::Vector2 p) { target.PointerDown(p); };
  hands.release = [&target](engine::Vector2 p) { target.PointerUp(p); };
  hands.frames = [&target](int n) { target.RunFrames(n); };
  return hands;
}

bool ParseCount(std::string_view text, int& out) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

App::App(Options options) : options_(std::move(options)) {
  // An autoplayed session lasts its minutes of 1/60 s frames (or --frames, when that is shorter).
  if (options_.autoplay) {
    const int frames = *options_.autoplay * 60 * static_cast<int>(1.0f / kScriptFrameTime + 0.5f);
    options_.frames = options_.frames ? std::min(*options_.frames, frames) : frames;
  }
}

App::~App() = default;

bool App::QuitRequested() const {
  return quit_ || (options_.frames && framesRun_ >= *options_.frames);
}

bool App::Start(std::string& error) {
  // A save that cannot be written would be lost at the end of the run: better to say so now.
  const std::string folder = options_.dataDir.string();
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec || !std::filesystem::is_directory(options_.dataDir)) {
    error = "cannot use the data folder " + folder + " (" + (ec ? ec.message() : std::string("not a folder")) +
            "); choose another with --data-dir";
    return false;
  }
  // Two games on one save would each overwrite the other's progress: the second one stops here,
  // before it touches the log or the save.
  std::string lockError;
  if (engine::SaveLock::Acquire(options_.dataDir / "save.lock", saveLock_, lockError) !=
      engine::SaveLock::Result::kHeld) {
    error = "the save in " + lockError;
    if (lockError.find("in use") == std::string::npos)
      error = "cannot use the data folder " + folder + " (" + lockError + "); choose another with --data-dir";
    return false;
  }
  engine::SetLogFile(options_.dataDir / "game.log");
  store_ = OpenSave(options_.dataDir);
  startup_.End("save");
  engine::SetActivePrefs(store_.get());
  // A session that cannot be saved is not worth playing: say why and stop.
  if (const auto& problem = store_->SaveProblem()) {
    error = *problem + " (" + (options_.dataDir / "save.db").string() + "); choose another folder with --data-dir";
    return false;
  }
  if (options_.ack) {
    ackLog_ = AckLog::Open(*options_.ack, error);
    if (!ackLog_) return false;
    ackLog_->Watch(*store_);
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
    // Without a display server there is nothing to open a window on; SDL would probe every driver
    // (noisily) and settle on one that shows nothing. A chosen SDL_VIDEODRIVER is left to try.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!options_.offscreen && !HasDisplayVariable() && !(driver && *driver)) {
      error = NoDisplayMessage();
      return false;
    }
    engine::render::DeviceOptions device;
    device.width = options_.width;
    device.height = options_.height;
    device.offscreen = options_.offscreen;
    // Compiled shaders and the baked font: rebuilt whenever missing, stale or unreadable.
    device.cacheFolder = options_.dataDir / "cache";
    if (!options_.offscreen && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      // Held until the end, so the window is made at a size the screen has room for (the frame is
      // taken off once the window exists).
      videoHeld_ = true;
      const SDL_Rect room = UsableRoom(nullptr);
      const WindowFit fit = FitWindow(options_.width, options_.height, room.w, room.h);
      device.width = fit.width;
      device.height = fit.height;
    }
    device_ = engine::render::RenderDevice::Create(device);
    if (!device_) {
      error = !options_.offscreen && !HasDisplayVariable()
                  ? NoDisplayMessage()
                  : "cannot start the renderer (see the render line above); --headless runs without one";
      return false;
    }
    engine::render::PinGlDrivers();
    startup_.End("renderer");
    if (!options_.offscreen) {
      if (WindowIsInvisible()) {
        error = NoDisplayMessage();
        return false;
      }
      PlaceFirstWindow(options_.width, options_.height);
      StartDevices();
    }
    glm::ivec2 size = device_->DrawableSize();
    engine::Screen::SetSize(size.x, size.y);
  } else {
    engine::Screen::SetSize(options_.width, options_.height);
  }

  game::ContentLoader::SharedCatalogue();
  startup_.End("content");
  QueueIcons();
  startup_.End("icons");

  game::RegisterScenes();
  // The boot scene loads the game scene from its start, within this call: the script's first
  // command and the first picture already meet the farm.
  if (!engine::SceneManager::Load(game::kBootScene)) {
    error = "the boot scene is missing";
    return false;
  }
  startup_.End("scene");
  return true;
}

void App::AddCommands(Script& script) {
  const bool rendering = !options_.headless;
  script.AddCommand({"screenshot", "screenshot FILE",
                     [this, rendering](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       if (args.size() != 1) return "expected one file name";
                       if (!rendering) return "a headless run draws nothing (use --offscreen for pictures)";
                       out = [this, file = std::filesystem::path(args[0])](ScriptTarget&) { Screenshot(file); };
                       return {};
                     }});
  script.AddCommand({"pad-axis", "pad-axis X Y",
                     [](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       float x = 0, y = 0;
                       if (args.size() != 2 || !ParseScriptFloat(args[0], x) || !ParseScriptFloat(args[1], y) ||
                           std::fabs(x) > 1.0f || std::fabs(y) > 1.0f)
                         return "expected two stick axes from -1 to 1 (y up)";
                       // Held until the next pad-axis, like a thumb resting on the stick.
                       out = [axes = engine::Vector2(x, y)](ScriptTarget&) { engine::Input::FeedPadAxis(axes); };
                       return {};
                     }});
  script.AddCommand({"pad", "pad a|b",
                     [this](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       if (args.size() != 1 || (args[0] != "a" && args[0] != "b")) return "expected the button a or b";
                       if (args[0] == "b") {
                         out = [](ScriptTarget&) { game::CloseOpenPanel(); };
                       } else {
                         // A tap where the pointer is: pressed for the next frame, released after it.
                         out = [this](ScriptTarget&) {
                           engine::Input::FeedPointerDown(engine::Input::PointerPosition());
                           padTapHeld_ = true;
                         };
                       }
                       return {};
                     }});
  script.AddCommand({"dump-state", "dump-state",
                     [this](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       if (!args.empty()) return "takes no arguments";
                       out = [this](ScriptTarget&) { PrintState(); };
                       return {};
                     }});
  // The player's taps, through the real HUD and the real pointer.
  script.AddCommand({"hatch", "hatch", [](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       if (!args.empty()) return "takes no arguments";
                       out = [](ScriptTarget& target) {
                         if (!game::HatchFirstRipeEgg(HandsOf(target)))
                           engine::LogInfo("script", "hatch: nothing hatched (no egg was ripe)");
                       };
                       return {};
                     }});
  script.AddCommand({"tap-egg", "tap-egg N",
                     [](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       int n = 0;
                       if (args.size() != 1 || !ParseCount(args[0], n) || n < 1) return "expected an egg number from 1";
                       out = [n](ScriptTarget& target) { game::TapEgg(n, HandsOf(target)); };
                       return {};
                     }});
  script.AddCommand({"tap", "tap NAME", [](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       if (args.size() != 1) return "expected one object name";
                       out = [name = std::string(args[0])](ScriptTarget& target) {
                         game::TapWidget(name, HandsOf(target));
                       };
                       return {};
                     }});
  script.AddCommand({"kick", "kick", [](std::span<const std::string_view> args, Script::Action& out) -> std::string {
                       if (!args.empty()) return "takes no arguments";
                       out = [](ScriptTarget& target) { game::TapWidget("KickButton", HandsOf(target)); };
                       return {};
                     }});
}

void App::Screenshot(const std::filesystem::path& file) {
  if (!device_) return;
  // Before any frame ran, the picture is of the scene as loaded.
  if (framesRun_ == 0) Render();
  if (!device_->SavePng(file)) {
    engine::LogError("app", "could not write the screenshot " + file.string());
    failed_ = true;
  }
}

void App::PrintState() {
  engine::Scene* scene = engine::SceneManager::Active();
  const nlohmann::json state = scene ? game::DumpFarmState(*scene) : nlohmann::json::object();
  std::cout << JsonText(state, -1) << '\n' << std::flush;
}

void App::QueueIcons() {
  // Before any scene exists, so the first HUD already finds every id. The pictures themselves are
  // drawn from the second frame on, a few a frame, and at once when something shows one first.
  icons_ = std::make_unique<IconBaker>(device_.get());
  icons_->QueueCatalogue(game::ContentLoader::SharedCatalogue());
  // The egg panel shows the egg the player tapped, in its rarity's shell.
  const game::GameProperties& properties = game::ContentLoader::SharedProperties();
  for (int rarity = 0; rarity < game::kRareTypeCount; ++rarity) {
    const game::RareTypeClass& type = properties.GetType(rarity);
    icons_->QueuePicture(type.EggSprite, game::EggTemplate(rarity), "the " + type.TypeName + " egg");
  }
}

void App::BakeSomeIcons() {
  if (!icons_ || !icons_->HasQueued()) return;
  icons_->BakeQueued(kIconsPerFrame);
  if (!icons_->HasQueued()) {
    char line[96];
    std::snprintf(line, sizeof line, "%d of %d icons drawn in %.0f ms", icons_->Result().rendered,
                  icons_->Result().registered, icons_->BakeMs());
    engine::LogInfo("app", line);
  }
}

void App::Frame(float dt) {
  if (device_ && !options_.offscreen) PumpEvents();
  // Escape closes the open panel; on the farm itself it leaves the game the way closing the window
  // does (a script's `key escape` too).
  if (engine::Input::KeyPressed(engine::Key::Escape) && !game::CloseOpenPanel()) {
    Focus(false);
    quit_ = true;
  }
  engine::SceneManager::Frame(dt);
  if (engine::WallClock::IsManual()) engine::WallClock::Advance(dt);
  ++framesRun_;
  // A rolling backup every ten minutes of play (and one at quit).
  playSinceBackup_ += dt;
  if (playSinceBackup_ >= kBackupEverySeconds && store_) {
    playSinceBackup_ = 0;
    store_->RollBackup(BackupDir(options_.dataDir));
  }
  // Writes a full disk refused are tried again now and then, so the notice goes and the progress
  // reaches the file soon after room is made, even if the player changes nothing meanwhile.
  if (store_ && store_->HasUnsavedWrites() && (sinceSaveRetry_ += dt) >= kRetryUnsavedSeconds) {
    sinceSaveRetry_ = 0;
    store_->SaveUnsavedWrites();
  }
  // A tapped key was held for exactly one frame.
  for (engine::Key k : keysToRelease_) engine::Input::FeedKeyUp(k);
  keysToRelease_.clear();
  if (std::exchange(padTapHeld_, false)) engine::Input::FeedPointerUp(engine::Input::PointerPosition());
  if (device_) Render();
  if (framesRun_ == 1) {
    startup_.End("first frame");
    engine::LogInfo("app", startup_.Line());
  } else {
    BakeSomeIcons();
  }
}

void App::StartDevices() {
  // A gamepad plays the stick and the taps on a desktop; its rumble, or the phone's own motor, marks
  // the moments the game asks for. Neither is needed: without them the game runs as before.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
    engine::LogInfo("app", std::string("no gamepad or vibration support: ") + SDL_GetError());
    return;
  }
  devicesHeld_ = true;
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  if (SDL_NumHaptics() > 0) {
    haptic_ = SDL_HapticOpen(0);
    if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
      SDL_HapticClose(haptic_);
      haptic_ = nullptr;
    }
  }
  game::Haptics::SetDevice([this](float strength, int ms) {
    if (controller_) {
      const auto level = static_cast<Uint16>(strength * 65535.0f);
      SDL_GameControllerRumble(controller_, level, level, static_cast<Uint32>(ms));
    } else if (haptic_) {
      SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(ms));
    }
  });
}

void App::StopDevices() {
  game::Haptics::SetDevice({});
  if (controller_) SDL_GameControllerClose(controller_);
  if (haptic_) SDL_HapticClose(haptic_);
  controller_ = nullptr;
  haptic_ = nullptr;
  if (std::exchange(devicesHeld_, false)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void App::Render() {
  engine::Scene* scene = engine::SceneManager::Active();
  if (!scene) return;
  engine::render::BuildScenePacket(*scene, packet_);
  // A picture about to be seen for the first time is drawn now, not left blank for a frame.
  if (icons_) icons_->BakeShown(packet_);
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
      case SDL_CONTROLLERDEVICEADDED:
        if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
          SDL_GameControllerClose(controller_);
          controller_ = nullptr;
          engine::Input::FeedPadAxis({0.0f, 0.0f});
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          engine::Vector2 axes = engine::Input::PadAxis();
          const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
          // The pad's y grows downward; the stick's grows up.
          if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) axes.x = v;
          else axes.y = -v;
          engine::Input::FeedPadAxis(axes);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) engine::Input::FeedPointerDown(engine::Input::PointerPosition());
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) game::CloseOpenPanel();
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) engine::Input::FeedPointerUp(engine::Input::PointerPosition());
        break;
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

bool App::Finish(bool started) {
  const auto finishStart = std::chrono::steady_clock::now();
  bool printed = true;
  auto print = [&](const nlohmann::json& value, const char* what) {
    std::cout << JsonText(value, 2) << std::endl;
    // A full device or a closed pipe: whoever asked for the dump did not get it.
    if (!std::cout) {
      engine::LogError("app", std::string("cannot write the ") + what + " dump to stdout");
      printed = false;
    }
  };
  // Quitting is the last focus loss: the game saves the way it does when the phone sleeps.
  Focus(false);
  if (store_) store_->Checkpoint();
  if (started && store_) store_->RollBackup(BackupDir(options_.dataDir));
  // The farm is read while it still exists; it is printed once the scene is gone, like the store.
  nlohmann::json state;
  if (started && options_.dumpState) {
    engine::Scene* scene = engine::SceneManager::Active();
    state = scene ? game::DumpFarmState(*scene) : nlohmann::json::object();
  }
  engine::SceneManager::Unload();
  if (started && options_.dumpState) print(state, "state");
  if (started && options_.dumpStore && store_) print(store_->DumpJson(), "store");
  StopDevices();
  // The pictures die with the device's textures.
  engine::IconRegistry::Clear();
  icons_.reset();
  device_.reset();
  if (std::exchange(videoHeld_, false)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  engine::SetActivePrefs(nullptr);
  store_.reset();
  if (started) {
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - finishStart).count();
    engine::LogInfo("app", "quit in " + std::to_string(std::lround(ms)) + " ms");
  }
  engine::SetLogFile({});
  saveLock_.reset();
  return printed;
}

int App::Run() {
  std::string error;
  Script script;
  AddCommands(script);
  if (options_.script && !script.Load(*options_.script, error)) {
    std::cerr << error << "\n";
    return kExitUsage;
  }
  if (!Start(error)) {
    engine::LogError("app", error);
    Finish(false);
    return kExitFailure;
  }
  if (options_.script) {
    script.Run(*this);
  } else if (options_.autoplay) {
    Autoplay player(options_.seed.value_or(0));
    player.Play(*this);
  } else if (options_.headless || options_.offscreen) {
    RunFrames(options_.frames.value_or(options_.headless ? kDefaultHeadlessFrames : kDefaultOffscreenFrames));
  } else {
    RunWindowed();
  }
  // The picture is of the last frame, taken before the scene goes away.
  if (options_.screenshot) Screenshot(*options_.screenshot);
  const bool printed = Finish(true);
  return !failed_ && printed ? kExitOk : kExitFailure;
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
  if (o.exportFile || o.importFile || o.analytics) return RunSaveCommand(o);
  App app(o);
  return app.Run();
}

}  // namespace app
