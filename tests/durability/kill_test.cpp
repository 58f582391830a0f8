// The kill harness: the real game plays a seeded session headless (hatches, sales, purchases,
// through --autoplay) and lists every write to its save and every commit once it has returned
// (--ack, app/ack_log.h). This test kills it with SIGKILL at random moments and, after each kill,
// checks a copy of the save as the next start would find it:
//   - the store opens without a word of damage and every acknowledged key holds its value; the
//     commit that was in flight is all there or not at all;
//   - the game loads the farm (--dump-state) without a line from the store, the save, the book or
//     the upgrades, with as many positions as animals, and shows every animal and egg the save holds;
//   - no baby came without its egg going (a hatch is one commit), so no egg is left beside the baby
//     that hatched from it.
// Each life goes on with the same data folder, a few minutes later on the game's clock, so the farm
// grows across kills and later kills land in sales and purchases too.
//
// PATCHLINGS_KILLS sets the number of kills (200 unless told; scripts/soak asks for 1,000).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/farm/animal_save_system.h"

namespace {

namespace fs = std::filesystem;
using game::AnimalSaveSystem;

// A value as the acknowledgements list it.
struct Value {
  enum class Kind { kAbsent, kInt, kFloat, kString };
  Kind kind = Kind::kAbsent;
  int integer = 0;
  float real = 0;
  std::string text;

  bool operator==(const Value&) const = default;
};

std::string Describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kAbsent: return "(absent)";
    case Value::Kind::kInt: return "int " + std::to_string(v.integer);
    case Value::Kind::kFloat: return "float " + std::to_string(v.real);
    case Value::Kind::kString: return "\"" + v.text.substr(0, 80) + (v.text.size() > 80 ? "...\"" : "\"");
  }
  return "?";
}

bool Holds(const engine::Store& store, const std::string& key, const Value& v) {
  switch (v.kind) {
    case Value::Kind::kAbsent:
      return !store.HasKey(key);
    case Value::Kind::kInt:
      return store.HasKey(key) && store.GetInt(key, v.integer == INT_MAX ? v.integer - 1 : v.integer + 1) == v.integer;
    case Value::Kind::kFloat:
      return store.GetFloat(key, std::numeric_limits<float>::quiet_NaN()) == v.real;
    case Value::Kind::kString:
      return store.HasKey(key) && engine::EscapeInvalidUtf8(store.GetString(key, "\x01")) == v.text;
  }
  return false;
}

// A save text's pieces joined by `separator`; nothing for an empty text.
std::vector<std::string> Pieces(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::stringstream in(text);
  for (std::string piece; std::getline(in, piece, separator);) pieces.push_back(piece);
  if (text.back() == separator) pieces.emplace_back();
  return pieces;
}

