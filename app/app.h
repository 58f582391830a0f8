#pragma once
// The running game: the save and the log in the data directory, the scenes, and one of three loops:
//   headless  - fixed 1/60 s frames, nothing drawn (tests, servers, reproducible runs);
//   offscreen - the same fixed frames, each rendered without a window (pictures on any machine);
//   windowed  - a resizable SDL window with real frame times, mouse, touch, keys and focus.
// A script or --frames N bounds a run; a windowed run without them ends when the window closes or
// Escape is pressed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/icon_baker.h"
#include "app/options.h"
#include "app/script.h"
#include "app/startup_phases.h"
#include "engine/input/input.h"
#include "engine/frame/frame_packet.h"

namespace engine {
class SaveLock;
class Store;
namespace render {
class RenderDevice;
}
}  // namespace engine

// SDL's own handle types, so this header need not include SDL.
struct _SDL_GameController;
struct _SDL_Haptic;

namespace app {

class AckLog;

// Exit statuses: 0 a normal run, 1 the game could not start (no GL, unwritable screenshot), 2 a bad
// command line or script.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

class App final : public ScriptTarget {
 public:
  explicit App(Options options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the whole game and returns the exit status.
  int Run();

  // ScriptTarget: what scripts do to the game.
  void RunFrames(int count) override;
  void PointerDown(engine::Vector2 position) override;
  void PointerMove(engine::Vector2 position) override;
  void PointerUp(engine::Vector2 position) override;
  void KeyTap(engine::Key key) override;
  void Focus(bool hasFocus) override;
  void Quit() override { quit_ = true; }
  bool QuitRequested() const override;

 private:
  bool Start(std::string& error);
  // Saves and tears down, then (after a start) prints the dumps asked for; false when a dump could
  // not be written.
  bool Finish(bool started);
  // The script commands that need the running game: screenshot, dump-state, hatch. Commands that act
  // on the game from a script are added here.
  void AddCommands(Script& script);
  // Writes the last frame drawn as a PNG; a failure is logged and makes the exit status 1.
  void Screenshot(const std::filesystem::path& file);
  // The farm's visible state as one line of JSON on stdout.
  void PrintState();
  // Names the picture of every species and part and queues their drawing (headless: names only).
  void QueueIcons();
  // A few of the queued pictures, each frame after the first.
  void BakeSomeIcons();
  // One frame of `dt` seconds: window events, the scene, the wall clock, the picture.
  void Frame(float dt);
  void Render();
  void StartDevices();
  void StopDevices();
  void RunWindowed();
  void PumpEvents();

  Options options_;
  StartupPhases startup_;  // from Run() to the first frame drawn
  std::unique_ptr<engine::SaveLock> saveLock_;  // held from start to finish
  std::unique_ptr<AckLog> ackLog_;              // --ack: outlives the store it watches
  std::unique_ptr<engine::Store> store_;
  std::unique_ptr<engine::render::RenderDevice> device_;
  std::unique_ptr<IconBaker> icons_;  // draws the queued pictures after the first frame
  engine::render::FramePacket packet_;
  std::vector<engine::Key> keysToRelease_;
  std::int64_t framesRun_ = 0;
  float playSinceBackup_ = 0;  // seconds of play since the last rolling backup
  float sinceSaveRetry_ = 0;   // seconds since the store last tried the writes the disk refused
  bool quit_ = false;
  bool failed_ = false;     // a screenshot could not be written
  bool videoHeld_ = false;  // SDL video started by the app itself, to measure the screen
  bool hasFocus_ = true;
  bool padTapHeld_ = false;   // a scripted pad A: the pointer goes up after the next frame
  bool devicesHeld_ = false;  // SDL game controller and haptic subsystems started
  _SDL_GameController* controller_ = nullptr;
  _SDL_Haptic* haptic_ = nullptr;
};

// main() in a function: parses the command line, runs the game, returns the exit status.
int RunPatchlings(const std::vector<std::string>& args);

}  // namespace app
