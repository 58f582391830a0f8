// End-to-end runs of the built `patchlings` executable around its save: refused inputs, output that
// cannot be written, and saves that cannot be used.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/store/save_lock.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class SaveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("patchlings_save_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game with `args`; `redirect` replaces the capture of stdout (e.g. ">/dev/full").
  Outcome Run(const std::string& args, const std::string& redirect = "") {
    Outcome r;
    const fs::path err = dir_ / "stderr.txt";
    const fs::path out = dir_ / "stdout.txt";
    const std::string command = std::string(PATCHLINGS_EXE) + " " + args + " 2>" + err.string() +
                                (redirect.empty() ? " >" + out.string() : " " + redirect);
    const int status = std::system(command.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Data() const { return "--data-dir " + (dir_ / "data").string(); }

  fs::path dir_;
};

TEST_F(SaveRun, InputsTheGameCannotUseAreRefusedWithStatus2) {
  fs::create_directories(dir_ / "folder");
  {
    std::ofstream big(dir_ / "big.txt", std::ios::binary);
    const std::string line = "frames 1\n";
    for (std::size_t written = 0; written <= (std::size_t{4} << 20); written += line.size()) big << line;
  }
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--now 1677-01-01T00:00:00Z", "flag --now: '1677-01-01T00:00:00Z' is outside the years the clock counts (1970 to 2261)"},
      {"--now 2262-06-01T00:00:00Z", "is outside the years the clock counts"},
      {"--now 9999-12-31T23:59:59Z", "is outside the years the clock counts"},
      {"--script /dev/zero", "script /dev/zero: not a regular file"},
      {"--script " + (dir_ / "folder").string(), "folder: not a regular file"},
      {"--script " + (dir_ / "big.txt").string(), "big.txt: larger than 4 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = Run("--headless --frames 1 " + Data() + " " + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The ends of the range still run.
  for (const char* now : {"1970-01-01T00:00:00Z", "2261-12-31T23:59:59Z"}) {
    const Outcome r = Run(std::string("--headless --frames 1 --now ") + now + " " + Data());
    EXPECT_EQ(r.status, 0) << now << ": " << r.err;
  }
}

TEST_F(SaveRun, ADumpThatCannotBeWrittenExitsWith1) {
  const Outcome r = Run("--headless --frames 1 --dump-store " + Data(), ">/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write the store dump to stdout"), std::string::npos) << r.err;
}

TEST_F(SaveRun, ASaveInUseByAnotherGameStopsTheSecondWithStatus1) {
  std::unique_ptr<engine::SaveLock> held;
  std::string error;
  ASSERT_EQ(engine::SaveLock::Acquire(dir_ / "data" / "save.lock", held, error), engine::SaveLock::Result::kHeld)
      << error;
  const Outcome busy = Run("--headless --frames 1 " + Data());
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.err.find("the save in " + (dir_ / "data").string() + " is in use by another copy of the game"),
            std::string::npos)
      << busy.err;
  EXPECT_FALSE(fs::exists(dir_ / "data" / "save.db")) << "the second game touched the save";
  held.reset();
  EXPECT_EQ(Run("--headless --frames 1 " + Data()).status, 0);
}

TEST_F(SaveRun, ASaveThatCannotBeWrittenStopsTheGameAtStartWithStatus1) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& data);
    const char* message;
  };
  const Case cases[] = {
      {"save.db is a folder", [](const fs::path& data) { fs::create_directories(data / "save.db"); },
       "Progress can't be saved: save.db is not a file"},
      {"save.db cannot be read", [](const fs::path& data) {
         fs::create_directories(data);
         fs::create_symlink(data / "save.db", data / "save.db");
       },
       "Progress can't be saved: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "data");
    c.make(dir_ / "data");
    const Outcome r = Run("--headless --frames 1 --dump-store " + Data());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
