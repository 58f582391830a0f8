// End-to-end runs of the built `patchlings` executable: the command line, the save in the data
// directory, scripts, and a first picture rendered offscreen.
#include "app/app.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

// What one run left behind. The status stays -1 when the pipe could not be opened or the shell did
// not exit normally, which matches none of the exit codes the tests expect.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Gives each test a folder of its own and runs the executable through a shell as a child process.
// Write prepares scripts and damaged files, Run collects both output streams and the exit code,
// and Read brings back what the run left on disk. Runs that use Data share one save within a test,
// so the tests that compare runs pass a separate --data-dir for each.
class AppRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id keep tests that run side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("patchlings_app_" + std::string(info->name()) + "_" +
                                        std::to_string(::getpid()));
    // Process ids come round again, so whatever a run that never reached TearDown left under this
    // name goes first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& args, const std::string& prefix = "") {
    RunResult r;
    const fs::path err = dir_ / "stderr.txt";
    // The prefix stands before the executable so that env or xvfb-run can wrap it. popen hands
    // back stdout only, so stderr goes to a file, which the next Run in the same test overwrites.
    // The shell splits args at spaces.
    const std::string command = prefix + std::string(PATCHLINGS_EXE) + " " + args + " 2>" + err.string();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    // pclose waits for the command to end, so stderr.txt is complete when it is read below. The
    // exit code has to be unpacked from the wait status that it returns.
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = Read(err);
    return r;
  }

  // A file that cannot be opened reads as an empty string and does not fail the test by itself.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a run
  // opens it. The parent folder must exist already.
  void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  // Only names the folder: a test that needs something in it beforehand has to create it, and
  // otherwise the run does.
  std::string Data() const { return "--data-dir " + (dir_ / "data").string(); }

  fs::path dir_;
};

