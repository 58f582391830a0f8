// The kill harness: a writer process plays a seeded session on a save and acknowledges each commit;
// this test kills it with SIGKILL at random moments and, after each kill, checks that the save
// opens without a word of damage and that every acknowledged write holds its value.
//
// PATCHLINGS_KILLS sets the number of kills (200 unless told; scripts/soak asks for 1,000).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/store/store.h"
#include "tests/durability/session.h"

namespace {

namespace fs = std::filesystem;
using durability::Write;

// What a key may hold: the value of the last acknowledged write, or of the write in flight.
struct Allowed {
  std::vector<Write> values;
};

bool Holds(engine::Store& store, const Write& w) {
  switch (w.kind) {
    case Write::Kind::kInt:
      return store.HasKey(w.key) && store.GetInt(w.key, w.integer + 1) == w.integer;
    case Write::Kind::kFloat:
      return store.HasKey(w.key) && store.GetFloat(w.key, w.real + 1) == w.real;
    case Write::Kind::kString:
      return store.GetString(w.key, "\x01missing") == w.text;
  }
  return false;
}

int KillCount() {
  if (const char* text = std::getenv("PATCHLINGS_KILLS")) {
    const int n = std::atoi(text);
    if (n > 0) return n;
  }
  return 200;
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
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the writer at `first`; returns its pid and the read end of its stdout.
  pid_t Start(const fs::path& save, std::uint64_t seed, std::int64_t first, int& out) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      dup2(fds[1], STDOUT_FILENO);
      const std::string seed_text = std::to_string(seed);
      const std::string first_text = std::to_string(first);
      execl(DURABILITY_DRIVER, DURABILITY_DRIVER, save.c_str(), seed_text.c_str(), first_text.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
    return child;
  }

  fs::path dir_;
};

TEST_F(KillHarness, EveryAcknowledgedWriteSurvivesSigkill) {
  const int kills = KillCount();
  const std::uint64_t seed = 20261223;
  std::mt19937 rng(static_cast<unsigned>(seed));
  const fs::path save = dir_ / "save.db";
  std::map<std::string, Allowed> model;  // every key written so far
  std::int64_t next = 0;
  int killed_mid_run = 0;

  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    int out = -1;
    const pid_t child = Start(save, seed, next, out);
    ASSERT_GT(child, 0);
    // Kill after a random number of acknowledgements; the writer runs ahead of what is read, so
    // the kill lands wherever it is: in a set, a commit, a checkpoint, or between them.
    const int wait_for = std::uniform_int_distribution<int>(0, 120)(rng);
    std::string acks;
    int seen = 0;
    char buffer[4096];
    while (seen < wait_for) {
      const ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) seen += buffer[i] == '\n';
      acks.append(buffer, static_cast<std::size_t>(n));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) acks.append(buffer, static_cast<std::size_t>(n));
    close(out);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;
    killed_mid_run += acks.empty() ? 0 : 1;

    // The last whole acknowledgement; a line cut by the kill does not count.
    std::int64_t last = next - 1;
    for (std::size_t start = 0, end; (end = acks.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::int64_t step = std::stoll(acks.substr(start, end - start));
      ASSERT_EQ(step, last + 1) << "acknowledgements out of order";
      last = step;
    }
    for (std::int64_t n = next; n <= last; ++n) {
      for (const Write& w : durability::MakeStep(seed, n).writes) model[w.key].values = {w};
    }
    // The step in flight may be in the file or not, but all of it or none of it.
    const durability::Step in_flight = durability::MakeStep(seed, last + 1);

    engine::LogCapture capture;
    auto store = engine::Store::Open(save);
    ASSERT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
    ASSERT_FALSE(store->SaveProblem()) << *store->SaveProblem();
    int new_values = 0;
    for (const Write& w : in_flight.writes) new_values += Holds(*store, w) ? 1 : 0;
    ASSERT_TRUE(new_values == 0 || new_values == static_cast<int>(in_flight.writes.size()))
        << "half of step " << last + 1 << " is in the save";
    for (const auto& [key, allowed] : model) {
      bool ok = false;
      for (const Write& w : allowed.values) ok = ok || Holds(*store, w);
      for (const Write& w : in_flight.writes) ok = ok || (w.key == key && Holds(*store, w));
      ASSERT_TRUE(ok) << "key " << key << " lost its acknowledged value (last acknowledged step " << last
                      << ")";
    }
    if (new_values > 0) {
      for (const Write& w : in_flight.writes) model[w.key].values = {w};
    }
    // The next run goes on after the step in flight, whether or not it reached the file.
    next = last + 2;
  }
  EXPECT_GT(killed_mid_run, kills / 2) << "most kills should land after the writer got going";
}

}  // namespace
