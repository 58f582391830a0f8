/*
 * Turns farm animals and eggs into delimited text in the store and rebuilds them from it. The
 * public save calls check SavingEnabled, open one transaction and leave the text to WriteAnimals
 * and WriteEggs. On loading, ListPieces splits a value at '!', DecodeAnimal checks the numbers of
 * each animal, and DecodeRecord assembles the parts from the catalogue. Animals are stored as
 * catalogue indices, so a saved farm keeps its meaning only while catalogue entries keep their
 * positions. The catalogue pointer must be set before animals are encoded or decoded, and the
 * rarity table before eggs are loaded.
 */
#include "game/farm/animal_save_system.h"

#include <array>
#include <chrono>
#include <cmath>
#include <set>

#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/game_properties.h"
#include "game/core/split_text.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/float_format.h"

namespace game {

namespace {

constexpr std::string_view kModule = "save";
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 0001-01-01 to 1970-01-01 in 100 ns ticks.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr std::uint64_t kUtcFlag = std::uint64_t{1} << 63;
// The low 62 bits hold the tick count. Bit 62 is dropped on reading, and bit 63 is the UTC mark.
constexpr std::uint64_t kTickMask = (std::uint64_t{1} << 62) - 1;
constexpr std::int64_t kBit62 = std::int64_t{1} << 62;
constexpr std::int64_t kOneDayTicks = 864'000'000'000;

constexpr int kRarityCount = kRareTypeCount;

// The absence rule shared by the three lists: nothing saved, or a first entry too short to be one.
std::optional<std::vector<std::string_view>> ListPieces(std::string_view value) {
  std::vector<std::string_view> pieces = SplitText(value, '!');
  // Only the first piece decides absence, so "" and "7!3_0_7_7_1_0_2" both count as nothing saved.
  // A bad later piece is left for the caller to skip.
  if (pieces.empty() || pieces.front().size() < 2) return std::nullopt;
  return pieces;
}

void LogSkipped(std::string_view what, std::size_t index, std::string_view piece, std::string_view why) {
  engine::LogWarning(kModule, std::string(what) + " " + std::to_string(index) + " \"" + std::string(piece) +
                                  "\" skipped: " + std::string(why));
}

// One bad field rejects the whole position, so a half-read point is never returned. The order is
// x, y, z, as PositionString writes it.
std::optional<engine::Vector3> ParsePosition(std::string_view text) {
  const std::vector<std::string_view> fields = SplitText(text, '_');
  if (fields.size() != 3) return std::nullopt;
  engine::Vector3 position{0.0f};
  for (int i = 0; i < 3; ++i) {
    const std::optional<float> value = ParseFloat(fields[i]);
    if (!value) return std::nullopt;
    position[i] = *value;
  }
  return position;
}

std::string PositionString(const engine::Vector3& p) {
  return FormatFloat(p.x) + "_" + FormatFloat(p.y) + "_" + FormatFloat(p.z);
}

std::int64_t UtcTicks(engine::WallClock::TimePoint t) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  // Rounds down to a whole tick, also before 1970: 50 ns before the epoch becomes tick -1, not 0.
  return kUnixEpochTicks + std::chrono::floor<Ticks>(t.time_since_epoch()).count();
}

// Fields 0-3 are checked catalogue indices, 4-6 checked rarities.
AnimalRecord DecodeRecord(const std::vector<AnimalStorage::Entry>& entries, const std::array<int, 7>& v) {
  // Mixes parts of up to four entries. For 3_0_7_7_1_0_2 the head comes from entry 3, both leg
  // sets from entry 0, body and material from entry 7, and the rarities are passed as PartRare(1,
  // 2, 0).
  auto record = std::make_shared<AnimalData>();
  record->HeadPrefab = entries[v[0]]->HeadPrefab;
  const AnimalData& legs = *entries[v[1]];
  // LegsIndex later compares this same member with the catalogue's, which lets a loaded record be
  // saved again under the same legs entry.
  record->ForwardLegsPrefabs = legs.ForwardLegsPrefabs;
  // A two-legged entry walks on its forward pair at the back too.
  record->BackLegsPrefabs = legs.HasBackLegs() ? legs.BackLegsPrefabs : legs.ForwardLegsPrefabs;
  record->BodyPrefab = entries[v[2]]->BodyPrefab;
  record->AnimalMaterial = entries[v[3]]->AnimalMaterial;
  // Stored head, legs, body; the constructor takes head, body, legs.
  record->Rare = PartRare(v[4], v[6], v[5]);
  return record;
}

}  // namespace

