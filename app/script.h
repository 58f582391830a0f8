#pragma once
// Scripts drive the game from a text file, one command a line:
//
//   # comments and blank lines are skipped
//   frames 120          run 120 frames of 1/60 s
//   wait 2.5            run frames of 1/60 s for that many seconds
//   press 270 480       pointer down at a screen pixel (x from the left, y from the top)
//   move 300 500        pointer moves there
//   release 300 500     pointer up there
//   drag 100 200 300 400 20   press at the first point, move to the second in 20 even steps
//                       (a frame each), release there: 20 + 2 frames in all
//   key space           a key goes down for the next frame and up after it
//   focus lost          the window loses focus (the game saves)
//   focus gained
//   quit                stop here
//
// Pointer and key commands are seen by the next frame that runs. The whole file is parsed before
// anything runs, so a bad line stops the game before it starts. Commands live in a table: more of
// them are added with AddCommand.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/math.h"

namespace app {

// What a script acts on. The app implements it over the running game; tests record the calls.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual void RunFrames(int count) = 0;  // frames of kScriptFrameTime each
  virtual void PointerDown(engine::Vector2 position) = 0;
  virtual void PointerMove(engine::Vector2 position) = 0;
  virtual void PointerUp(engine::Vector2 position) = 0;
  virtual void KeyTap(engine::Key key) = 0;
  virtual void Focus(bool hasFocus) = 0;
  virtual void Quit() = 0;
  // True once the game should stop (a quit command, or the game asked itself).
  virtual bool QuitRequested() const = 0;
};

inline constexpr float kScriptFrameTime = 1.0f / 60.0f;
// Load refuses a script larger than this (a real session is a few kilobytes).
inline constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{4} << 20;

class Script {
 public:
  using Action = std::function<void(ScriptTarget&)>;
  // Turns the words after the command name into an action, or returns what is wrong with them.
  using Parser = std::function<std::string(std::span<const std::string_view> args, Action& out)>;

  struct Command {
    std::string name;
    std::string usage;  // e.g. "frames N", shown when the arguments are wrong
    Parser parse;
  };

  // A script with the built-in commands and no lines.
  Script();

  // Adds a command, or replaces the one of the same name.
  void AddCommand(Command command);
  bool HasCommand(std::string_view name) const;
  // "frames, wait, ...": every command, in the order they were added.
  std::string CommandNames() const;

  // Parses `text` (replacing any lines parsed before). On a bad line returns false and sets `error`
  // to "script <source>:<line>: ..." naming the line.
  bool Parse(std::string_view text, std::string_view source, std::string& error);
  // Reads and parses a file; an unreadable file is an error too.
  bool Load(const std::filesystem::path& file, std::string& error);

  // Runs the parsed lines in order, stopping after the line that made the target quit.
  void Run(ScriptTarget& target) const;

  std::size_t lineCount() const { return steps_.size(); }

 private:
  const Command* Find(std::string_view name) const;

  std::vector<Command> commands_;
  std::vector<Action> steps_;  // one per command line; parse errors name their line themselves
};

// Number parsing shared by commands: the whole word must be the number.
bool ParseScriptInt(std::string_view word, int& out);
bool ParseScriptFloat(std::string_view word, float& out);

}  // namespace app
