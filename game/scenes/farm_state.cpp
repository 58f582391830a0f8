#include "game/scenes/farm_state.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/animal_storage.h"
#include "game/core/rare_type_class.h"
#include "game/economy/currency_system.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/nest_object.h"

namespace game {
namespace {

const char* RarityName(int rarity) {
  switch (rarity) {
    case 0:
      return "Usual";
    case 1:
      return "Rare";
    case 2:
      return "Legendary";
    default:
      return "?";
  }
}

std::string SpeciesOf(const AnimalStorage* storage, int index) {
  if (!storage || storage->Count() == 0) return "";
  auto entry = storage->GetData(index);
  return entry ? entry->AnimalName : "";
}

// Which catalogue species each part comes from, as the info panel names them.
nlohmann::json Parts(const AnimalStorage* storage, const AnimalData& data) {
  nlohmann::json parts = nlohmann::json::object();
  if (!storage) return parts;
  parts["head"] = SpeciesOf(storage, storage->GetHeadIndexByPrefab(data.HeadPrefab));
  parts["body"] = SpeciesOf(storage, storage->GetBodyIndexByPrefab(data.BodyPrefab));
  parts["legs"] = SpeciesOf(storage, storage->GetLegsIndexByPrefab(data.LeftForwardLeg()));
  return parts;
}

// Rounded to a millimetre so dumps compare across runs and machines.
double Round(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

nlohmann::json Position(const engine::Vector3& p) { return nlohmann::json::array({Round(p.x), Round(p.y), Round(p.z)}); }

}  // namespace

nlohmann::json DumpFarmState(engine::Scene& scene) {
  nlohmann::json state = nlohmann::json::object();
  AnimalManager* manager = scene.FindComponent<AnimalManager>();
  if (!manager) return state;
  const AnimalStorage* storage = manager->Storage();

  if (const CurrencySystem* currency = scene.FindComponent<CurrencySystem>()) state["money"] = currency->Money();
  state["count"] = std::to_string(manager->AnimalsCount()) + "/" + std::to_string(manager->MaxAnimals());
  state["tutorialEggsLeft"] = manager->TutorialEggsLeft();

  nlohmann::json animals = nlohmann::json::array();
  for (const auto& ref : manager->Animals()) {
    const AnimalMating* animal = ref.get();
    if (!animal || !animal->Animal()) continue;
    const AnimalData& data = *animal->Animal();
    nlohmann::json a = Parts(storage, data);
    a["rarity"] = {{"head", RarityName(data.Rare.HeadRare())},
                   {"body", RarityName(data.Rare.BodyRare())},
                   {"legs", RarityName(data.Rare.LegsRare())}};
    a["colour"] = data.AnimalMaterial ? data.AnimalMaterial->Name : "";
    a["position"] = Position(animal->transform().position());
    a["busy"] = animal->Busy();
    animals.push_back(std::move(a));
  }
  state["animals"] = std::move(animals);

  nlohmann::json eggs = nlohmann::json::array();
  for (const auto& ref : manager->Eggs()) {
    const EggObject* egg = ref.get();
    if (!egg) continue;
    nlohmann::json e;
    e["rarity"] = egg->RareType() ? egg->RareType()->TypeName : "";
    e["timeLeft"] = Round(egg->CurrentTimer());
    e["ripe"] = egg->IsRiped();
    e["nest"] = egg->Nest() ? nlohmann::json(egg->Nest()->Index) : nlohmann::json(nullptr);
    nlohmann::json parents = nlohmann::json::array();
    for (const auto* parent : {egg->Parent1().get(), egg->Parent2().get()})
      if (parent) parents.push_back(Parts(storage, *parent));
    e["parents"] = std::move(parents);
    eggs.push_back(std::move(e));
  }
  state["eggs"] = std::move(eggs);

  nlohmann::json nests = nlohmann::json::array();
  for (const auto& ref : manager->Nests()) {
    const NestObject* nest = ref.get();
    if (!nest) continue;
    nests.push_back({{"index", nest->Index}, {"active", nest->gameObject()->activeInHierarchy()}, {"busy", nest->Busy}});
  }
  state["nests"] = std::move(nests);

  // What the screen says right now: every shown text of the interface, by its object's name.
  nlohmann::json hud = nlohmann::json::object();
  for (engine::Text* text : scene.FindComponents<engine::Text>()) {
    if (!text->isActiveAndEnabled() || text->text.empty()) continue;
    std::string key = text->gameObject()->name();
    for (int n = 2; hud.contains(key); ++n) key = text->gameObject()->name() + "#" + std::to_string(n);
    hud[key] = text->text;
  }
  state["hud"] = std::move(hud);
  return state;
}

bool HatchFirstRipeEgg(engine::Scene& scene) {
  AnimalManager* manager = scene.FindComponent<AnimalManager>();
  if (!manager) return false;
  for (const auto& ref : manager->Eggs()) {
    EggObject* egg = ref.get();
    if (!egg || !egg->IsRiped()) continue;
    // The egg leaves the manager's list while it hatches: stop walking it.
    return egg->Spawn();
  }
  engine::LogInfo("farm", "no ripe egg to hatch");
  return false;
}

}  // namespace game