// ---- Records ----

int AnimalSaveSystem::LegsIndex(const AnimalData& animalData) const {
  // The legs are always both arrays of one entry: name the entry whose very array the record holds,
  // so two species sharing a forward leg template do not swap their back legs on reload.
  const std::vector<AnimalStorage::Entry> entries = _animalStorage->Data();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Without the null test, a record lacking forward legs would match the first entry that lacks
    // them too. The first match wins.
    if (animalData.ForwardLegsPrefabs && entries[i]->ForwardLegsPrefabs == animalData.ForwardLegsPrefabs) {
      return static_cast<int>(i);
    }
  }
  // Reached when the record shares no leg array with the catalogue; the left forward leg alone
  // then picks the entry.
  return _animalStorage->GetLegsIndexByPrefab(animalData.LeftForwardLeg());
}

std::string AnimalSaveSystem::GetAnimalString(const AnimalData& animalData) const {
  ENGINE_ASSERT(_animalStorage != nullptr, "the save system needs its catalogue");
  const AnimalStorage& storage = *_animalStorage;
  const PartRare& rare = animalData.Rare;
  // This order is the save format: DecodeAnimal checks the first four fields against the catalogue
  // size and the last three against the rarity count. Swapping two fields here alone would make
  // existing saves load with the wrong parts.
  const std::array<std::int64_t, 7> fields = {
      storage.GetHeadIndexByPrefab(animalData.HeadPrefab),
      LegsIndex(animalData),
      storage.GetBodyIndexByPrefab(animalData.BodyPrefab),
      storage.GetMaterialIndex(animalData.AnimalMaterial),
      rare.HeadRare(),
      rare.LegsRare(),
      rare.BodyRare(),
  };
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += '_';
    text += FormatInt(fields[i]);
  }
  return text;
}

AnimalSaveSystem::AnimalRecord AnimalSaveSystem::GetAnimalData(std::string_view animalString) const {
  std::string why;
  AnimalRecord record = DecodeAnimal(animalString, why);
  // DecodeAnimal only reports the reason and logs nothing itself, so the list loaders can log the
  // same failure with the entry's index instead.
  if (!record) engine::LogWarning(kModule, "animal \"" + std::string(animalString) + "\" not read: " + why);
  return record;
}

AnimalSaveSystem::AnimalRecord AnimalSaveSystem::DecodeAnimal(std::string_view animalString, std::string& why) const {
  ENGINE_ASSERT(_animalStorage != nullptr, "the save system needs its catalogue");
  const std::vector<std::string_view> fields = SplitText(animalString, '_');
  if (fields.size() != 7) {
    why = "not seven fields";
    return nullptr;
  }
  std::array<int, 7> values{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::optional<int> value = ParseInt(fields[i]);
    if (!value) {
      why = "field " + std::to_string(i) + " is not a number";
      return nullptr;
    }
    values[i] = *value;
  }
  const std::vector<AnimalStorage::Entry> entries = _animalStorage->Data();
  const int count = static_cast<int>(entries.size());
  // DecodeRecord indexes the entries without checking, so these bounds must hold first. With seven
  // entries, 3_0_7_7_1_0_2 fails at its third field, because the highest index is 6.
  for (int i = 0; i < 4; ++i) {
    if (values[i] < 0 || values[i] >= count) {
      why = "no catalogue entry " + std::to_string(values[i]) + " (the catalogue has " + std::to_string(count) + ")";
      return nullptr;
    }
  }
  for (int i = 4; i < 7; ++i) {
    if (values[i] < 0 || values[i] >= kRarityCount) {
      why = "unknown rarity " + std::to_string(values[i]);
      return nullptr;
    }
  }
  return DecodeRecord(entries, values);
}

