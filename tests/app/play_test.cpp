// ./play without a display: what it hands the game and what it tells the user, with a stand-in game
// (PATCHLINGS_BIN) that prints its arguments and writes the picture it is asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PlayScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("patchlings_play_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    game_ = dir_ / "game";
    std::ofstream(game_) << "#!/usr/bin/env bash\n"
                            "echo \"args: $*\"\n"
                            "prev=\n"
                            "for a in \"$@\"; do [ \"$prev\" = --screenshot ] && echo png > \"$a\"; prev=$a; done\n"
                            "exit ${GAME_STATUS:-0}\n";
    fs::permissions(game_, fs::perms::owner_all);
    // A copy runs in the scratch folder, so its default picture lands there and not in the tree.
    fs::copy_file(fs::path(PATCHLINGS_SOURCE_DIR) / "play", dir_ / "play");
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int status = -1;
    std::string out;
    std::string err;
  };
  Result Run(const std::string& args, const std::string& env = "") {
    const fs::path err = dir_ / "stderr.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY PATCHLINGS_BIN=" + game_.string() + " " + env + " " +
                                (dir_ / "play").string() + " " + args + " 2>" + err.string();
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[1024];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::ostringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
  }

  fs::path dir_;
  fs::path game_;
};

TEST_F(PlayScript, WithoutADisplayRendersOffscreenAndNamesThePictureWritten) {
  const std::string mine = (dir_ / "mine.png").string();
  struct Case {
    std::string args;
    std::string gameGets;  // the game's whole command line
    std::string wrote;     // the path play reports, or empty for no report
  };
  const std::string fallback = (dir_ / "build/release/pictures/patchlings.png").string();
  const Case cases[] = {
      {"", "--offscreen --screenshot build/release/pictures/patchlings.png", fallback},
      {"--frames 5", "--offscreen --screenshot build/release/pictures/patchlings.png --frames 5", fallback},
      {"--screenshot " + mine, "--offscreen --screenshot " + mine, mine},
      {"--help", "--help", ""},
      {"--headless --frames 3", "--headless --frames 3", ""},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "args: " + c.gameGets + "\n") << c.args;
    if (c.wrote.empty()) {
      EXPECT_EQ(r.err.find("play:"), std::string::npos) << c.args << ": " << r.err;
    } else {
      EXPECT_NE(r.err.find("play: wrote " + c.wrote + "\n"), std::string::npos) << c.args << ": " << r.err;
    }
  }
}

TEST_F(PlayScript, AFailedRunReportsNoPictureAndKeepsTheGamesStatus) {
  Result r = Run("", "GAME_STATUS=1");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
}

}  // namespace
