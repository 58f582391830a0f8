#pragma once
// The farm across restarts: the animals, their positions, the eggs and the time of the last egg save
// as texts in the store, and back.
//
// The save functions take plain data (records, positions, egg fields) so the population manager can
// hand over what it holds without this file knowing the live objects. Nothing is written before the
// tutorial is completed. Each save writes its keys in one store transaction, so a kill in between
// never leaves eggs beside the baby that hatched from them, or more animals than positions.
//
// Reading is forgiving: a piece that does not parse, or names a catalogue entry, rarity or nest that
// does not exist, is skipped with one "save: ..." log line and the rest of the farm loads.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/time/time.h"
#include "game/farm/egg_data.h"

namespace game {

struct AnimalData;
class AnimalStorage;
class FarmRestrictions;
class GameProperties;

class AnimalSaveSystem : public engine::Component {
 public:
  using AnimalRecord = std::shared_ptr<AnimalData>;

  // One farm animal to save: its record and its world position now.
  struct AnimalEntry {
    const AnimalData* Animal = nullptr;
    engine::Vector3 Position{0.0f};
  };
  // One egg to save. Both parents are set for every laid egg.
  struct EggEntry {
    const AnimalData* Parent1 = nullptr;
    const AnimalData* Parent2 = nullptr;
    float TimeLeft = 0.0f;  // the egg's current timer; slightly negative once ripe
    int Rarity = 0;         // the Type of the egg's rarity record
    int NestIndex = 0;
  };
  // A loaded animal with its saved position. When the positions list was short or the entry did not
  // parse, the position is a random point of the farm given to LoadAnimals, or absent without one.
  struct SavedAnimal {
    AnimalRecord Animal;
    std::optional<engine::Vector3> Position;
  };

  static constexpr const char* kAnimalsKey = "Animals";
  static constexpr const char* kPositionsKey = "AnimalsPositions";
  static constexpr const char* kEggsKey = "Eggs";
  static constexpr const char* kTimeKey = "Time";
  static constexpr const char* kTutorialKey = "TutorialCompleted";

  // The catalogue records are encoded against, and the rarity table eggs are read against; both are
  // set in the scene and outlive the component.
  void SetStorage(const AnimalStorage* storage) { _animalStorage = storage; }
  void SetProperties(const GameProperties* properties) { _properties = properties; }

  // Seven integers joined by "_": head, legs and body entry, material entry, then the head, legs and
  // body rarities (e.g. 3_0_7_7_1_0_2).
  std::string GetAnimalString(const AnimalData& animalData) const;
  // Absent (with a log line) when the text is not seven integers naming existing entries and rarities.
  AnimalRecord GetAnimalData(std::string_view animalString) const;

  // "Animals" and "AnimalsPositions" together.
  void SaveAnimals(std::span<const AnimalEntry> animals) const;
  // "Time" and "Eggs" together.
  void SaveEggs(std::span<const EggEntry> eggs) const;
  // A hatch or a focus change: all four keys in one step.
  void SaveFarm(std::span<const AnimalEntry> animals, std::span<const EggEntry> eggs) const;

  // Absent when nothing usable was saved ("" or a first entry shorter than two characters).
  std::optional<std::vector<SavedAnimal>> LoadAnimals(const FarmRestrictions* farm = nullptr) const;
  std::optional<std::vector<engine::Vector3>> LoadAnimalsPositions() const;
  // `nestCount` is the number of nests on the farm: an egg in a nest beyond it, or in a nest another
  // saved egg already holds, is skipped.
  std::optional<std::vector<EggData>> LoadEggs(int nestCount) const;

  // "Time": the UTC instant as 100 ns ticks since 0001-01-01, with bit 63 set to mark it as UTC.
  static std::int64_t EncodeTime(engine::WallClock::TimePoint utc);
  // Seconds from the instant stored as `text` to `nowUtc` (`utcOffsetSeconds` is only needed for a
  // value marked as local time). Absent when the text is not a 64-bit integer.
  static std::optional<double> ElapsedSeconds(std::string_view text, engine::WallClock::TimePoint nowUtc,
                                              int utcOffsetSeconds);

 private:
  // Null with the reason in `why` when the text does not name a record of this catalogue.
  AnimalRecord DecodeAnimal(std::string_view animalString, std::string& why) const;
  bool SavingEnabled() const;
  void WriteAnimals(std::span<const AnimalEntry> animals) const;
  void WriteEggs(std::span<const EggEntry> eggs) const;
  int LegsIndex(const AnimalData& animalData) const;

  const AnimalStorage* _animalStorage = nullptr;
  const GameProperties* _properties = nullptr;
};

}  // namespace game