// An egg of the "Eggs" text without its timer, which every save of the farm rewrites:
// parent#parent#rarity#nest.
std::vector<std::string> EggIdentities(const std::string& eggs) {
  std::vector<std::string> ids;
  for (const std::string& egg : Pieces(eggs, '!')) {
    std::vector<std::string> fields = Pieces(egg, '#');
    if (fields.size() == 5) fields.erase(fields.begin() + 2);
    std::string id;
    for (const std::string& f : fields) id += f + "#";
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// How many of `before` are not in `after` (both sorted multisets).
std::size_t Gone(std::vector<std::string> before, std::vector<std::string> after) {
  std::vector<std::string> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  return gone.size();
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// What the acknowledgements say the save holds: every key's last committed value, and the writes
// heard since the last commit (the commit in flight when the game was killed).
class Model {
 public:
  // Reads whole lines of `bytes` (a line cut by the kill stays behind); returns the commits read.
  int Feed(std::string_view bytes) {
    buffer_.append(bytes);
    int commits = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = buffer_.find('\n', start)) != std::string::npos; start = end + 1) {
      commits += Line(std::string_view(buffer_).substr(start, end - start)) ? 1 : 0;
    }
    buffer_.erase(0, start);
    return commits;
  }

  // The game is dead: what it had not committed is in flight; a cut line never ran.
  void EndLife() { buffer_.clear(); }

  const std::map<std::string, Value>& acked() const { return acked_; }
  // The in-flight writes, the last one for each key.
  std::map<std::string, Value> InFlight() const {
    std::map<std::string, Value> last;
    for (const auto& [key, value] : pending_) last[key] = value;
    return last;
  }
  // After the check: the in-flight commit reached the file (true) or did not.
  void Settle(bool landed) {
    if (landed) Commit();
    pending_.clear();
  }

  Value Acked(const std::string& key) const {
    auto it = acked_.find(key);
    return it == acked_.end() ? Value{} : it->second;
  }

  std::string problem;  // the first broken rule seen in the acknowledged history
  int commits = 0;
  int sales = 0;      // commits in which an animal left the farm
  int purchases = 0;  // commits that raised an upgrade's level

 private:
  bool Line(std::string_view text) {
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object()) {
      if (problem.empty()) problem = "an acknowledgement is not JSON: " + std::string(text.substr(0, 80));
      return false;
    }
    if (line.contains("set")) {
      Value v;
      if (line.contains("int")) {
        v.kind = Value::Kind::kInt;
        v.integer = line["int"].get<int>();
      } else if (line.contains("float")) {
        v.kind = Value::Kind::kFloat;
        v.real = static_cast<float>(line["float"].get<double>());
      } else {
        v.kind = Value::Kind::kString;
        v.text = line["string"].get<std::string>();
      }
      pending_.emplace_back(line["set"].get<std::string>(), std::move(v));
    } else if (line.contains("delete")) {
      pending_.emplace_back(line["delete"].get<std::string>(), Value{});
    } else if (line.contains("delete-all")) {
      for (const auto& [key, value] : acked_) pending_.emplace_back(key, Value{});
    } else if (line.contains("failed")) {
      if (!pending_.empty()) pending_.pop_back();
    } else if (line.contains("rolled-back")) {
      pending_.clear();
    } else if (line.contains("committed")) {
      Commit();
      pending_.clear();
      return true;
    }
    return false;
  }

  void Commit() {
    ++commits;
    const Value animalsBefore = Acked(AnimalSaveSystem::kAnimalsKey);
    const Value eggsBefore = Acked(AnimalSaveSystem::kEggsKey);
    for (const auto& [key, value] : pending_) {
      if (key.starts_with("Level") && value.kind == Value::Kind::kInt && value.integer > Acked(key).integer)
        ++purchases;
      acked_[key] = value;
    }
    const Value animalsAfter = Acked(AnimalSaveSystem::kAnimalsKey);
    const Value eggsAfter = Acked(AnimalSaveSystem::kEggsKey);
    // The farm's first save comes with the tutorial's animals, whose eggs were never saved.
    if (animalsBefore.kind == Value::Kind::kAbsent || (animalsBefore == animalsAfter && eggsBefore == eggsAfter))
      return;
    const auto born = Gone(Sorted(Pieces(animalsAfter.text, '!')), Sorted(Pieces(animalsBefore.text, '!')));
    const auto hatched = Gone(EggIdentities(eggsBefore.text), EggIdentities(eggsAfter.text));
    if (Gone(Sorted(Pieces(animalsBefore.text, '!')), Sorted(Pieces(animalsAfter.text, '!'))) > 0) ++sales;
    if (born != hatched && problem.empty())
      problem = "commit " + std::to_string(commits) + ": " + std::to_string(born) + " animals came and " +
                std::to_string(hatched) + " eggs went (a hatch takes its egg in the same commit)";
  }

  std::string buffer_;
  std::map<std::string, Value> acked_;
  std::vector<std::pair<std::string, Value>> pending_;
};

int KillCount() {
  if (const char* text = std::getenv("PATCHLINGS_KILLS")) {
    const int n = std::atoi(text);
    if (n > 0) return n;
  }
  return 200;
}

// The game's clock at the start of life `n`: ten minutes after the last, so eggs laid in one life
// are ripe in the next.
std::string NowOfLife(int n) {
  using namespace std::chrono;
  const sys_seconds start = sys_days(year(2024) / 5 / 1) + hours(12) + minutes(10) * n;
  const auto day = floor<days>(start);
  const year_month_day ymd(day);
  const hh_mm_ss hms(start - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                static_cast<long>(hms.seconds().count()));
  return text;
}