// ---- Saving ----

bool AnimalSaveSystem::SavingEnabled() const { return engine::Prefs().HasKey(kTutorialKey); }

// Opens no transaction of its own; the caller must hold one across both keys. An empty span stores
// "" in both, which the loaders read back as nothing saved.
void AnimalSaveSystem::WriteAnimals(std::span<const AnimalEntry> animals) const {
  std::string records;
  std::string positions;
  for (std::size_t i = 0; i < animals.size(); ++i) {
    // Separators go only between entries, and both lists get theirs together, so piece i of one
    // belongs to piece i of the other.
    if (i > 0) {
      records += '!';
      positions += '!';
    }
    ENGINE_ASSERT(animals[i].Animal != nullptr, "a farm animal without a record");
    records += GetAnimalString(*animals[i].Animal);
    positions += PositionString(animals[i].Position);
  }
  engine::Store& store = engine::Prefs();
  store.SetString(kAnimalsKey, records);
  store.SetString(kPositionsKey, positions);
}

void AnimalSaveSystem::WriteEggs(std::span<const EggEntry> eggs) const {
  std::string text;
  for (std::size_t i = 0; i < eggs.size(); ++i) {
    const EggEntry& egg = eggs[i];
    ENGINE_ASSERT(egg.Parent1 != nullptr && egg.Parent2 != nullptr, "a saved egg has both parents");
    if (i > 0) text += '!';
    // Three separators nest here: '!' between eggs, '#' between the five fields and '_' inside
    // each parent. None of them may appear in a formatted number, or the piece would split in the
    // wrong place.
    text += GetAnimalString(*egg.Parent1) + "#" + GetAnimalString(*egg.Parent2) + "#" + FormatFloat(egg.TimeLeft) +
            "#" + FormatInt(egg.Rarity) + "#" + FormatInt(egg.NestIndex);
  }
  engine::Store& store = engine::Prefs();
  // The saved timers count from this instant, so it has to be renewed whenever the eggs are
  // written. An older time beside new timers would take the same seconds off twice.
  store.SetString(kTimeKey, FormatInt(EncodeTime(engine::WallClock::NowUtc())));
  store.SetString(kEggsKey, text);
}

void AnimalSaveSystem::SaveAnimals(std::span<const AnimalEntry> animals) const {
  // SavingEnabled tests only that the tutorial key exists, not what it holds. On an early return
  // the stored values stay as they were.
  if (!SavingEnabled()) return;
  // The transaction needs a name: it then lives until the function returns and spans both writes,
  // while an unnamed temporary would end before WriteAnimals runs.
  engine::Store::Transaction transaction(engine::Prefs());
  WriteAnimals(animals);
}

void AnimalSaveSystem::SaveEggs(std::span<const EggEntry> eggs) const {
  if (!SavingEnabled()) return;
  engine::Store::Transaction transaction(engine::Prefs());
  WriteEggs(eggs);
}

void AnimalSaveSystem::SaveFarm(std::span<const AnimalEntry> animals, std::span<const EggEntry> eggs) const {
  if (!SavingEnabled()) return;
  // Calls the Write functions rather than SaveAnimals and SaveEggs, so that one transaction spans
  // all four keys instead of one for each pair.
  engine::Store::Transaction transaction(engine::Prefs());
  WriteAnimals(animals);
  WriteEggs(eggs);
}

// ---- Loading ----

