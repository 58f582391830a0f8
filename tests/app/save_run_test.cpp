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
#include "engine/store/store.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 means the command did not exit normally. `out` belongs to this run only when Run
// was called without a redirect.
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
    // Process ids are reused, so a folder left by a run that never reached TearDown could come up
    // again, and a test must not start on an old save.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game with `args`; `redirect` replaces the capture of stdout (e.g. ">/dev/full").
  Outcome Run(const std::string& args, const std::string& redirect = "") {
    Outcome r;
    const fs::path err = dir_ / "stderr.txt";
    const fs::path out = dir_ / "stdout.txt";
    // The line goes through the shell, which does the redirections and splits `args` on spaces, so
    // a value containing a space would need its own quotes.
    const std::string command = std::string(PATCHLINGS_EXE) + " " + args + " 2>" + err.string() +
                                (redirect.empty() ? " >" + out.string() : " " + redirect);
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. A game killed by a signal shows up as -1
    // or as the shell's 128 plus the signal number, so it cannot pass for the 0, 1 or 2 the tests
    // expect.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }
  // A file that does not exist reads as an empty string.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The fixture does not create this folder, so a test starts with no save unless it makes one.
  std::string Data() const { return "--data-dir " + (dir_ / "data").string(); }

  fs::path dir_;
};

TEST_F(SaveRun, InputsTheGameCannotUseAreRefusedWithStatus2) {
  fs::create_directories(dir_ / "folder");
  {
    std::ofstream big(dir_ / "big.txt", std::ios::binary);
    const std::string line = "frames 1\n";
    // The size is compared before each write, so the loop ends just past the limit: 466034 lines
    // of 9 bytes are 4194306 bytes, two over 4 MB (4194304). Each line is a valid command, which
    // leaves the size as the only reason to refuse the file.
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
  for (const char* what : {"store", "state"}) {
    // /dev/full opens normally but fails every write for lack of space. Buffered output may meet
    // that error only when it is flushed, so the exit status has to be chosen after the flush. The
    // message can still be read because stderr goes to its own file.
    const Outcome r = Run(std::string("--headless --frames 1 --dump-") + what + " " + Data(), ">/dev/full");
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_NE(r.err.find(std::string("cannot write the ") + what + " dump to stdout"), std::string::npos) << r.err;
  }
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
  // The same command succeeds once the lock is released, which shows that the lock was all that
  // stopped it.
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
         // A link that points to itself can never be resolved, so opening it fails even for root,
         // which removing read permission would not ensure.
         fs::create_symlink(data / "save.db", data / "save.db");
       },
       "Progress can't be saved: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left something named save.db, and create_symlink throws when the name is
    // taken.
    fs::remove_all(dir_ / "data");
    c.make(dir_ / "data");
    const Outcome r = Run("--headless --frames 1 --dump-store " + Data());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST_F(SaveRun, ExportAndImportCarryTheWholeSaveAndABadFileChangesNothing) {
  const fs::path save = dir_ / "data" / "save.db";
  // Opens the file afresh and closes it on return, so the dump shows what is on disk and no store
  // stays open here while the game runs.
  auto keys = [&] {
    auto store = engine::Store::Open(save);
    return store->DumpJson().dump();
  };
  {
    auto store = engine::Store::Open(save);
    store->SetInt("Money", 77);
    store->SetString("Animals", "3_0_7_7_1_0_2");
  }
  const std::string exported = keys();
  const fs::path file = dir_ / "farm.save";
  Outcome r = Run("--export " + file.string() + " " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(engine::Store::CheckSaveFile(file), "");

  { engine::Store::Open(save)->SetInt("Money", 1); }
  // Money is now 1 in the save and 77 in the export, so a refused import that changed the save, or
  // an accepted one that did nothing, shows up in the dump.
  const std::string before_import = keys();
  fs::create_directories(dir_ / "folder");
  std::ofstream(dir_ / "text.save") << "Money=1000000\n";
  for (const fs::path& bad : {dir_ / "text.save", dir_ / "folder", dir_ / "missing.save"}) {
    SCOPED_TRACE(bad.string());
    r = Run("--import " + bad.string() + " " + Data());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("patchlings: --import: " + bad.string()), std::string::npos) << r.err;
    EXPECT_EQ(keys(), before_import);
  }

  r = Run("--import " + file.string() + " " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(keys(), exported);
  // The save it replaced is the newest backup.
  const auto backups = engine::Store::Backups(dir_ / "data" / "backups");
  ASSERT_FALSE(backups.empty());
  // Money at 1 marks this backup as the save from just before the import.
  EXPECT_EQ(engine::Store::Open(backups[0])->GetInt("Money"), 1);

  EXPECT_EQ(Run("--export a.db --import b.db " + Data()).status, 2);
}

TEST_F(SaveRun, AnalyticsPrintsTheOutboxOneEventALine) {
  {
    auto store = engine::Store::Open(dir_ / "data" / "save.db");
    const engine::OutboxRow rows[] = {
        {0, "2024-05-01T12:00:00Z", "level", R"({"level":3,"money":120})"},
        {0, "2024-05-01T12:05:00Z", "animal_sold", R"({"name":"Fluffin","price":12.5})"},
    };
    std::string error;
    ASSERT_TRUE(store->AppendOutbox(rows, error)) << error;
  }
  const Outcome r = Run("--analytics " + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  // Each member of the event's JSON prints as name=value, strings without their quotes, with two
  // spaces between fields.
  EXPECT_EQ(r.out,
            "2024-05-01T12:00:00Z  level  level=3  money=120\n"
            "2024-05-01T12:05:00Z  animal_sold  name=Fluffin  price=12.5\n");
  EXPECT_EQ(Run("--analytics " + Data(), ">/dev/full").status, 1);
}

TEST_F(SaveRun, QuittingLeavesABackupOfTheSave) {
  ASSERT_EQ(Run("--headless --frames 2 --now 2024-05-01T12:00:00Z " + Data()).status, 0);
  const auto backups = engine::Store::Backups(dir_ / "data" / "backups");
  // The data folder was new, so the one backup can only come from this run.
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(engine::Store::CheckSaveFile(backups[0]), "");
}

}  // namespace
