// A short seeded autoplay of a new farm, headless and in-process as `patchlings --autoplay 3` runs
// it: the session must hatch, sell and buy through the screen, log no error, and leave a save that
// shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/time/time.h"

namespace {

namespace fs = std::filesystem;

TEST(Autoplay, ASeededSessionHatchesSellsAndBuysWithoutAnError) {
  const fs::path dir = fs::temp_directory_path() / ("patchlings_autoplay_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  engine::ResetTime();
  engine::Input::Reset();

  engine::LogCapture log;
  testing::internal::CaptureStdout();
  const int status = app::RunPatchlings({"--headless", "--autoplay", "3", "--seed", "5", "--now",
                                         "2024-05-01T12:00:00Z", "--data-dir", dir.string(), "--dump-store"});
  const std::string out = testing::internal::GetCapturedStdout();
  engine::Input::Reset();
  engine::WallClock::UseSystem();
  ASSERT_EQ(status, app::kExitOk);

  for (std::size_t i = 0; i < log.Lines().size(); ++i)
    EXPECT_NE(log.Levels()[i], engine::LogLevel::Error) << log.Lines()[i];
  auto said = [&](const char* text) { return log.Contains(std::string("autoplay: ") + text); };
  EXPECT_TRUE(said("hatched an egg")) << "no egg hatched";
  EXPECT_TRUE(said("sold an animal")) << "nothing sold";
  EXPECT_TRUE(said("bought ")) << "no upgrade bought";

  // The save tells the same story: a bought level, and a farm past the tutorial.
  const nlohmann::json store = nlohmann::json::parse(out, nullptr, false);
  ASSERT_TRUE(store.is_object()) << out;
  int levels = 0;
  for (const auto& [key, entry] : store.items())
    if (key.starts_with("Level") && entry["kind"] == "int") levels += entry["value"].get<int>();
  EXPECT_GE(levels, 1) << out;
  EXPECT_TRUE(store.contains("Animals")) << "the hatched farm is saved";
  fs::remove_all(dir);
}

}  // namespace
