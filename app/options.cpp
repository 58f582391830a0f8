/*
 * Turns the words of the command line into an Options value, or into one error text. ParseOptions
 * walks the words once from left to right and returns at the first bad flag or value, so the
 * options may be half filled by then and the caller has to look at ok() before using them. Flags
 * may come in any order, so combinations that exclude each other are checked after the loop, when
 * all are known. The data directory is settled last, from the environment, when no flag named one.
 */
#include "app/options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/time/time.h"

namespace app {
namespace {

// Takes the whole word or fails: "12x" stops at the x, so ptr is not the end, and a number too
// large for T comes back as an error code. std::from_chars skips no spaces and takes no plus sign,
// nor a minus for unsigned types. `out` can be changed even on failure ("12x" leaves 12 in it).
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "WxH" with both sides positive and small enough for any GPU we will meet.
bool ParseSize(std::string_view text, int& w, int& h) {
  // Splits at the first x, so "540x960x2" leaves "960x2" for the height, which is no number and
  // fails. A capital X does not separate.
  std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// The years --now accepts.
constexpr int kEarliestYear = 1970;
// 2^63 nanoseconds last about 292.3 years, which from 1970 ends during 2262; 2261 is the last year
// that fits whole.
constexpr int kLatestYear = 2261;
// A week of play; the frame count of a longer session would not fit the frame counter.
constexpr int kMaxAutoplayMinutes = 7 * 24 * 60;

}  // namespace

// A variable that is set but empty counts as not set, or the save would land in a path relative to
// the working directory. Only builds the path; nothing is created on disk here.
std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "patchlings";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "patchlings";
  }
  return std::filesystem::path("patchlings-data");
}

// The defaults named in this text are typed by hand: 540x960 has to follow Options::width and
// height, and the directories DefaultDataDir.
std::string UsageText() {
  return "usage: patchlings [flags]\n"
         "  --headless          no window: run frames of 1/60 s without drawing\n"
         "  --frames N          run N frames, then quit\n"
         "  --seed S            seed every random source (reproducible runs)\n"
         "  --now ISO           start the wall clock at this UTC instant, e.g. 2024-05-01T12:00:00Z\n"
         "  --data-dir DIR      where save.db and game.log live\n"
         "                      (default $XDG_DATA_HOME/patchlings or ~/.local/share/patchlings)\n"
         "  --dump-store        on exit print the whole store as one JSON object (nothing else on stdout)\n"
         "  --dump-state        on exit print what the farm shows as one JSON object (not with --dump-store)\n"
         "  --export FILE       write the whole save as one SQLite file, then exit\n"
         "  --import FILE       check a save file and make it the save (the old one is backed up), then exit\n"
         "  --analytics         print everything the game recorded for analytics, one event a line, then exit\n"
         "  --script FILE       drive the game from a script of commands, one a line\n"
         "  --autoplay MINUTES  a seeded player (see --seed) plays that many minutes of game time, then quits\n"
         "  --offscreen         render without a window\n"
         "  --screenshot FILE   write a PNG of the last frame\n"
         "  --size WxH          window or picture size in pixels (default 540x960)\n"
         "  --ack FILE          (tests) a line in FILE for every save write and for every commit once done\n"
         "  --help              this text\n";
}

