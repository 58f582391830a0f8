// Cost of one committed set on a file store (WAL, synchronous=NORMAL), as the game pays it on
// every purchase or hatch. Reports the median, 99th and 99.9th percentile latency of single sets.
// Budget: p99.9 under 1000 us, a set that never costs the game a frame. The WAL's copy into the
// main file runs on the store's own thread; before it did, about one set in 1,000 paid for it on
// the caller's thread (7-26 ms). Run with --benchmark_min_time=2 or more for a steady p99.9.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace {

constexpr double kBudgetP999Us = 1000.0;

class TempStore {
 public:
  TempStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_store.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      dir_ = pattern;
    }
    store_ = engine::Store::Open(dir_ / "save.db");
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;
  engine::Store& store() { return *store_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::Store> store_;
};

// Runs `set(i)` once per iteration, timing each call on its own so the tail is visible.
template <typename Set>
void MeasureSets(benchmark::State& state, Set set) {
  std::vector<double> latencies_us;
  latencies_us.reserve(1 << 16);
  int i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    set(i++);
    const auto end = std::chrono::steady_clock::now();
    latencies_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (latencies_us.empty()) {
    return;
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  auto percentile = [&](double p) {
    const auto index = static_cast<std::size_t>(p * static_cast<double>(latencies_us.size() - 1));
    return latencies_us[index];
  };
  const double p999 = percentile(0.999);
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["p999_us"] = p999;
  state.counters["max_us"] = latencies_us.back();
  state.counters["p999_within_budget"] = p999 < kBudgetP999Us ? 1 : 0;
}

void BM_StoreSetInt(benchmark::State& state) {
  TempStore temp;
  engine::Store& store = temp.store();
  MeasureSets(state, [&](int i) { store.SetInt("Money", i); });
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreSetString2KB(benchmark::State& state) {
  TempStore temp;
  engine::Store& store = temp.store();
  std::string value(2048, 'a');
  MeasureSets(state, [&](int i) {
    value[static_cast<std::size_t>(i) % value.size()] = static_cast<char>('a' + i % 26);
    store.SetString("FarmLayout", value);
  });
}
BENCHMARK(BM_StoreSetString2KB);

}  // namespace

BENCHMARK_MAIN();