TEST_F(AppRun, HeadlessRunPrintsOnlyTheStoreAsJson) {
  RunResult r = Run("--headless --frames 120 --seed 7 --now 2024-05-01T12:00:00Z --dump-store " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  // The last argument turns exceptions off, so bad text gives a discarded value that the next line
  // can report with the output. The parser accepts nothing after the object, so a log line mixed
  // into stdout fails here.
  nlohmann::json store = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(store.is_discarded()) << "stdout is not JSON: " << r.out;
  EXPECT_TRUE(store.is_object());
  for (const auto& [key, entry] : store.items()) {
    EXPECT_TRUE(entry.contains("kind") && entry.contains("value")) << key;
  }
  EXPECT_TRUE(fs::exists(dir_ / "data" / "save.db"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "game.log"));
}

TEST_F(AppRun, GarbageSaveIsKeptAsideAndTheGameStartsFresh) {
  fs::create_directories(dir_ / "data");
  // Kept in a variable because the copy set aside is compared with it byte for byte further down.
  const std::string garbage(4096, 'x');
  Write(dir_ / "data" / "save.db", garbage);

  RunResult r = Run("--headless --frames 120 --dump-store " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(nlohmann::json::parse(r.out, nullptr, false).is_object()) << r.out;

  int damaged = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
    // The rest of the name is left open, so the test goes by the prefix and counts. None would
    // mean that the old save was lost, and more than one that it was set aside again.
    if (entry.path().filename().string().starts_with("save.db.damaged-")) {
      ++damaged;
      EXPECT_EQ(Read(entry.path()), garbage) << "the damaged file is kept as it was";
    }
  }
  EXPECT_EQ(damaged, 1);
  EXPECT_NE(Read(dir_ / "data" / "game.log").find("store:"), std::string::npos) << "the log says what happened";
}

// Status 2 marks a mistake in what was asked for, on the command line or in a script. A run that
// fails because of its surroundings, such as an unusable data folder, ends with 1.
TEST_F(AppRun, BadCommandLinesAndScriptsExitWithStatus2NamingTheProblem) {
  // The mistake is on the second line of each of these two scripts, after a good command and after
  // a comment, so the ':2:' expected below also shows that both kinds of line are counted.
  Write(dir_ / "bad.txt", "frames 2\nfly 3 4\n");
  Write(dir_ / "badargs.txt", "# fine so far\npress 10\n");
  // A well-formed command that is wrong only together with --headless.
  Write(dir_ / "shot.txt", "screenshot a.png\n");
  struct Case {
    std::string args;
    std::string mention;
  };
  const Case cases[] = {
      {"--bogus", "--bogus"},
      {"--headless --frames many", "many"},
      {"--size 12", "12"},
      {"--headless --script " + (dir_ / "bad.txt").string(), "bad.txt:2: unknown command 'fly'"},
      {"--headless --script " + (dir_ / "badargs.txt").string(), "badargs.txt:2: 'press 10'"},
      {"--headless --script " + (dir_ / "missing.txt").string(), "missing.txt"},
      {"--headless --screenshot x.png", "--screenshot"},
      {"--headless --dump-state --dump-store", "give one of them"},
      {"--headless --script " + (dir_ / "shot.txt").string(), "shot.txt:1: 'screenshot a.png': a headless run draws nothing"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args + " " + Data());
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.args << " -> " << r.err;
    // Errors go to stderr alone, so a reader of the JSON on stdout never receives half a dump.
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
}

TEST_F(AppRun, ScriptDrivesTheGameUntilQuit) {
  // The press, the move by (5, 5) and the release are a frame apart, so each has a frame to be
  // seen in. The last line must not be played: quit comes before it, and without that 100000 more
  // frames would follow.
  Write(dir_ / "play.txt",
        "# a short visit to the farm\n"
        "frames 5\n"
        "press 270 880\nframes 1\nmove 275 885\nframes 1\nrelease 275 885\n"
        "wait 0.25\n"
        "key space\n"
        "focus lost\nfocus gained\n"
        "quit\n"
        "frames 100000\n");
  RunResult r = Run("--headless --dump-store --script " + (dir_ / "play.txt").string() + " " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(nlohmann::json::parse(r.out, nullptr, false).is_object()) << r.out;
}

TEST_F(AppRun, StateIsPrintedAsJsonLinesByTheScriptAndOnceMoreAtExit) {
  // With neither quit nor --frames, the run ends when the script does.
  Write(dir_ / "state.txt", "frames 2\ndump-state\nhatch\nframes 2\ndump-state\n");
  RunResult r = Run("--headless --dump-state --script " + (dir_ / "state.txt").string() + " " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  // Two one-line objects from the script, then the exit's (indented) object: nothing else.
  const std::size_t first = r.out.find('\n');
  // If there is no line end at all, first is npos and first + 1 wraps round to 0. This search then
  // finds nothing either, so the one assertion below covers both line ends.
  const std::size_t second = r.out.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos) << r.out;
  std::vector<nlohmann::json> states;
  // With line ends at 10 and 25, the parts are characters 0 to 9, 11 to 24 and everything from 26
  // on.
  for (const std::string& part : {r.out.substr(0, first), r.out.substr(first + 1, second - first - 1), r.out.substr(second + 1)}) {
    states.push_back(nlohmann::json::parse(part, nullptr, false));
    EXPECT_TRUE(states.back().is_object()) << "'" << part << "' in " << r.out;
  }
  // A new farm starts with the tutorial's ripe eggs: the hatch between the two lines made an animal.
  ASSERT_TRUE(states[0].contains("animals") && states[1].contains("animals")) << r.out;
  // Compared with the count before the hatch, so the test does not depend on how many animals a
  // new farm has.
  EXPECT_EQ(states[1]["animals"].size(), states[0]["animals"].size() + 1) << r.out;
}

// Both tutorial eggs hatched through the real HUD: the first by hand (tap, crack, kicks, close),
// the second with the script's hatch, which plays the same taps.
TEST_F(AppRun, AScriptHatchesBothTutorialEggsThroughTheHud) {
  // Controls are tapped by name, so this script does not depend on where the HUD puts them.
  Write(dir_ / "hatch.txt",
        "frames 2\ntap-egg 1\ntap CrackButton\nwait 1\nkick\nkick\nkick\nkick\nwait 0.5\n"
        "tap CloseBabyPanel\nwait 1\nhatch\nframes 2\n");
  RunResult r = Run("--headless --dump-state --script " + (dir_ / "hatch.txt").string() + " " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  // The script has no dump-state of its own, so stdout is the exit's object alone and parses
  // whole.
  const nlohmann::json state = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(state.is_object()) << r.out;
  EXPECT_EQ(state["count"], "2/20") << r.out;
  EXPECT_EQ(state["animals"].size(), 2u);
  EXPECT_EQ(state["eggs"].size(), 0u);
  // The right end state is not enough: no tap along the way may have been complained about.
  EXPECT_EQ(r.err.find("tap:"), std::string::npos) << r.err;
}

TEST_F(AppRun, EscapeEndsTheRunLikeClosingTheWindow) {
  Write(dir_ / "escape.txt", "frames 2\nkey escape\nframes 1\ndump-state\n");
  RunResult r = Run("--headless --script " + (dir_ / "escape.txt").string() + " " + Data());
  EXPECT_EQ(r.status, 0) << r.err;
  // No dump flag is given, so only the script's last line could print anything, and empty output
  // shows that it was not reached.
  EXPECT_EQ(r.out, "") << "the script stopped at the frame that saw escape";
  // Leaving by escape still has to leave a save behind.
  EXPECT_TRUE(fs::exists(dir_ / "data" / "save.db"));
}

TEST_F(AppRun, RefusesToStartWithoutADisplayOrAWritableDataFolder) {
  // A plain file can neither be the data folder nor hold one, whatever rights the user has, so
  // these cases also work for root.
  Write(dir_ / "plain-file", "not a folder");
  struct Case {
    std::string args;
    std::string prefix;
    std::vector<std::string> mentions;
  };
  // env -u takes the variables away from the child alone. The first case must name both flags that
  // do without a display, so that the message also shows a way on.
  const Case cases[] = {
      // Without --frames the old fallback ran unseen for ever; with it, it would exit 0.
      {"--frames 1 " + Data(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ",
       {"no display", "--offscreen", "--headless"}},
      {"--headless --data-dir " + (dir_ / "plain-file").string(), "", {(dir_ / "plain-file").string()}},
      {"--headless --data-dir " + (dir_ / "plain-file" / "save").string(), "",
       {"cannot use the data folder " + (dir_ / "plain-file" / "save").string(), "--data-dir"}},
      // A folder even root cannot write in.
      {"--headless --data-dir /proc/self", "", {"cannot use the data folder /proc/self", "--data-dir"}},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args, c.prefix);
    EXPECT_EQ(r.status, 1) << c.args;
    for (const std::string& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << c.args << " -> " << r.err;
  }
}

// Help that was asked for is a success and goes to stdout, while an unknown flag ends with 2 and
// leaves stdout empty.
TEST_F(AppRun, HelpListsTheFlags) {
  RunResult r = Run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--screenshot"), std::string::npos);
}

TEST_F(AppRun, OffscreenRunWritesAPictureOfTheFarm) {
  const fs::path shot = dir_ / "shot.png";
  RunResult r = Run("--offscreen --frames 30 --size 270x480 --screenshot " + shot.string() + " " + Data());
  // A machine without a usable GL context is recognised by two signs together, the failure status
  // and a render: message. A failure with only one of them still reaches the assertion below.
  if (r.status == app::kExitFailure && r.err.find("render:") != std::string::npos) {
    GTEST_SKIP() << "no GL ES 3 context here: " << r.err;
  }
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, channels = 0;
  // The 4 asks for four bytes per pixel whatever the file holds, and channels receives the file's
  // own count. The buffer belongs to the caller until stbi_image_free.
  unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr) << "not a PNG";
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  std::set<std::uint32_t> colours;
  // Each channel is cut to its top 5 bits, so close shades count as one: 200 and 207 both become
  // 25. As 270 is no multiple of 7, the sampled columns shift from row to row instead of forming
  // stripes.
  for (int i = 0; i < w * h; i += 7) {
    const unsigned char* p = pixels + static_cast<std::size_t>(i) * 4;
    colours.insert(static_cast<std::uint32_t>(p[0] >> 3) << 10 | static_cast<std::uint32_t>(p[1] >> 3) << 5 |
                   static_cast<std::uint32_t>(p[2] >> 3));
  }
  EXPECT_GT(colours.size(), 50u) << "a farm has more than a handful of colours";
  // The grass in front of the fence, bottom left, is green.
  const unsigned char* grass = pixels + (static_cast<std::size_t>(h * 5 / 6) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(w / 5)) * 4;
  // The pixel is in row 480 * 5 / 6 = 400 and column 270 / 5 = 54. A grey or white one fails,
  // since green must lead both other channels by more than 20.
  EXPECT_GT(grass[1], grass[0] + 20);
  EXPECT_GT(grass[1], grass[2] + 20);
  stbi_image_free(pixels);
}

TEST_F(AppRun, KeptShadersAndFontDrawTheSamePictureAsFreshOnes) {
  // The first start compiles and bakes, and keeps them in the data folder's cache; a start that
  // finds them there must not change a pixel. A cache folder that cannot be used starts as well.
  const std::string args = "--offscreen --frames 3 --size 180x320 --seed 3 --now 2024-05-01T12:00:00Z --screenshot ";
  // The three runs share these arguments and each starts from a fresh save, which leaves the state
  // of the cache as the difference between them.
  const RunResult fresh = Run(args + (dir_ / "fresh.png").string() + " --data-dir " + (dir_ / "a").string());
  if (fresh.status == app::kExitFailure && fresh.err.find("render:") != std::string::npos) {
    GTEST_SKIP() << "no GL ES 3 context here: " << fresh.err;
  }
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  // These stop the test when they fail: without kept files the second run would have nothing to
  // reuse, and equal pictures would prove nothing.
  ASSERT_TRUE(fs::exists(dir_ / "a" / "cache" / "font-atlas.bin"));
  ASSERT_TRUE(fs::exists(dir_ / "a" / "cache" / "program-mesh.bin"));
  ASSERT_TRUE(fs::exists(dir_ / "a" / "cache" / "program-ui-glyph.bin"));
  // The same farm from a fresh save, with the first start's cache.
  fs::create_directories(dir_ / "b");
  // Only the cache is copied, because with the save as well the second run would carry on the
  // first one's farm. The copy creates the cache folder but not its parent, so that has to exist
  // first.
  fs::copy(dir_ / "a" / "cache", dir_ / "b" / "cache");
  const RunResult cached = Run(args + (dir_ / "cached.png").string() + " --data-dir " + (dir_ / "b").string());
  ASSERT_EQ(cached.status, 0) << cached.err;
  // The kept files must also be taken without complaint; a fallback to fresh ones could draw the
  // same picture.
  EXPECT_EQ(cached.err.find("render:"), std::string::npos) << cached.err;
  // A plain file where the cache folder should be.
  fs::create_directories(dir_ / "c");
  Write(dir_ / "c" / "cache", "not a folder");
  const RunResult blocked = Run(args + (dir_ / "blocked.png").string() + " --data-dir " + (dir_ / "c").string());
  ASSERT_EQ(blocked.status, 0) << blocked.err;
  EXPECT_NE(blocked.err.find("render: cannot keep the font cache"), std::string::npos) << blocked.err;

  // Whole files are compared, not decoded pixels. Missing pictures would read as empty and equal,
  // so that is ruled out first, and EXPECT_TRUE keeps the binary contents out of a failure
  // message.
  const std::string picture = Read(dir_ / "fresh.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(Read(dir_ / "cached.png") == picture) << "the cached start drew another picture";
  EXPECT_TRUE(Read(dir_ / "blocked.png") == picture) << "the start without a cache drew another picture";
}

TEST_F(AppRun, ScriptScreenshotsAreOfTheFrameJustDrawn) {
  const fs::path before = dir_ / "before.png";
  const fs::path after = dir_ / "after.png";
  // The first screenshot stands before any frames command and the second after three, so the loop
  // below checks both ends of the start.
  Write(dir_ / "shots.txt", "screenshot " + before.string() + "\nframes 3\nscreenshot " + after.string() + "\n");
  RunResult r = Run("--offscreen --size 90x160 --script " + (dir_ / "shots.txt").string() + " " + Data());
  if (r.status == app::kExitFailure && r.err.find("render:") != std::string::npos) {
    GTEST_SKIP() << "no GL ES 3 context here: " << r.err;
  }
  ASSERT_EQ(r.status, 0) << r.err;
  for (const fs::path& shot : {before, after}) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << shot;
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    // Even the picture before the first frame is of the built farm: grass in the middle.
    const unsigned char* grass = pixels + (static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + 8) * 4;
    // Column 8 of row 160 / 2 = 80.
    EXPECT_GT(grass[1], grass[0] + 20) << shot;
    stbi_image_free(pixels);
  }
  // The script itself is correct, but its target folders do not exist. The trouble shows only when
  // the picture is written, hence status 1 and not 2.
  Write(dir_ / "nowhere.txt", "screenshot " + (dir_ / "no" / "such" / "folder.png").string() + "\n");
  RunResult bad = Run("--offscreen --size 90x160 --script " + (dir_ / "nowhere.txt").string() + " " + Data());
  EXPECT_EQ(bad.status, 1) << "an unwritten picture is a failed run";
  EXPECT_NE(bad.err.find("folder.png"), std::string::npos) << bad.err;
}

TEST_F(AppRun, TheFirstWindowFitsASmallScreenKeepingItsShape) {
  // The shell's lookup returns non-zero when the tool is absent, and the test is then skipped, not
  // failed.
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shot = dir_ / "fitted.png";
  Write(dir_ / "fit.txt", "frames 2\nquit\n");
  // The default 540x960 window on a 1366x768 laptop screen.
  RunResult r = Run("--script " + (dir_ / "fit.txt").string() + " --screenshot " + shot.string() + " " + Data(),
                    "env -u DISPLAY -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1366x768x24' ");
  if (r.status == app::kExitFailure && r.err.find("render:") != std::string::npos) {
    GTEST_SKIP() << "no GL ES 3 context on the virtual display: " << r.err;
  }
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr) << "no picture of the window";
  stbi_image_free(pixels);
  // A window 960 high does not fit into 768, so it has to shrink, but not below 700. Its width
  // must stay 9/16 of its height: 432 for 768, where the tolerance of 0.01 allows about 7 pixels
  // either way.
  EXPECT_LE(h, 768);
  EXPECT_GE(h, 700) << "it uses the screen's height";
  EXPECT_NEAR(static_cast<double>(w) / h, 9.0 / 16.0, 0.01);
}

TEST_F(AppRun, RunsInARealWindowOnAVirtualDisplay) {
  // The windowed path (SDL window, GLES context, swap, window focus) under a virtual X server.
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shot = dir_ / "window.png";
  const fs::path script = dir_ / "window.txt";
  // There are frames on both sides of the focus change, so the run has to carry on after it.
  Write(script, "frames 10\nfocus lost\nfocus gained\nframes 10\nquit\n");
  // Taking both display variables away keeps the window off a real desktop, and -a picks a free
  // display number so that parallel runs do not collide.
  RunResult r = Run("--size 270x480 --script " + script.string() + " --screenshot " + shot.string() + " " + Data(),
                    "env -u DISPLAY -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 640x640x24' ");
  if (r.status == app::kExitFailure && r.err.find("render:") != std::string::npos) {
    GTEST_SKIP() << "no GL ES 3 context on the virtual display: " << r.err;
  }
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr) << "no picture of the window";
  // The 640x640 screen has room for the window, so the size asked for must come out unchanged.
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  // The middle of the farm is grass.
  const unsigned char* grass = pixels + (static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + 8) * 4;
  EXPECT_GT(grass[1], grass[0] + 20);
  stbi_image_free(pixels);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "save.db"));
}

}  // namespace

