#pragma once
// What the farm save targets share: an in-memory store installed as the game's, a small catalogue,
// the default rarity table, and the checks every loaded record must pass.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/game_properties.h"
#include "game/core/part_template.h"
#include "game/farm/animal_save_system.h"

namespace fuzz {

// Where the stand-in farm rectangle puts an animal whose position was lost.
inline const engine::Vector3 kLostAnimalSpot{1.5f, 0.0f, -2.5f};

// A failed property is a finding: say what broke and abort, so the fuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                    \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "fuzz: %s (%s:%d)\n", what, __FILE__, __LINE__);            \
      std::abort();                                                                    \
    }                                                                                  \
  } while (false)

// Eight species like the shipped catalogue's shapes: entry 5 walks on two legs, entry 6 shares entry
// 1's left forward leg template in an array of its own.
class Farm {
 public:
  static constexpr int kSpecies = 8;

  Farm() : store_(engine::Store::OpenInMemory()) {
    engine::SetLogToStderr(false);
    engine::SetActivePrefs(store_.get());
    auto part = [this](const std::string& name) {
      templates_.push_back(std::make_unique<game::PartTemplate>(
          name, name, [](engine::Scene&, engine::Transform*) -> engine::GameObject* { return nullptr; }));
      return templates_.back().get();
    };
    using Legs = game::LegArray;
    for (int i = 0; i < kSpecies; ++i) {
      const std::string n = std::to_string(i);
      auto entry = std::make_shared<game::AnimalData>();
      entry->AnimalName = "species" + n;
      entry->HeadPrefab = part("head" + n);
      entry->BodyPrefab = part("body" + n);
      const game::PartTemplate* left = i == 6 ? catalogue_[1]->ForwardLegsPrefabs->at(0) : part("legFL" + n);
      entry->ForwardLegsPrefabs = std::make_shared<const Legs>(Legs{left, part("legFR" + n)});
      entry->BackLegsPrefabs =
          std::make_shared<const Legs>(i == 5 ? Legs{} : Legs{part("legBL" + n), part("legBR" + n)});
      materials_.push_back(std::make_unique<game::AnimalMaterial>());
      entry->AnimalMaterial = materials_.back().get();
      entry->Rare = game::PartRare(i % 3, (i + 1) % 3, (i + 2) % 3);
      catalogue_.push_back(entry);
    }
    storage_.SetAnimals(catalogue_);
    save_.SetStorage(&storage_);
    save_.SetProperties(&properties_);
  }

  engine::Store& store() { return *store_; }
  game::AnimalSaveSystem& save() { return save_; }
  const game::GameProperties& properties() const { return properties_; }

  // Every part of a loaded record is the very part of some catalogue entry, and its rarities are
  // the table's.
  void CheckRecord(const game::AnimalData& record) const {
    bool head = false, body = false, material = false, legs = false;
    for (const auto& e : catalogue_) {
      head = head || record.HeadPrefab == e->HeadPrefab;
      body = body || record.BodyPrefab == e->BodyPrefab;
      material = material || record.AnimalMaterial == e->AnimalMaterial;
      legs = legs || record.ForwardLegsPrefabs == e->ForwardLegsPrefabs;
    }
    FUZZ_CHECK(head && body && material && legs, "a loaded record names a part outside the catalogue");
    FUZZ_CHECK(record.BackLegsPrefabs && !record.BackLegsPrefabs->empty(), "a loaded record has no back legs");
    const game::PartRare& rare = record.Rare;
    for (int r : {rare.HeadRare(), rare.LegsRare(), rare.BodyRare()})
      FUZZ_CHECK(r >= 0 && r < game::kRareTypeCount, "a loaded record has an unknown rarity");
    // What loads saves again as the same record.
    const std::string text = save_.GetAnimalString(record);
    const auto again = save_.GetAnimalData(text);
    FUZZ_CHECK(again != nullptr, "a loaded record does not read back from its own text");
    FUZZ_CHECK(save_.GetAnimalString(*again) == text, "a loaded record saves as another text");
  }

 private:
  std::unique_ptr<engine::Store> store_;
  std::vector<std::unique_ptr<game::PartTemplate>> templates_;
  std::vector<std::unique_ptr<game::AnimalMaterial>> materials_;
  std::vector<std::shared_ptr<game::AnimalData>> catalogue_;
  game::AnimalStorage storage_;
  game::GameProperties properties_;
  game::AnimalSaveSystem save_;
};

// One farm for the whole run: the catalogue never changes and each input sets the keys it reads.
inline Farm& TheFarm() {
  static Farm* farm = new Farm();
  return *farm;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
