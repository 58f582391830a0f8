/*
 * Builds the rarity table from the tuning JSON and serves its records by index. FromJson starts
 * from a default table and replaces a record only once all of its fields have been read, so each
 * slot ends up either wholly from the tuning or wholly default. The number helpers report a bad
 * value by throwing, and FromJson catches that per record, so one bad record leaves the others
 * unaffected.
 */
#include "game/core/game_properties.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log/assert.h"
#include "engine/log/log.h"

namespace game {

namespace {

constexpr const char* kDefaultNames[kRareTypeCount] = {"Usual", "Rare", "Legendary"};

// Accepts [r, g, b] or [r, g, b, a], with alpha 1 when absent; out is written only after every
// element has proved numeric.
bool ReadColor(const nlohmann::json& j, engine::Color& out) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  for (const auto& v : j)
    if (!v.is_number()) return false;
  out = engine::Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                      j.size() == 4 ? j[3].get<float>() : 1.0f);
  return true;
}

// nlohmann narrows silently: 3000000000 would become a negative price and 1e39 an endless
// ripening that the farm save cannot write. Such values make the record incomplete instead.
int ReadInt(const nlohmann::json& j, const char* key) {
  const nlohmann::json& v = j.at(key);
  // The range is tested on the double, before narrowing: 3000000000 exceeds 2147483647 and throws,
  // while a fraction such as 2.5 passes and is cut to 2.
  if (!v.is_number() || v.get<double>() < std::numeric_limits<int>::min() ||
      v.get<double>() > std::numeric_limits<int>::max())
    throw std::runtime_error(std::string(key) + " is not a number in the int range");
  return v.get<int>();
}

float ReadFloat(const nlohmann::json& j, const char* key) {
  const nlohmann::json& v = j.at(key);
  if (!v.is_number() || !std::isfinite(v.get<double>()) ||
      std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
    throw std::runtime_error(std::string(key) + " is not a number in the float range");
  return v.get<float>();
}

}  // namespace

GameProperties::GameProperties() {
  for (int i = 0; i < kRareTypeCount; ++i) {
    _rareTypes[static_cast<std::size_t>(i)].TypeName = kDefaultNames[i];
    _rareTypes[static_cast<std::size_t>(i)].Type = static_cast<RareType>(i);
  }
}

GameProperties::GameProperties(const std::array<RareTypeClass, kRareTypeCount>& rareTypes)
    : _rareTypes(rareTypes) {}

GameProperties GameProperties::FromJson(const nlohmann::json& tuning) {
  GameProperties table;
  const auto it = tuning.find("rarities");
  if (it == tuning.end() || !it->is_array() || it->size() != kRareTypeCount) {
    engine::LogError("content", "tuning needs \"rarities\": three records in rarity order; using defaults");
    return table;
  }
  for (int i = 0; i < kRareTypeCount; ++i) {
    const auto& j = (*it)[static_cast<std::size_t>(i)];
    // Fields go into a copy: a throw halfway, say at skipCost after the name was read, discards
    // the copy and leaves the table's record whole.
    RareTypeClass record = table._rareTypes[static_cast<std::size_t>(i)];
    try {
      record.TypeName = j.at("name").get<std::string>();
      record.MutationPercent = ReadInt(j, "mutationPercent");
      record.SpawnChance = ReadInt(j, "spawnChance");
      record.SkipCost = ReadInt(j, "skipCost");
      record.StockTime = ReadFloat(j, "stockTime");
      // The one optional field: when absent it gives an empty id, but a value that is not a string
      // still throws.
      record.EggSprite = j.value("eggSprite", std::string());
      if (!ReadColor(j.at("textColor"), record.TextColor)) throw std::runtime_error("textColor is not a colour");
    } catch (const std::exception& e) {
      engine::LogError("content", "rarity record " + std::to_string(i) + " is incomplete (" + e.what() +
                                      "); it keeps its defaults");
      continue;
    }
    // The record at index i always describes rarity i: callers look records up by number.
    record.Type = static_cast<RareType>(i);
    table._rareTypes[static_cast<std::size_t>(i)] = record;
  }
  return table;
}

const RareTypeClass& GameProperties::GetType(int index) const {
  ENGINE_ASSERT(index >= 0 && index < kRareTypeCount, "rarity index outside the table");
  return _rareTypes[static_cast<std::size_t>(index)];
}

// Writes through this reference change the table in place, so whoever holds a pointer to the
// record sees them.
RareTypeClass& GameProperties::MutableType(int index) {
  ENGINE_ASSERT(index >= 0 && index < kRareTypeCount, "rarity index outside the table");
  return _rareTypes[static_cast<std::size_t>(index)];
}

}  // namespace game
