/*
 * Reads a script of commands, one a line, and plays it into a ScriptTarget. Parse looks up each
 * line's first word in the command table and has that command's parser turn the rest into an
 * action, so bad arguments are found before anything runs; Run then calls the actions in order.
 * The constructor fills the table and AddCommand extends it, which has to happen before Parse,
 * where the names are looked up. The built-in actions keep their arguments by value, so they do
 * not depend on the script's text, which Load drops once it is parsed.
 */
#include "app/script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

// The words are views into `line` and live no longer than its text. A carriage return counts as
// blank, so files with CRLF line ends read the same.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Blanks at the end of a line leave an empty stretch here, which is not a word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Pointer commands share one shape: two pixel coordinates.
Script::Parser PointerParser(void (ScriptTarget::*feed)(engine::Vector2)) {
  // The returned parser remembers which method of the target to feed, so one body serves press,
  // move and release.
  return [feed](std::span<const std::string_view> args, Script::Action& out) -> std::string {
    float x = 0, y = 0;
    if (args.size() != 2 || !ParseScriptFloat(args[0], x) || !ParseScriptFloat(args[1], y)) {
      return "expected two pixel coordinates";
    }
    out = [feed, p = engine::Vector2(x, y)](ScriptTarget& t) { (t.*feed)(p); };
    return {};
  };
}

// The point a fraction `f` of the way along a drag. In double and kept between the ends: in float,
// `to - from` of two far-apart coordinates (-3e38 and 3e38, both valid) is infinite.
engine::Vector2 DragStep(engine::Vector2 from, engine::Vector2 to, float f) {
  auto along = [f](float a, float b) {
    // Halfway from 100 to 200 gives 150. std::clamp needs its lower bound first, and a drag to the
    // left or up has b below a, hence the min and max.
    const double at = static_cast<double>(a) + (static_cast<double>(b) - a) * f;
    return static_cast<float>(std::clamp(at, static_cast<double>(std::min(a, b)), static_cast<double>(std::max(a, b))));
  };
  return {along(from.x, to.x), along(from.y, to.y)};
}

// An hour of frames.
constexpr int kMaxDragFrames = 216000;

// What engine::KeyFromName knows, as a reader of a script error wants to see it.
constexpr std::string_view kKeyNames =
    "a-z, 0-9, space, enter, escape, tab, backspace, left, right, up, down, f1-f5, f12";

}  // namespace

bool ParseScriptInt(std::string_view word, int& out) {
  if (word.empty()) return false;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size();
}

// std::from_chars also reads "inf" and "nan" as floats, so the finite test is what keeps them out
// of coordinates and times. The decimal sign is a dot in every locale.
bool ParseScriptFloat(std::string_view word, float& out) {
  if (word.empty()) return false;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size() && std::isfinite(out);
}

// Each parser below returns an empty text when it has set `out`, or else what it expected, which
// Parse puts into its error line.
Script::Script() {
  AddCommand({"frames", "frames N", [](std::span<const std::string_view> args, Action& out) -> std::string {
                int n = 0;
                if (args.size() != 1 || !ParseScriptInt(args[0], n) || n < 0) return "expected a frame count";
                out = [n](ScriptTarget& t) { t.RunFrames(n); };
                return {};
              }});
  // Rounds up to whole frames: 0.51 s is 30.6 frames and runs 31. Without the slack, a quotient a
  // hair above 30 would run 31 frames for 0.5 s. A wait of 0 runs none.
  AddCommand({"wait", "wait SECONDS", [](std::span<const std::string_view> args, Action& out) -> std::string {
                float s = 0;
                if (args.size() != 1 || !ParseScriptFloat(args[0], s) || s < 0) return "expected seconds";
                // More frames than a count holds would overflow the conversion below.
                if (s / kScriptFrameTime > static_cast<float>(std::numeric_limits<int>::max() / 2))
                  return "too many seconds";
                // Round to whole frames; the small slack keeps 0.5 s at exactly 30 frames.
                int n = static_cast<int>(std::ceil(s / kScriptFrameTime - 1e-3f));
                out = [n](ScriptTarget& t) { t.RunFrames(n); };
                return {};
              }});
  AddCommand({"press", "press X Y", PointerParser(&ScriptTarget::PointerDown)});
  AddCommand({"move", "move X Y", PointerParser(&ScriptTarget::PointerMove)});
  AddCommand({"release", "release X Y", PointerParser(&ScriptTarget::PointerUp)});
  AddCommand({"drag", "drag X1 Y1 X2 Y2 FRAMES", [](std::span<const std::string_view> args, Action& out) -> std::string {
                float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                int frames = 0;
                if (args.size() != 5 || !ParseScriptFloat(args[0], x1) || !ParseScriptFloat(args[1], y1) ||
                    !ParseScriptFloat(args[2], x2) || !ParseScriptFloat(args[3], y2) ||
                    !ParseScriptInt(args[4], frames) || frames < 1) {
                  return "expected two pixel points and a frame count of at least 1";
                }
                // Each of a drag's frames is a step of its own, unlike a wait's: a count in the
                // billions would keep the script in one line for hours.
                if (frames > kMaxDragFrames) {
                  return "a drag lasts at most " + std::to_string(kMaxDragFrames) + " frames (an hour)";
                }
                // A press seen by one frame, even steps seen by a frame each, and a release seen by
                // one more: the drop has happened when the command is done.
                out = [from = engine::Vector2(x1, y1), to = engine::Vector2(x2, y2), frames](ScriptTarget& t) {
                  // "drag 0 0 100 0 4" runs six frames: one for the press, moves to 25, 50, 75 and
                  // 100, and one for the release.
                  t.PointerDown(from);
                  t.RunFrames(1);
                  for (int i = 1; i <= frames; ++i) {
                    const float f = static_cast<float>(i) / static_cast<float>(frames);
                    // The last step uses the end point itself, not a computed one, so the pointer
                    // is exactly there before the release.
                    t.PointerMove(i == frames ? to : DragStep(from, to, f));
                    t.RunFrames(1);
                  }
                  t.PointerUp(to);
                  t.RunFrames(1);
                };
                return {};
              }});
  AddCommand({"key", "key NAME", [](std::span<const std::string_view> args, Action& out) -> std::string {
                if (args.size() != 1) return "expected one key name";
                // Looked up while parsing, so a misspelt key stops the script before its first
                // step. The list in the message is kept by hand and has to follow KeyFromName.
                engine::Key k = engine::KeyFromName(args[0]);
                if (k == engine::Key::Unknown)
                  return "unknown key '" + std::string(args[0]) + "' (keys: " + std::string(kKeyNames) + ")";
                out = [k](ScriptTarget& t) { t.KeyTap(k); };
                return {};
              }});
  AddCommand({"focus", "focus lost|gained", [](std::span<const std::string_view> args, Action& out) -> std::string {
                if (args.size() != 1 || (args[0] != "lost" && args[0] != "gained")) return "expected lost or gained";
                bool has = args[0] == "gained";
                out = [has](ScriptTarget& t) { t.Focus(has); };
                return {};
              }});
  AddCommand({"quit", "quit", [](std::span<const std::string_view> args, Action& out) -> std::string {
                if (!args.empty()) return "takes no arguments";
                out = [](ScriptTarget& t) { t.Quit(); };
                return {};
              }});
}

