#pragma once
// Where the game's data comes from: content/catalogue.json (species and part models) and
// content/tuning.json (the rarity table and other tuning). The directory is the source tree's
// content/ unless PATCHLINGS_CONTENT_DIR or SetContentDir says otherwise.
//
// The shared catalogue and rarity table are loaded once per process and outlive every scene, so a
// scene reload keeps records, eggs and saves pointing at the same templates.
#include <filesystem>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/core/catalogue.h"
#include "game/core/game_properties.h"

namespace game {

class ContentLoader {
 public:
  static std::filesystem::path ContentDir();
  // Changes where the shared content comes from (empty: back to the default); content already
  // loaded stays until ResetShared.
  static void SetContentDir(const std::filesystem::path& dir);

  // The parsed file, or absent (logged) when it is missing or not JSON.
  static std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file);
  // A missing or broken file gives an empty catalogue / the default table, with a log line.
  static std::unique_ptr<Catalogue> LoadCatalogue(const std::filesystem::path& file);
  static GameProperties LoadProperties(const std::filesystem::path& tuningFile);

  static Catalogue& SharedCatalogue();
  static const GameProperties& SharedProperties();
  // The whole tuning.json ({} when it could not be read).
  static const nlohmann::json& Tuning();
  // Drops the shared content (tests; only when no scene holds records into it).
  static void ResetShared();
};

}  // namespace game
