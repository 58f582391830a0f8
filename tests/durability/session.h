#pragma once
// The seeded session the kill harness plays: what step N of a session writes is a pure function of
// the seed and N, so the process that kills the writer can tell what every acknowledged step left.

#include <cstdint>
#include <string>
#include <vector>

namespace durability {

struct Write {
  enum class Kind { kInt, kFloat, kString };
  std::string key;
  Kind kind = Kind::kInt;
  int integer = 0;
  float real = 0;
  std::string text;
};

// The writes of one step, committed together (one set, or one transaction of several).
struct Step {
  std::vector<Write> writes;
  bool grouped = false;  // written inside one Store transaction
};

// SplitMix64: small, and the same on every machine.
inline std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

inline Step MakeStep(std::uint64_t seed, std::int64_t n) {
  const std::uint64_t r = Mix(seed ^ Mix(static_cast<std::uint64_t>(n)));
  const int value = static_cast<int>(n);
  Step step;
  switch (r % 4) {
    case 0:  // money changes
      step.writes.push_back({"Money" + std::to_string(r % 7), Write::Kind::kInt, value, 0, {}});
      break;
    case 1:  // a multiplier
      step.writes.push_back({"Speed" + std::to_string(r % 5), Write::Kind::kFloat, 0,
                             static_cast<float>(value) * 0.25f, {}});
      break;
    case 2: {  // a farm text of a few hundred bytes to a few kilobytes, so pages fill and split
      const std::size_t length = 50 + (r >> 8) % 3000;
      std::string text = std::to_string(value) + ":";
      text.resize(length, static_cast<char>('a' + value % 26));
      step.writes.push_back({"Farm" + std::to_string(r % 11), Write::Kind::kString, 0, 0, std::move(text)});
      break;
    }
    default: {  // a sale: money and the pen change together
      const std::string slot = std::to_string(r % 6);
      step.grouped = true;
      step.writes.push_back({"PenMoney" + slot, Write::Kind::kInt, value, 0, {}});
      step.writes.push_back({"Pen" + slot, Write::Kind::kString, 0, 0, "animal " + std::to_string(value)});
      break;
    }
  }
  return step;
}

}  // namespace durability