// A command with a known name replaces the old one in its place, so names stay unique and a
// built-in can be overridden. Adding may move the table, which ends the life of pointers from
// Find.
void Script::AddCommand(Command command) {
  for (Command& c : commands_) {
    if (c.name == command.name) {
      c = std::move(command);
      return;
    }
  }
  commands_.push_back(std::move(command));
}

bool Script::HasCommand(std::string_view name) const { return Find(name) != nullptr; }

std::string Script::CommandNames() const {
  std::string names;
  for (const Command& c : commands_) {
    if (!names.empty()) names += ", ";
    names += c.name;
  }
  return names;
}

const Script::Command* Script::Find(std::string_view name) const {
  for (const Command& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

// Starts afresh each time. On failure no steps are left, so Run would do nothing, not half a
// script; `error` is written only then.
bool Script::Parse(std::string_view text, std::string_view source, std::string& error) {
  steps_.clear();
  int number = 0;
  std::size_t pos = 0;
  // A final newline leaves pos equal to the size and gives one more, empty line, which is skipped;
  // past the last line pos is size + 1 and the loop ends. Empty text is a valid script without
  // steps.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so the number matches an editor's.
    ++number;
    // A # starts a comment anywhere, even inside a word, so no argument can contain one.
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;
    auto where = [&] { return "script " + std::string(source) + ":" + std::to_string(number) + ": "; };
    const Command* command = Find(words[0]);
    if (!command) {
      error = where() + "unknown command '" + std::string(words[0]) + "' (commands: " + CommandNames() + ")";
      steps_.clear();
      return false;
    }
    Action action;
    std::string problem = command->parse(std::span(words).subspan(1), action);
    // A parser that names no problem but leaves the action empty has failed too: Run calls each
    // step without testing it.
    if (!problem.empty() || !action) {
      // The line as written, without its padding, so the message quotes what the author typed.
      std::string_view written = line;
      auto pad = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
      while (!written.empty() && pad(written.front())) written.remove_prefix(1);
      while (!written.empty() && pad(written.back())) written.remove_suffix(1);
      // Reads like "script demo.txt:3: 'frames x': expected a frame count (usage: frames N)".
      error = where() + "'" + std::string(written) + "': " + (problem.empty() ? "bad arguments" : problem) +
              " (usage: " + command->usage + ")";
      steps_.clear();
      return false;
    }
    steps_.push_back(std::move(action));
  }
  return true;
}

bool Script::Load(const std::filesystem::path& file, std::string& error) {
  // A device (/dev/zero) or a folder is not a script, and a huge file is a mistake, not a session.
  std::error_code ec;
  // A status that cannot be read sets ec instead of throwing; the next tests then let it pass and
  // opening the file reports the reason.
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    error = "script " + file.string() + ": no such file";
    return false;
  }
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "script " + file.string() + ": not a regular file";
    return false;
  }
  // On failure file_size returns the largest value there is, so ec is tested before the size is
  // compared.
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxScriptBytes) {
    error = "script " + file.string() + ": larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
    return false;
  }
  // Cleared first, so that a value left by an earlier call is not given as the reason; it is
  // copied right after the failure, before building the message can change it.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int why = errno;
    error = "script " + file.string() + ": not readable" + (why ? " (" + std::string(std::strerror(why)) + ")" : "");
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), error);
}

// Leaves the steps as they are, so a script can be run again. Quitting is looked at between steps
// only: a long drag is not cut short here.
void Script::Run(ScriptTarget& target) const {
  for (const Action& action : steps_) {
    if (target.QuitRequested()) return;
    action(target);
  }
}

}  // namespace app