// A flag given twice is no error, the later value wins: "--frames 5 --frames 9" runs 9.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  bool dataDirGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Flags that take a value read the next argument; a missing one is an error naming the flag.
    auto value = [&](std::string& out) {
      // The next word is taken whatever it looks like, so "--script --headless" names a script
      // called "--headless". Moving `i` on keeps the loop from reading the value as a flag; on
      // failure the error is already set and the caller just returns.
      if (i + 1 >= args.size()) {
        result.error = "flag " + flag + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--dump-store") {
      o.dumpStore = true;
    } else if (flag == "--analytics") {
      o.analytics = true;
    } else if (flag == "--export" || flag == "--import") {
      if (!value(v)) return result;
      if (v.empty()) {
        result.error = "flag " + flag + ": the file name is empty";
        return result;
      }
      (flag == "--export" ? o.exportFile : o.importFile) = v;
    } else if (flag == "--dump-state") {
      o.dumpState = true;
    } else if (flag == "--offscreen") {
      o.offscreen = true;
    } else if (flag == "--help" || flag == "-h") {
      // Parsing goes on after this, so a bad flag further along still ends in an error.
      o.help = true;
    } else if (flag == "--frames") {
      if (!value(v)) return result;
      int n = 0;
      // Zero is a valid count here, unlike for --autoplay, which starts at 1.
      if (!ParseNumber(v, n) || n < 0) {
        result.error = "flag --frames: '" + v + "' is not a frame count";
        return result;
      }
      o.frames = n;
    } else if (flag == "--autoplay") {
      if (!value(v)) return result;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1 || n > kMaxAutoplayMinutes) {
        result.error = "flag --autoplay: '" + v + "' is not a number of minutes from 1 to " +
                       std::to_string(kMaxAutoplayMinutes);
        return result;
      }
      o.autoplay = n;
    } else if (flag == "--seed") {
      if (!value(v)) return result;
      std::uint64_t s = 0;
      // Parsed as unsigned 64 bits, so the full range up to 18446744073709551615 works and "-1" is
      // refused for its sign.
      if (!ParseNumber(v, s)) {
        result.error = "flag --seed: '" + v + "' is not a non-negative integer";
        return result;
      }
      o.seed = s;
    } else if (flag == "--now") {
      if (!value(v)) return result;
      // The clock counts nanoseconds in 64 bits, about 292 years either side of 1970, and the span
      // between two instants has to fit too; the year is checked before anything converts it.
      int year = 0;
      int afterYear = 0;
      // %n is not counted in sscanf's result, so 1 only says that a year was read; afterYear above
      // 0 says that the dash followed it. "1969-01-01T00:00:00Z" stops here with the range
      // message, while "12024-05" reads 1202, meets a 4 instead of the dash and is left to the
      // full parser below.
      if (std::sscanf(v.c_str(), "%4d-%n", &year, &afterYear) == 1 && afterYear > 0 &&
          (year < kEarliestYear || year > kLatestYear)) {
        result.error = "flag --now: '" + v + "' is outside the years the clock counts (" +
                       std::to_string(kEarliestYear) + " to " + std::to_string(kLatestYear) + ")";
        return result;
      }
      engine::WallClock::TimePoint t;
      // `t` only proves that the text parses; the options keep the text itself.
      if (!engine::ParseUtcIso8601(v.c_str(), &t)) {
        result.error = "flag --now: '" + v + "' is not a UTC time like 2024-05-01T12:00:00Z";
        return result;
      }
      o.now = v;
    } else if (flag == "--data-dir") {
      if (!value(v)) return result;
      if (v.empty()) {
        result.error = "flag --data-dir: the directory is empty";
        return result;
      }
      o.dataDir = v;
      dataDirGiven = true;
    } else if (flag == "--ack") {
      if (!value(v)) return result;
      if (v.empty()) {
        result.error = "flag --ack: the file name is empty";
        return result;
      }
      o.ack = v;
    } else if (flag == "--script") {
      if (!value(v)) return result;
      o.script = v;
    } else if (flag == "--screenshot") {
      if (!value(v)) return result;
      if (v.empty()) {
        result.error = "flag --screenshot: the file name is empty";
        return result;
      }
      o.screenshot = v;
    } else if (flag == "--size") {
      if (!value(v)) return result;
      // Writes straight into the options, even when it fails, which does no harm as the error
      // return follows.
      if (!ParseSize(v, o.width, o.height)) {
        result.error = "flag --size: '" + v + "' is not a size like 540x960";
        return result;
      }
    } else {
      result.error = "unknown flag '" + flag + "' (see --help)";
      return result;
    }
  }
  // Each dump is the one object on stdout that a caller parses; two would make it neither.
  if ((o.exportFile ? 1 : 0) + (o.importFile ? 1 : 0) + (o.analytics ? 1 : 0) > 1) {
    // Adding ones catches any pair as well as all three: --export with --analytics makes 2.
    result.error = "flags --export, --import and --analytics each do one thing to the save; give one of them";
    return result;
  }
  if (o.dumpStore && o.dumpState) {
    result.error = "flags --dump-store and --dump-state each print the only object on stdout; give one of them";
    return result;
  }
  // Two hands on one pointer would fight over every press.
  if (o.autoplay && o.script) {
    result.error = "flags --autoplay and --script each drive the game; give one of them";
    return result;
  }
  // Comes after all checks, so the environment is read only for a command line that is otherwise
  // good.
  if (!dataDirGiven) o.dataDir = DefaultDataDir();
  return result;
}

}  // namespace app
