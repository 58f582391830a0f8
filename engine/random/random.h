#pragma once
// The engine's uniform generator (seedable, shared by all game code) and a separate general-purpose
// generator for code that wants its own stream.
#include <cstdint>
#include <random>

#include "engine/math/math.h"

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  // Integer in [a, b): the upper bound is excluded. Returns a when b <= a.
  static int Range(int a, int b);
  // Real in [a, b]: both bounds can come out.
  static float Range(float a, float b);
  static float Value();  // [0, 1]
  static Vector3 OnUnitSphere();
  static Vector3 InsideUnitSphere();
  static Vector2 InsideUnitCircle();

  // The seed given to Seed(), or 0 when the generator was seeded from entropy.
  static std::uint64_t LastSeed();
  static bool WasSeeded();
};

// A general-purpose generator with its own state. The default constructor seeds from the process's
// seed source: real entropy, or a sequence derived from the seed given to SetSeedSource (so that
// --seed makes whole runs reproducible while two generators made back to back still differ).
class SystemRandom {
 public:
  SystemRandom();
  explicit SystemRandom(std::uint64_t seed);
  // Integer in [minValue, maxValue): the upper bound is excluded. Returns minValue when max <= min.
  int Next(int minValue, int maxValue);
  int Next(int maxValue) { return Next(0, maxValue); }
  double NextDouble();  // [0, 1)

  static void SetSeedSource(std::uint64_t seed);
  static void UseEntropySeedSource();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