std::optional<std::vector<engine::Vector3>> AnimalSaveSystem::LoadAnimalsPositions() const {
  // The pieces are views into this string, so it must stay alive until the loop is done.
  const std::string value = engine::Prefs().GetString(kPositionsKey);
  const auto pieces = ListPieces(value);
  if (!pieces) return std::nullopt;
  std::vector<engine::Vector3> positions;
  for (std::size_t i = 0; i < pieces->size(); ++i) {
    if (auto position = ParsePosition((*pieces)[i])) {
      positions.push_back(*position);
    } else {
      // A skipped entry leaves no gap, so later positions move up and the result cannot be matched
      // to animals by index. LoadAnimals reads the raw pieces for that reason.
      LogSkipped("position", i, (*pieces)[i], "not three numbers");
    }
  }
  return positions;
}

std::optional<std::vector<AnimalSaveSystem::SavedAnimal>> AnimalSaveSystem::LoadAnimals(
    const FarmRestrictions* farm) const {
  engine::Store& store = engine::Prefs();
  const std::string animalsValue = store.GetString(kAnimalsKey);
  const auto pieces = ListPieces(animalsValue);
  if (!pieces) return std::nullopt;
  // Positions are matched by place, so a broken position entry keeps its slot here.
  const std::string positionsValue = store.GetString(kPositionsKey);
  const auto positionPieces = ListPieces(positionsValue);

  std::vector<SavedAnimal> animals;
  for (std::size_t i = 0; i < pieces->size(); ++i) {
    std::string why;
    AnimalRecord record = DecodeAnimal((*pieces)[i], why);
    if (!record) {
      LogSkipped("animal", i, (*pieces)[i], why);
      // The index still advances, so the skipped animal's position is passed over with it: if
      // animal 1 is broken, animal 2 still gets position 2.
      continue;
    }
    SavedAnimal saved{std::move(record), std::nullopt};
    if (positionPieces && i < positionPieces->size()) {
      saved.Position = ParsePosition((*positionPieces)[i]);
      if (!saved.Position) LogSkipped("position", i, (*positionPieces)[i], "not three numbers");
    } else {
      engine::LogWarning(kModule, "animal " + std::to_string(i) + " has no saved position");
    }
    // Never read past the list: a lost position becomes a fresh spot on the farm.
    if (!saved.Position && farm != nullptr) saved.Position = farm->GetRandomPosition();
    animals.push_back(std::move(saved));
  }
  // The list can be empty yet present, when text was saved but every animal in it was skipped.
  return animals;
}

