/*
 * Resolves the content directory, parses its JSON files and keeps one lazily loaded copy each of
 * the catalogue, rarity table and tuning in a single function-local static. The first request
 * reads the file and caches the result; later requests return the same object. A failed read
 * becomes an empty JSON object, so the loaders still have something to build from.
 */
#include "game/core/content_loader.h"

#include <cstdlib>
#include <fstream>

#include "engine/log/log.h"

namespace game {

namespace {

struct Shared {
  std::filesystem::path dirOverride;
  std::unique_ptr<Catalogue> catalogue;
  std::unique_ptr<GameProperties> properties;
  std::unique_ptr<nlohmann::json> tuning;
};

Shared& State() {
  static Shared state;
  return state;
}

}  // namespace

std::filesystem::path ContentLoader::ContentDir() {
  // An override wins, then a non-empty environment variable; a variable set to the empty string
  // counts as unset.
  if (!State().dirOverride.empty()) return State().dirOverride;
  if (const char* env = std::getenv("PATCHLINGS_CONTENT_DIR"); env && *env) return env;
#ifdef PATCHLINGS_SOURCE_DIR
  return std::filesystem::path(PATCHLINGS_SOURCE_DIR) / "content";
#else
  return "content";
#endif
}

void ContentLoader::SetContentDir(const std::filesystem::path& dir) { State().dirOverride = dir; }

std::optional<nlohmann::json> ContentLoader::ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    engine::LogError("content", "cannot open " + file.string());
    return std::nullopt;
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the check below
  // turns into nullopt.
  auto parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (parsed.is_discarded()) {
    engine::LogError("content", file.string() + " is not valid JSON");
    return std::nullopt;
  }
  return parsed;
}

std::unique_ptr<Catalogue> ContentLoader::LoadCatalogue(const std::filesystem::path& file) {
  auto parsed = ReadJson(file);
  return Catalogue::FromJson(parsed ? *parsed : nlohmann::json::object());
}

GameProperties ContentLoader::LoadProperties(const std::filesystem::path& tuningFile) {
  auto parsed = ReadJson(tuningFile);
  return GameProperties::FromJson(parsed ? *parsed : nlohmann::json::object());
}

Catalogue& ContentLoader::SharedCatalogue() {
  auto& s = State();
  if (!s.catalogue) s.catalogue = LoadCatalogue(ContentDir() / "catalogue.json");
  return *s.catalogue;
}

const GameProperties& ContentLoader::SharedProperties() {
  auto& s = State();
  if (!s.properties) s.properties = std::make_unique<GameProperties>(GameProperties::FromJson(Tuning()));
  return *s.properties;
}

const nlohmann::json& ContentLoader::Tuning() {
  auto& s = State();
  if (!s.tuning) {
    auto parsed = ReadJson(ContentDir() / "tuning.json");
    // A failed read is cached as {} too, so the file is not tried again until ResetShared.
    s.tuning = std::make_unique<nlohmann::json>(parsed ? std::move(*parsed) : nlohmann::json::object());
  }
  return *s.tuning;
}

// References handed out earlier dangle after this. The directory override stays, and the next
// request reads from whatever ContentDir gives then.
void ContentLoader::ResetShared() {
  auto& s = State();
  s.catalogue.reset();
  s.properties.reset();
  s.tuning.reset();
}

}  // namespace game
