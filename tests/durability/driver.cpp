// The writer the kill harness kills: plays the seeded session from a given step on, and writes
// "<step>\n" to stdout after each step's commit has returned. It never stops by itself.
//
//   durability_driver SAVE_FILE SEED FIRST_STEP

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/store/store.h"
#include "tests/durability/session.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  std::int64_t n = std::strtoll(argv[3], nullptr, 10);
  auto store = engine::Store::Open(argv[1]);
  if (store->SaveProblem()) {
    return 3;
  }
  // Copies of the WAL into the file start every few commits, so kills land inside them too.
  store->SetCheckpointPages(8);
  for (;; ++n) {
    const durability::Step step = durability::MakeStep(seed, n);
    {
      std::optional<engine::Store::Transaction> tx;
      if (step.grouped) tx.emplace(*store);
      for (const durability::Write& w : step.writes) {
        switch (w.kind) {
          case durability::Write::Kind::kInt:
            store->SetInt(w.key, w.integer);
            break;
          case durability::Write::Kind::kFloat:
            store->SetFloat(w.key, w.real);
            break;
          case durability::Write::Kind::kString:
            store->SetString(w.key, w.text);
            break;
        }
      }
    }
    if (n % 97 == 0) {
      store->Checkpoint();  // as at a focus loss
    }
    const std::string ack = std::to_string(n) + "\n";
    if (write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) {
      return 4;
    }
  }
}
