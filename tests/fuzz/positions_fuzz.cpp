// "Animals" and "AnimalsPositions" read back through the store, as the farm loads them at start.
// The input is the animals text, a newline, then the positions text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/farm/farm_restrictions.h"
#include "tests/fuzz/fuzz_farm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Farm& farm = fuzz::TheFarm();
  const std::string_view input = fuzz::AsText(data, size);
  // Without a newline the search gives npos, so the whole input becomes the animals text. The npos
  // test on positions is needed because npos + 1 wraps to 0, and the positions text would then
  // repeat the whole input.
  const std::size_t newline = input.find('\n');
  const std::string_view animals = input.substr(0, newline);
  const std::string_view positions = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  engine::Store& store = farm.store();
  store.SetString(game::AnimalSaveSystem::kAnimalsKey, animals);
  store.SetString(game::AnimalSaveSystem::kPositionsKey, positions);

  // Saved entries are separated by '!', so the separators plus one are an upper bound: "a!b!"
  // allows three and an empty text allows one. The loader may return fewer, as bad entries are
  // skipped.
  const std::size_t positionPieces = static_cast<std::size_t>(std::count(positions.begin(), positions.end(), '!')) + 1;
  if (const auto loaded = farm.save().LoadAnimalsPositions()) {
    FUZZ_CHECK(loaded->size() <= positionPieces, "more positions than saved entries");
    for (const auto& p : *loaded)
      FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "a loaded position is not finite");
  }

  const std::size_t animalPieces = static_cast<std::size_t>(std::count(animals.begin(), animals.end(), '!')) + 1;
  static const game::FarmRestrictions rectangle;
  if (const auto loaded = farm.save().LoadAnimals(&rectangle)) {
    FUZZ_CHECK(loaded->size() <= animalPieces, "more animals than saved entries");
    for (const auto& saved : *loaded) {
      // Checked ahead of the next line, which dereferences the record.
      FUZZ_CHECK(saved.Animal != nullptr, "a loaded animal without a record");
      farm.CheckRecord(*saved.Animal);
      // Position is optional, so it is checked before it is read below. With a rectangle passed to
      // LoadAnimals, an animal is expected to come back with a place even when the positions text
      // is empty or unusable.
      FUZZ_CHECK(saved.Position.has_value(), "a loaded animal has no position though the farm has room");
      const auto& p = *saved.Position;
      FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "a loaded position is not finite");
    }
  }
  return 0;
}