// Runs the game with `args`; stdout and stderr go to the files given (or nowhere), the read end of
// its acknowledgements (its fd 3) comes back in `acks` when asked for. posix_spawn, not fork: a
// sanitized test process is large, and copying its page tables would cost more than the game's start.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err, int* acks) {
  int fds[2] = {-1, -1};
  if (acks && pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.empty() ? "/dev/null" : err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (acks) posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(PATCHLINGS_EXE));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A killed game never reaches the leak check; the check runs are not what looks for leaks.
  std::vector<std::string> env;
  bool asanSet = false;
  for (char** e = environ; *e; ++e) {
    env.emplace_back(*e);
    if (env.back().starts_with("ASAN_OPTIONS=")) {
      env.back() += ":detect_leaks=0";
      asanSet = true;
    }
  }
  if (!asanSet) env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = -1;
  const int rc = posix_spawn(&child, PATCHLINGS_EXE, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (acks) {
    close(fds[1]);
    *acks = fds[0];
  }
  return rc == 0 ? child : -1;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KillHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    // A kill is not a power cut: what the file system does with fsync plays no part, so a memory
    // file system, where there is one, spares the run the disk's flushes.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / "kill_harness.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    farm_ = dir_ / "farm";
    check_ = dir_ / "check";
    fs::create_directories(farm_);
  }
  void TearDown() override {
    for (pid_t pid : {life_, checker_})
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    // A failed run leaves its farm for a look.
    if (HasFailure()) {
      std::printf("the farm and the last check are kept in %s\n", dir_.c_str());
    } else {
      fs::remove_all(dir_);
    }
  }

  // The save as the next start will find it, copied aside for the checks, which change what they open.
  void CopySave() {
    fs::remove_all(check_);
    fs::create_directories(check_);
    for (const char* name : {"save.db", "save.db-wal"})
      if (fs::exists(farm_ / name)) fs::copy_file(farm_ / name, check_ / name);
  }

  // The store's side of the copy: it opens without a word, every acknowledged key holds its value,
  // the commit in flight is all there or absent. Settles the model either way.
  void CheckStore(Model& model) {
    const std::map<std::string, Value> inFlight = model.InFlight();
    engine::LogCapture capture;
    auto store = engine::Store::Open(check_ / "save.db");
    ASSERT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
    ASSERT_FALSE(store->SaveProblem()) << *store->SaveProblem();
    int landed = 0, changes = 0;
    for (const auto& [key, value] : inFlight) {
      if (value == model.Acked(key)) continue;  // either way the same
      ++changes;
      landed += Holds(*store, key, value) ? 1 : 0;
    }
    ASSERT_TRUE(landed == 0 || landed == changes) << landed << " of the " << changes
                                                  << " changes of the commit in flight are in the save";
    for (const auto& [key, value] : model.acked()) {
      const auto flying = inFlight.find(key);
      const Value& expected = landed > 0 && flying != inFlight.end() ? flying->second : value;
      ASSERT_TRUE(Holds(*store, key, expected))
          << "key " << key << " lost its acknowledged value " << Describe(expected) << " (commit " << model.commits
          << ")";
    }
    const nlohmann::ordered_json everything = store->DumpJson();
    for (const auto& [key, entry] : everything.items())
      ASSERT_TRUE(model.acked().count(key) || inFlight.count(key)) << "key " << key << " was never written";
    store.reset();
    model.Settle(landed > 0);
    ASSERT_EQ(model.problem, "");
  }

  // The game's side: the farm the copy holds loads without a log line, with as many positions as
  // animals, and shows every animal and nested egg of the save.
  void CheckFarm(const Model& model, int status) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check run ended with status " << status;
    // The app's own lines (how long the quit took) say nothing about the farm; any other line is
    // the store, the save, the book or the upgrades finding something wrong.
    std::istringstream log(ReadFile(check_ / "game.log"));
    for (std::string line; std::getline(log, line);)
      ASSERT_TRUE(line.starts_with("app: ")) << "loading the farm said: " << line;
    const nlohmann::json state = nlohmann::json::parse(ReadFile(check_ / "state.json"), nullptr, false);
    ASSERT_TRUE(state.is_object()) << "the check run printed no state";
    const auto animals = Pieces(model.Acked(AnimalSaveSystem::kAnimalsKey).text, '!');
    const auto positions = Pieces(model.Acked(AnimalSaveSystem::kPositionsKey).text, '!');
    const auto eggs = Pieces(model.Acked(AnimalSaveSystem::kEggsKey).text, '!');
    ASSERT_EQ(animals.size(), positions.size()) << "positions for a different number of animals";
    if (model.Acked(AnimalSaveSystem::kAnimalsKey).kind != Value::Kind::kAbsent) {
      ASSERT_EQ(state["animals"].size(), animals.size()) << "the farm shows another number of animals than saved";
    }
    std::size_t nested = 0;
    for (const auto& egg : state["eggs"]) nested += egg["nest"].is_null() ? 0 : 1;
    ASSERT_EQ(nested, eggs.size()) << "the farm shows another number of eggs than saved";
  }

  fs::path dir_, farm_, check_;
  pid_t life_ = -1;
  pid_t checker_ = -1;
};

