// Every parser of text the save holds, fed whatever the fuzzer makes: numbers, the save time, an
// animal, and the farm's lists of animals, positions and eggs as the store would hand them back.
// Nothing may crash, hang or trip a sanitizer; bad text is logged and skipped.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_storage.h"
#include "game/core/catalogue.h"
#include "game/core/content_loader.h"
#include "game/farm/animal_save_system.h"
#include "game/farm/float_format.h"

namespace {

// The real catalogue and rarity table, so names and indices mean what they mean in a game.
struct Farm {
  Farm() {
    engine::SetLogToStderr(false);
    engine::SetActivePrefs(store.get());
    storage = scene.CreateObject("AnimalStorage")->AddComponent<game::AnimalStorage>();
    game::ContentLoader::SharedCatalogue().Fill(*storage);
    save = scene.CreateObject("Save")->AddComponent<game::AnimalSaveSystem>();
    save->SetStorage(storage);
    save->SetProperties(&game::ContentLoader::SharedProperties());
    store->SetInt(game::AnimalSaveSystem::kTutorialKey, 1);
  }
  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene scene{"Fuzz"};
  game::AnimalStorage* storage = nullptr;
  game::AnimalSaveSystem* save = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Farm farm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  game::ParseFloat(text);
  game::ParseInt(text);
  game::ParseInt64(text);
  game::AnimalSaveSystem::ElapsedSeconds(text, engine::WallClock::TimePoint(std::chrono::hours(24 * 365 * 54)),
                                         3600);
  farm.save->GetAnimalData(text);
  // One input for all four keys: the separators ("_", "!", "#") mean something in each.
  for (const char* key : {game::AnimalSaveSystem::kAnimalsKey, game::AnimalSaveSystem::kPositionsKey,
                          game::AnimalSaveSystem::kEggsKey, game::AnimalSaveSystem::kTimeKey}) {
    farm.store->SetString(key, text);
  }
  farm.save->LoadAnimals();
  farm.save->LoadAnimalsPositions();
  farm.save->LoadEggs(8);
  engine::EscapeInvalidUtf8(text);
  return 0;
}
