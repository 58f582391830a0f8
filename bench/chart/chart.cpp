// Gathers every benchmark's JSON from one results folder into one file, checks the counters
// against bench/budgets.json and draws the checks as a PNG: one bar per check, its length the
// counter over its budget, green when the budget is kept and red when not, so a regression shows
// at a glance.
//   chart <results folder> <budgets.json> <all.json to write> <chart.png to write>
// Exits 0 when it wrote both files (whatever the budgets say), 1 when it could not.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>

namespace {

using nlohmann::json;

// Fields Google Benchmark writes for every run; anything else in a run is a user counter.
bool IsCounter(const std::string& key, const json& value) {
  static const char* const kStandard[] = {"name", "family_index", "per_family_instance_index", "run_name",
                                          "run_type", "repetitions", "repetition_index", "threads",
                                          "iterations", "time_unit", "aggregate_name", "aggregate_unit",
                                          "error_occurred", "error_message", "label"};
  for (const char* s : kStandard)
    if (key == s) return false;
  return value.is_number();
}

struct Check {
  std::string program, benchmark, counter, op, run;
  double budget = 0.0, value = 0.0;
  bool found = false, ok = false;
};

bool Holds(const std::string& op, double value, double budget) {
  if (op == "<") return value < budget;
  if (op == "<=") return value <= budget;
  if (op == ">") return value > budget;
  if (op == ">=") return value >= budget;
  return false;
}

struct Image {
  int width, height;
  std::vector<unsigned char> rgb;
  void Fill(int x0, int y0, int x1, int y1, unsigned r, unsigned g, unsigned b) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        unsigned char* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
      }
  }
  // Text from stb_easy_font's quads, each font unit `scale` pixels.
  void Text(int x, int y, const std::string& text, int scale, unsigned shade) {
    static char buffer[200000];
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof(buffer));
    const float* v = reinterpret_cast<const float*>(buffer);
    for (int q = 0; q < quads; ++q) {
      const float* c = v + q * 16;  // four vertices of x, y, z and a colour word
      Fill(x + static_cast<int>(c[0]) * scale, y + static_cast<int>(c[1]) * scale, x + static_cast<int>(c[8]) * scale,
           y + static_cast<int>(c[9]) * scale, shade, shade, shade);
    }
  }
};

// A run's name without what Google Benchmark appends about how it was run.
std::string ShortName(const std::string& run) {
  std::size_t cut = run.size();
  for (const char* tail : {"/min_time", "/iterations", "/real_time"}) cut = std::min(cut, run.find(tail));
  return run.substr(0, cut);
}

