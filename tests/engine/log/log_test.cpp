/*
 * Checks where log lines go: to the innermost LogCapture, to stderr and to a log file. The stderr
 * switch and the log file outlive a single test, so the stderr test turns the switch back on and
 * the fixture unsets the file. Captures nest and must end in reverse order of their creation. Each
 * file test works in its own temporary directory.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace engine {
namespace {

// Reads through a separate stream, so text the logger still held in a buffer would be absent from
// the result. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "log_test.XXXXXX").string();
    // mkdtemp replaces the X characters inside the string it is given, so pattern holds the real
    // directory name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Detaches the logger before its directory is deleted, so that later tests do not log to a
    // removed file.
    SetLogFile({});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST(Log, CaptureKeepsFullLinesAndLevels) {
  LogCapture capture;
  LogInfo("farm", "three animals placed");
  LogWarning("eggs", "");
  LogError("store", "cannot set Money: disk is full");
  Log(LogLevel::Info, "", "bare");
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"farm: three animals placed", "eggs: ",
                                                       "store: cannot set Money: disk is full",
                                                       ": bare"}));
  EXPECT_EQ(capture.Levels(), (std::vector<LogLevel>{LogLevel::Info, LogLevel::Warning,
                                                     LogLevel::Error, LogLevel::Info}));
  EXPECT_TRUE(capture.Contains("disk is full"));
  // This is one character longer than the logged line, so a search with its two strings swapped
  // would wrongly succeed.
  EXPECT_FALSE(capture.Contains("farm: three animals placed!"));
  capture.Clear();
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(capture.Levels().empty());
}

TEST(Log, InnermostCaptureTakesTheLinesUntilItEnds) {
  LogCapture outer;
  LogInfo("a", "1");
  {
    LogCapture inner;
    LogInfo("b", "2");
    EXPECT_EQ(inner.Lines(), std::vector<std::string>{"b: 2"});
  }
  LogInfo("c", "3");
  EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"a: 1", "c: 3"}));
}

TEST(Log, StderrCopyFollowsCaptureAndSwitch) {
  struct Case {
    bool capture_echoes;
    bool stderr_on;
    bool expect_on_stderr;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
    SetLogToStderr(c.stderr_on);
    LogCapture capture(c.capture_echoes);
    ::testing::internal::CaptureStderr();
    LogWarning("ui", "slider out of range");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Restored before the checks, so the global switch is back on whatever their outcome.
    SetLogToStderr(true);
    EXPECT_EQ(err, c.expect_on_stderr ? "ui: slider out of range\n" : "")
        << "echo=" << c.capture_echoes << " stderr=" << c.stderr_on;
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
}

TEST_F(LogFileTest, FileGetsEveryLineAtOnceAndIsAppendedTo) {
  // The data directory does not exist yet, so setting the log file has to create it.
  const std::filesystem::path file = dir_ / "data" / "game.log";
  LogCapture quiet;
  SetLogFile(file);
  LogInfo("app", "started");
  // A line this long would reveal a message cut to a small buffer.
  const std::string long_message(5000, 'x');
  LogError("store", long_message);
  // No close yet: each line must already be in the file.
  EXPECT_EQ(ReadAll(file), "app: started\nstore: " + long_message + "\n");

  SetLogFile({});
  LogInfo("app", "not in the file");
  SetLogFile(file);
  LogInfo("app", "started again");
  EXPECT_EQ(ReadAll(file), "app: started\nstore: " + long_message + "\napp: started again\n");
}

TEST_F(LogFileTest, UnopenableFileIsLoggedAndIgnored) {
  LogCapture capture;
  SetLogFile(dir_);  // a directory
  LogInfo("app", "still works");
  ASSERT_EQ(capture.Lines().size(), 2u);
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(capture.Lines()[0].rfind("log: cannot open ", 0), 0u) << capture.Lines()[0];
  EXPECT_EQ(capture.Lines()[1], "app: still works");
}

TEST(LogDeathTest, CaptureEndedBeforeItsInnerOneAsserts) {
  EXPECT_DEATH(
      {
        auto* outer = new LogCapture;
        LogCapture inner;
        delete outer;
      },
      "assert: LogCapture destroyed while an inner capture is still active");
}

}  // namespace
}  // namespace engine