std::optional<std::vector<EggData>> AnimalSaveSystem::LoadEggs(int nestCount) const {
  ENGINE_ASSERT(_properties != nullptr, "the save system needs the rarity table");
  engine::Store& store = engine::Prefs();
  const std::string value = store.GetString(kEggsKey);
  const auto pieces = ListPieces(value);
  if (!pieces) return std::nullopt;

  // Once for all eggs. Without a "Time" nothing has elapsed.
  double elapsed = 0.0;
  if (store.HasKey(kTimeKey)) {
    const std::string time = store.GetString(kTimeKey);
    if (auto seconds = ElapsedSeconds(time, engine::WallClock::NowUtc(), engine::WallClock::UtcOffsetSeconds())) {
      elapsed = *seconds;
    } else {
      engine::LogWarning(kModule, "time \"" + time + "\" is not a tick count; eggs keep their saved time");
    }
  }
  // Only whole seconds are taken off, so a timer keeps its fraction: 90.5 saved and 60.7 seconds
  // elapsed leaves 30.5.
  const float elapsedWhole = static_cast<float>(std::trunc(elapsed));

  std::vector<EggData> eggs;
  // A nest is claimed only after an egg has passed every other check, so a broken egg never blocks
  // a good one. Of two good eggs in one nest, the first in saved order stays.
  std::set<int> takenNests;
  for (std::size_t i = 0; i < pieces->size(); ++i) {
    const std::string_view piece = (*pieces)[i];
    const std::vector<std::string_view> fields = SplitText(piece, '#');
    if (fields.size() != 5) {
      LogSkipped("egg", i, piece, "not five fields");
      continue;
    }
    EggData egg;
    std::string why1;
    std::string why2;
    egg.Parent1 = DecodeAnimal(fields[0], why1);
    egg.Parent2 = DecodeAnimal(fields[1], why2);
    const std::optional<float> timeLeft = ParseFloat(fields[2]);
    const std::optional<int> rarity = ParseInt(fields[3]);
    const std::optional<int> nest = ParseInt(fields[4]);
    if (!egg.Parent1 || !egg.Parent2) {
      // When both parents are unreadable, only the first one's reason is logged.
      LogSkipped("egg", i, piece, (egg.Parent1 ? "second parent: " + why2 : "first parent: " + why1));
    } else if (!timeLeft) {
      LogSkipped("egg", i, piece, "time left is not a number");
    } else if (!rarity || *rarity < 0 || *rarity >= kRarityCount) {
      LogSkipped("egg", i, piece, "unknown rarity");
    } else if (!nest || *nest < 0 || *nest >= nestCount) {
      LogSkipped("egg", i, piece, "no such nest");
    } else if (!takenNests.insert(*nest).second) {
      LogSkipped("egg", i, piece, "its nest already holds an egg");
    } else {
      // Not clamped at zero: 20 seconds left after an hour away gives -3580, an egg that is
      // already ripe.
      egg.Timer = *timeLeft - elapsedWhole;
      // Points into the rarity table rather than copying the record, so the table must outlive the
      // loaded eggs.
      egg.RareType = &_properties->GetType(*rarity);
      egg.NestIndex = *nest;
      eggs.push_back(std::move(egg));
    }
  }
  return eggs;
}

// ---- "Time" ----

std::int64_t AnimalSaveSystem::EncodeTime(engine::WallClock::TimePoint utc) {
  const std::uint64_t ticks = static_cast<std::uint64_t>(UtcTicks(utc)) & kTickMask;
  // With bit 63 set the signed value is negative: 1970-01-01 UTC is stored as
  // -8602016068854775808. ElapsedSeconds casts it back to the same bits.
  return static_cast<std::int64_t>(ticks | kUtcFlag);
}

std::optional<double> AnimalSaveSystem::ElapsedSeconds(std::string_view text, engine::WallClock::TimePoint nowUtc,
                                                       int utcOffsetSeconds) {
  const std::optional<std::int64_t> parsed = ParseInt64(text);
  if (!parsed) return std::nullopt;
  const std::uint64_t bits = static_cast<std::uint64_t>(*parsed);
  std::int64_t ticks = static_cast<std::int64_t>(bits & kTickMask);
  const std::int64_t nowTicks = UtcTicks(nowUtc);
  if (bits & kUtcFlag) {
    // A negative tick count wraps to just under 2^62 when masked. Values within the last day below
    // that limit are therefore read as negative, so 2^62 - 1 becomes -1.
    if (ticks > kBit62 - kOneDayTicks) ticks -= kBit62;
    // Both ends as UTC instants: a daylight-saving change while the game was closed moves nothing.
    return static_cast<double>(nowTicks - ticks) / kTicksPerSecond;
  }
  // A value marked as local time can only be compared with the local clock.
  const std::int64_t nowLocal = nowTicks + std::int64_t{utcOffsetSeconds} * kTicksPerSecond;
  // Subtracts as integers before converting. Present-day tick counts exceed the 2^53 up to which a
  // double holds every integer, so converting each side first would lose single ticks. The result
  // is negative if the clock now reads earlier than the saved time.
  return static_cast<double>(nowLocal - ticks) / kTicksPerSecond;
}

}  // namespace game