std::string Number(double v) {
  char s[64];
  if (v != 0.0 && (std::abs(v) < 0.01 || std::abs(v) >= 100000.0))
    std::snprintf(s, sizeof(s), "%.3g", v);
  else
    std::snprintf(s, sizeof(s), "%.4g", v);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: chart <results folder> <budgets.json> <all.json> <chart.png>\n";
    return 1;
  }
  namespace fs = std::filesystem;
  json all = {{"programs", json::object()}, {"checks", json::array()}};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(argv[1], error)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".json" || name.rfind("bench_", 0) != 0) continue;
    std::ifstream in(entry.path());
    const json results = json::parse(in, nullptr, false);
    if (results.is_discarded() || !results.is_object() || !results.contains("benchmarks") ||
        !results["benchmarks"].is_array()) {
      std::cerr << "chart: " << entry.path().string() << " is not a benchmark's JSON; skipped\n";
      continue;
    }
    json runs = json::array();
    for (const json& run : results["benchmarks"]) {
      if (!run.is_object()) continue;
      json counters = json::object();
      for (auto it = run.begin(); it != run.end(); ++it)
        if (IsCounter(it.key(), it.value())) counters[it.key()] = it.value();
      runs.push_back({{"name", run.value("name", "")}, {"time_unit", run.value("time_unit", "")}, {"counters", counters}});
    }
    all["programs"][name] = runs;
  }
  if (error) {
    std::cerr << "chart: cannot read " << argv[1] << ": " << error.message() << "\n";
    return 1;
  }

  std::ifstream budgetFile(argv[2]);
  const json budgets = json::parse(budgetFile, nullptr, false);
  if (budgets.is_discarded() || !budgets.is_object() || !budgets.contains("checks") || !budgets["checks"].is_array()) {
    std::cerr << "chart: " << argv[2] << " has no checks\n";
    return 1;
  }
  std::vector<Check> checks;
  for (const json& b : budgets["checks"]) {
    if (!b.is_object()) continue;
    Check c;
    c.program = b.value("program", "");
    c.benchmark = b.value("benchmark", "");
    c.counter = b.value("counter", "");
    c.op = b.value("op", "<");
    c.budget = b.value("value", 0.0);
    if (all["programs"].contains(c.program)) {
      for (const json& run : all["programs"][c.program]) {
        const std::string runName = run["name"];
        if (runName.rfind(c.benchmark, 0) != 0 || !run["counters"].contains(c.counter)) continue;
        c.run = runName;
        c.value = run["counters"][c.counter];
        c.found = true;
        c.ok = Holds(c.op, c.value, c.budget);
        break;
      }
    }
    all["checks"].push_back({{"program", c.program}, {"benchmark", c.found ? c.run : c.benchmark},
                             {"counter", c.counter}, {"op", c.op}, {"budget", c.budget},
                             {"value", c.found ? json(c.value) : json(nullptr)}, {"ok", c.ok}});
    checks.push_back(c);
  }
  std::ofstream out(argv[3]);
  out << all.dump(2) << "\n";
  if (!out) {
    std::cerr << "chart: cannot write " << argv[3] << "\n";
    return 1;
  }

  // One row per check: its label on the left, then a bar on a scale where the budget sits at the
  // middle line; a bar past the line is over the budget (good for a goal, bad for a limit).
  constexpr int kRow = 34, kLabel = 820, kBars = 480, kMargin = 16;
  Image img{kLabel + kBars + 2 * kMargin, kMargin * 2 + 30 + kRow * static_cast<int>(checks.size()), {}};
  img.rgb.assign(static_cast<std::size_t>(img.width * img.height * 3), 250);
  img.Text(kMargin, kMargin, "counter / budget   (line = budget; green kept, red missed, grey not run)", 2, 40);
  const int mid = kMargin + kLabel + kBars / 2;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const Check& c = checks[i];
    const int y = kMargin + 30 + kRow * static_cast<int>(i);
    if (i % 2 == 0) img.Fill(0, y, img.width, y + kRow, 238, 238, 242);
    std::string label = c.program.substr(6) + " " + (c.found ? ShortName(c.run) : c.benchmark) +
                        " " + c.counter + " " + c.op + " " + Number(c.budget) + ": " + (c.found ? Number(c.value) : "-");
    img.Text(kMargin, y + 10, label, 2, 30);
    if (!c.found) {
      img.Fill(mid - 40, y + 8, mid, y + kRow - 8, 190, 190, 190);
    } else {
      // value / budget on a log scale, budget at the middle, x4 either way at the ends.
      double ratio = c.budget != 0.0 ? c.value / c.budget : (c.value == 0.0 ? 1.0 : 4.0);
      if (!(ratio > 0.0)) ratio = 1.0 / 4.0;
      const double t = std::clamp(std::log(ratio) / std::log(4.0), -1.0, 1.0);
      const int end = mid + static_cast<int>(t * (kBars / 2 - 4));
      const int from = kMargin + kLabel;
      if (c.ok)
        img.Fill(from, y + 8, std::max(end, from + 2), y + kRow - 8, 70, 170, 90);
      else
        img.Fill(from, y + 8, std::max(end, from + 2), y + kRow - 8, 215, 70, 60);
    }
    img.Fill(mid - 1, y + 2, mid + 1, y + kRow - 2, 20, 20, 20);
  }
  if (!stbi_write_png(argv[4], img.width, img.height, 3, img.rgb.data(), img.width * 3)) {
    std::cerr << "chart: cannot write " << argv[4] << "\n";
    return 1;
  }
  int kept = 0, missed = 0, absent = 0;
  for (const Check& c : checks) (c.found ? (c.ok ? kept : missed) : absent)++;
  std::cout << "chart: " << kept << " budgets kept, " << missed << " missed, " << absent << " not run; " << argv[3]
            << ", " << argv[4] << "\n";
  return 0;
}