namespace {

// The same session by pointer, by gamepad and with the keyboard's Escape: open the settings, switch
// reduced motion on, close the sheet, play on. Each reaches the same farm and the same save.
TEST_F(AppRun, PadAndKeyboardReachWhatThePointerReaches) {
  // All three scripts share this start and the ending below, so they differ only in how the
  // settings are worked.
  const std::string open = "frames 2\n";
  const std::string after = "frames 20\ndump-state\n";
  // In the pad script, a presses what lies at the point moved to and b closes the sheet, as the
  // CloseSettings tap and escape do in the others. Its points are fixed, so a change to the layout
  // of the settings means new numbers here.
  const std::map<std::string, std::string> scripts = {
      {"pointer", open + "tap SettingsButton\ntap ReducedMotionToggle\ntap CloseSettings\n" + after},
      // 540x960: the settings button's centre, then the reduced-motion switch's.
      {"pad", open + "move 461.5 112\npad a\nframes 2\nmove 427.5 525\npad a\nframes 2\npad b\nframes 2\n" + after},
      {"keyboard", open + "tap SettingsButton\ntap ReducedMotionToggle\nkey escape\nframes 2\n" + after},
  };
  std::map<std::string, std::string> states;
  for (const auto& [name, text] : scripts) {
    Write(dir_ / (name + ".txt"), text);
    // Each way of playing gets its own save; in a shared one the second run would find reduced
    // motion already on and switch it off.
    const std::string data = "--data-dir " + (dir_ / ("data_" + name)).string();
    RunResult r = Run("--headless --seed 5 --now 2024-05-01T12:00:00Z --script " + (dir_ / (name + ".txt")).string() +
                      " --dump-store " + data);
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err.find("tap:"), std::string::npos) << name << ": " << r.err;
    // The script's state line, then the store at exit.
    const std::size_t line = r.out.find('\n');
    ASSERT_NE(line, std::string::npos) << name << ": " << r.out;
    // Only this line is compared between the runs; the store is checked by itself for the switch.
    states[name] = r.out.substr(0, line);
    const nlohmann::json store = nlohmann::json::parse(r.out.substr(line + 1), nullptr, false);
    ASSERT_TRUE(store.is_object()) << name << ": " << r.out;
    EXPECT_EQ(store["ReducedMotion"]["value"], 1) << name;
  }
  // With one seed and one start time for all, the states can be compared as plain text, so every
  // field has to agree.
  EXPECT_EQ(states["pad"], states["pointer"]);
  EXPECT_EQ(states["keyboard"], states["pointer"]);
}

