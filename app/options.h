#pragma once
// The command line of `patchlings`: what the flags ask for, and the parser that turns argv into it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::optional<int> frames;                 // run this many frames, then quit
  std::optional<std::uint64_t> seed;         // seeds every random source
  std::optional<std::string> now;            // ISO 8601 UTC instant the wall clock starts at
  std::filesystem::path dataDir;             // where save.db and game.log live
  bool dumpStore = false;                    // print the store as JSON on exit (stdout holds only that)
  bool dumpState = false;                    // print the farm's visible state as JSON on exit
  std::optional<std::filesystem::path> script;
  std::optional<int> autoplay;               // minutes of simulated play by the seeded autoplayer
  bool offscreen = false;                    // render without a window (SDL's offscreen driver)
  std::optional<std::filesystem::path> screenshot;
  int width = 540;
  int height = 960;
  bool help = false;
  // One-shot save commands: each does its work on the save and exits without playing.
  std::optional<std::filesystem::path> exportFile;  // write the whole save as one SQLite file
  std::optional<std::filesystem::path> importFile;  // check a save file, then make it the save
  bool analytics = false;                           // print the local analytics outbox
  // Test-only: a line for every store write and commit (app/ack_log.h), for the kill harness.
  std::optional<std::filesystem::path> ack;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was good
  bool ok() const { return error.empty(); }
};

// Where the save lives when --data-dir is not given: $XDG_DATA_HOME/patchlings, else
// ~/.local/share/patchlings, else ./patchlings-data when not even HOME is set.
std::filesystem::path DefaultDataDir();

// Parses argv[1..]. A bad flag or value gives an error naming it; the caller exits with status 2.
ParseResult ParseOptions(const std::vector<std::string>& args);

// The --help text.
std::string UsageText();

}  // namespace app
