/*
 * Draws random numbers from two independent places: one process-wide 32-bit Mersenne Twister
 * behind Random, and a 64-bit one inside each SystemRandom. Random::Seed restarts only the first.
 * A SystemRandom built without a seed takes one from g_source, so the source has to be set before
 * that object is constructed.
 */
#include "engine/random/random.h"

#include <cmath>

namespace engine {
namespace {

std::mt19937& Engine() {
  static std::mt19937 e{std::random_device{}()};
  return e;
}
std::uint64_t g_lastSeed = 0;
bool g_seeded = false;

struct SeedSource {
  bool derived = false;
  std::uint64_t state = 0;
};
SeedSource g_source;

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::uint64_t NextSeed() {
  // Advances the stored state, so the order in which generators are built decides which seed each
  // one gets.
  if (g_source.derived) return SplitMix(g_source.state);
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  // Folds the high half into the low one, since the engine takes 32 bits: 0x100000002 seeds it
  // with 3.
  Engine().seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
  g_lastSeed = seed;
  g_seeded = true;
}

std::uint64_t Random::LastSeed() { return g_lastSeed; }
bool Random::WasSeeded() { return g_seeded; }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // The distribution includes both ends, hence the minus 1: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<long long> d(a, static_cast<long long>(b) - 1);
  return static_cast<int>(d(Engine()));
}

float Random::Range(float a, float b) {
  // A draw over 2^24 + 1 evenly spaced points so that both ends are reachable.
  constexpr std::uint32_t kSteps = 1u << 24;
  std::uniform_int_distribution<std::uint32_t> d(0, kSteps);
  float t = static_cast<float>(d(Engine())) / static_cast<float>(kSteps);
  // Returns b itself, as a + (b - a) can round to a neighbouring value.
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

float Random::Value() { return Range(0.0f, 1.0f); }

Vector3 Random::OnUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    float m2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // Redrawing points outside the ball keeps directions even, without extra weight towards the
    // cube's corners; the lower bound avoids dividing by a length near zero.
    if (m2 > 1e-4f && m2 <= 1.0f) return v / std::sqrt(m2);
  }
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.x * v.x + v.y * v.y + v.z * v.z <= 1.0f) return v;
  }
}

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.x * v.x + v.y * v.y <= 1.0f) return v;
  }
}

SystemRandom::SystemRandom() : engine_(NextSeed()) {}
SystemRandom::SystemRandom(std::uint64_t seed) : engine_(seed) {}

int SystemRandom::Next(int minValue, int maxValue) {
  if (maxValue <= minValue) return minValue;
  std::uniform_int_distribution<long long> d(minValue, static_cast<long long>(maxValue) - 1);
  return static_cast<int>(d(engine_));
}

double SystemRandom::NextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

void SystemRandom::SetSeedSource(std::uint64_t seed) { g_source = {true, seed}; }
void SystemRandom::UseEntropySeedSource() { g_source = {}; }

}  // namespace engine
