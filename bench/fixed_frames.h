#pragma once
// The main of a frame benchmark: `--frames=N` runs exactly N timed iterations of each argument
// instead of timing for two seconds, so two builds' instruction counts under a profiler compare;
// every other flag goes to Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace bench {

inline int RunFrameBenchmark(int argc, char** argv, const char* name, void (*run)(benchmark::State&),
                             std::initializer_list<long> args, benchmark::TimeUnit unit) {
  long frames = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--frames="))
      frames = std::strtol(argv[i] + 9, nullptr, 10);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  auto* bench = benchmark::RegisterBenchmark(name, run);
  for (long a : args) bench->Arg(a);
  bench->Unit(unit);
  if (frames > 0)
    bench->Iterations(frames);
  else
    bench->MinTime(2.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