TEST_F(KillHarness, TheGameKeepsEveryAcknowledgedCommitThroughSigkill) {
  const int kills = KillCount();
  std::mt19937 rng(20261223u);
  Model model;
  int killedAfterCommits = 0;
  int quitByThemselves = 0;

  for (int life = 0; life < kills; ++life) {
    SCOPED_TRACE("life " + std::to_string(life));
    int acks = -1;
    life_ = Spawn({"--headless", "--autoplay", "3", "--seed", std::to_string(life), "--now", NowOfLife(life),
                   "--data-dir", farm_.string(), "--ack", "/dev/fd/3"},
                  {}, {}, &acks);
    ASSERT_GT(life_, 0);
    // The last life's farm is checked while this one plays: the two use two cores.
    if (checker_ > 0) {
      int status = 0;
      waitpid(checker_, &status, 0);
      checker_ = -1;
      CheckFarm(model, status);
      if (HasFatalFailure()) return;
    }
    // Killed right after reading the acknowledgement of its k-th commit (k = 0: of its first
    // write); the game runs on meanwhile, so the kill lands wherever it is: a set, a commit, a frame.
    // Most of a life is the start, so lives are kept short and many; every eighth plays on long
    // enough for buyers to walk in, so that kills meet sales and purchases too.
    const int waitFor = life % 8 == 7 ? std::uniform_int_distribution<int>(10, 30)(rng)
                                      : std::uniform_int_distribution<int>(0, 6)(rng);
    int seen = 0;
    char buffer[8192];
    bool ended = false;
    for (bool heard = false; seen < waitFor || !heard;) {
      const ssize_t n = read(acks, buffer, sizeof buffer);
      if (n <= 0) {
        ended = true;
        break;
      }
      heard = true;
      seen += model.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // A life that played out its three minutes first has quit by itself (the autoplayer can stand
    // for minutes before an egg an animal hides); its save is checked all the same.
    if (!ended) kill(life_, SIGKILL);
    int status = 0;
    waitpid(life_, &status, 0);
    life_ = -1;
    for (ssize_t n; (n = read(acks, buffer, sizeof buffer)) > 0;)
      model.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    close(acks);
    model.EndLife();
    if (ended) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game stopped with status " << status;
      ++quitByThemselves;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      killedAfterCommits += waitFor > 0 ? 1 : 0;
    }

    CopySave();
    CheckStore(model);
    if (HasFatalFailure()) return;
    checker_ = Spawn({"--headless", "--frames", "0", "--dump-state", "--now", NowOfLife(life + 1), "--data-dir",
                      check_.string()},
                     check_ / "state.json", {}, nullptr);
    ASSERT_GT(checker_, 0);
  }
  int status = 0;
  waitpid(checker_, &status, 0);
  checker_ = -1;
  CheckFarm(model, status);
  std::printf("%d lives (%d quit by themselves): %d commits acknowledged, %d with a sale, %d with a purchase\n",
              kills, quitByThemselves, model.commits, model.sales, model.purchases);
  EXPECT_GT(model.commits, kills) << "the game should commit a few times a life";
  // By the two hundredth kill the farm has grown far enough for kills to meet sales and purchases.
  if (kills >= 200) {
    EXPECT_GT(model.sales, 0);
    EXPECT_GT(model.purchases, 0);
  }
  EXPECT_GT(killedAfterCommits, kills / 2);
  EXPECT_LT(quitByThemselves, kills / 10) << "the lives should end in a kill";
}

}  // namespace