// Stored defaults are the farm as it plays without them: the same state and the same picture.
TEST_F(AppRun, DefaultSettingsChangeNeitherTheStateNorThePicture) {
  const std::string args = "--seed 7 --now 2024-05-01T12:00:00Z --size 90x160 --offscreen --dump-state";
  // The two farms must be pictured at the same moment: the frames that the other script's six taps
  // take, together with its 8, have to match these 20. A change to one script therefore needs the
  // other checked too.
  Write(dir_ / "plain.txt", "frames 20\nscreenshot " + (dir_ / "plain.png").string() + "\n");
  // Both switches on and off again: the store now holds the defaults.
  Write(dir_ / "stored.txt",
        "tap SettingsButton\ntap LeftHandedToggle\ntap LeftHandedToggle\ntap ReducedMotionToggle\n"
        "tap ReducedMotionToggle\ntap CloseSettings\nframes 8\nscreenshot " +
            (dir_ / "stored.png").string() + "\n");
  // Separate data folders, so that the plain run has no stored settings and the other has only
  // those its own taps wrote.
  RunResult plain = Run(args + " --script " + (dir_ / "plain.txt").string() + " --data-dir " + (dir_ / "a").string());
  if (plain.status == app::kExitFailure && plain.err.find("render:") != std::string::npos)
    GTEST_SKIP() << "no GL ES 3 context here: " << plain.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  RunResult stored = Run(args + " --script " + (dir_ / "stored.txt").string() + " --data-dir " + (dir_ / "b").string());
  ASSERT_EQ(stored.status, 0) << stored.err;
  // Neither script prints a state itself, so this compares the states at exit, character by
  // character.
  EXPECT_EQ(stored.out, plain.out);
  EXPECT_EQ(Read(dir_ / "stored.png"), Read(dir_ / "plain.png"));
}

}  // namespace
