/*
 * Reads the live farm out as JSON and plays it through simulated taps. DumpFarmState walks the
 * population manager's lists and the shown texts. The tap functions find their target in the
 * active scene and send it a press and a release through PlayerHands, which also runs the frames,
 * so whoever supplies the hands decides how input and time pass. HatchFirstRipeEgg chains those
 * taps from choosing an egg to closing the baby panel, waiting for screen fades and checking the
 * egg view between steps.
 */
#include "game/scenes/farm_state.h"

#include <cmath>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/core/animal_storage.h"
#include "game/core/rare_type_class.h"
#include "game/economy/currency_system.h"
#include "game/eggs/egg_manager.h"
#include "game/eggs/egg_object.h"
#include "game/ui/fader.h"
#include "game/ui/global_ui.h"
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
  // The left forward leg stands for all the legs: its species names the whole set.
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
  // Without a population manager the dump is an empty object, not one with empty lists.
  if (!manager) return state;
  const AnimalStorage* storage = manager->Storage();

  if (const CurrencySystem* currency = scene.FindComponent<CurrencySystem>()) state["money"] = currency->Money();
  state["count"] = std::to_string(manager->AnimalsCount()) + "/" + std::to_string(manager->MaxAnimals());
  state["tutorialEggsLeft"] = manager->TutorialEggsLeft();

  nlohmann::json animals = nlohmann::json::array();
  for (const auto& ref : manager->Animals()) {
    const AnimalMating* animal = ref.get();
    // Entries whose object is gone, or that have no animal data, are left out, so this list can be
    // shorter than the manager's.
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
    // Zero to two entries: a missing parent is skipped, not written as null.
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
    // Objects can share a name. Three texts on objects called Label become Label, Label#2 and
    // Label#3, in the order they are found.
    for (int n = 2; hud.contains(key); ++n) key = text->gameObject()->name() + "#" + std::to_string(n);
    hud[key] = text->text;
  }
  state["hud"] = std::move(hud);
  return state;
}

PlayerHands PlayerHands::Direct() {
  PlayerHands hands;
  hands.press = [](engine::Vector2 p) { engine::Input::FeedPointerDown(p); };
  hands.release = [](engine::Vector2 p) { engine::Input::FeedPointerUp(p); };
  // Each frame is a fixed 1/60 s, so 60 frames advance the game by one second whatever the real
  // time.
  hands.frames = [](int n) {
    for (int i = 0; i < n; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  };
  return hands;
}

namespace {

// The frame between press and release lets the game see the pointer held down before it goes up;
// the one after lets it handle the release before the caller looks at the result.
void TapAt(engine::Vector2 at, const PlayerHands& hands) {
  hands.press(at);
  hands.frames(1);
  hands.release(at);
  hands.frames(1);
}

// Looked up anew at each use, because the frames run between steps may replace the scene or its
// objects.
EggManager* View() {
  engine::Scene* scene = engine::SceneManager::Active();
  return scene ? scene->FindComponent<EggManager>() : nullptr;
}

bool Fading() {
  const GlobalUI* ui = GlobalUI::instance;
  return ui && ui->Fader() && ui->Fader()->IsFading();
}

// Runs frames until `done` or a few seconds have gone by.
template <class Done>
bool FramesUntil(const PlayerHands& hands, Done done) {
  // The condition is tested before each frame, so one that already holds costs no time. At 1/60 s
  // a frame the limit is 10 s, and the check after the loop sees the effect of the last frame.
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    hands.frames(1);
  }
  return done();
}

}  // namespace

bool TapEgg(int n, const PlayerHands& hands) {
  engine::Scene* scene = engine::SceneManager::Active();
  AnimalManager* manager = scene ? scene->FindComponent<AnimalManager>() : nullptr;
  const engine::Camera* camera = scene ? scene->mainCamera() : nullptr;
  EggObject* egg = nullptr;
  // Eggs are numbered from 1 and entries whose object is gone are not counted: in a list of egg,
  // gone, egg, n = 2 picks the last.
  if (manager && n >= 1) {
    int seen = 0;
    for (const auto& ref : manager->Eggs())
      if (EggObject* e = ref.get(); e && ++seen == n) egg = e;
  }
  if (!egg || !camera) {
    engine::LogWarning("script", "tap-egg: no egg " + std::to_string(n) + " on the screen");
    return false;
  }
  // The middle of the shell, a little above the egg's pivot.
  const engine::Vector3 at = camera->WorldToScreenPoint(egg->transform().position() + engine::Vector3(0, 0.38f, 0));
  TapAt({at.x, at.y}, hands);
  // True means the tap was sent, not that the egg took it; HatchFirstRipeEgg checks the view for
  // that.
  return true;
}

bool TapWidget(std::string_view name, const PlayerHands& hands) {
  engine::Scene* scene = engine::SceneManager::Active();
  engine::GameObject* object = scene ? scene->FindObject(name) : nullptr;
  auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect || !object->activeInHierarchy()) {
    engine::LogWarning("script", "tap: no visible '" + std::string(name) + "' to tap");
    return false;
  }
  TapAt(rect->rect().center(), hands);
  return true;
}

bool HatchFirstRipeEgg(const PlayerHands& hands) {
  engine::Scene* scene = engine::SceneManager::Active();
  AnimalManager* manager = scene ? scene->FindComponent<AnimalManager>() : nullptr;
  if (!manager || !View()) return false;
  // `ripe` uses TapEgg's numbering, from 1 and skipping gone entries, so it names the same egg
  // there as long as the list does not change in between; 0 means none.
  int n = 0, ripe = 0;
  for (const auto& ref : manager->Eggs()) {
    const EggObject* egg = ref.get();
    if (!egg) continue;
    ++n;
    if (egg->IsRiped()) {
      ripe = n;
      break;
    }
  }
  if (ripe == 0) {
    engine::LogInfo("farm", "no ripe egg to hatch");
    return false;
  }
  if (!FramesUntil(hands, [] { return !Fading(); })) return false;
  // A new species' announcement covers the farm: a player clears it before reaching for an egg.
  const GlobalUI* ui = GlobalUI::instance;
  if (ui && ui->NewAnimalPanel() && ui->NewAnimalPanel()->gameObject()->activeInHierarchy() &&
      !TapWidget("CloseNewAnimalPanel", hands))
    return false;
  // The tap counts only if the view now has a current egg; the view is fetched again because the
  // tap ran frames.
  if (!TapEgg(ripe, hands) || !View() || !View()->CurrentEgg()) return false;
  if (!TapWidget("CrackButton", hands)) return false;
  // Both must hold, the crusher present and the fade over, or the first kick could be tapped too
  // early.
  if (!FramesUntil(hands, [] { return View() && View()->CurrentEggCrusher() && !Fading(); })) return false;
  // A crusher breaks after its stages; an egg cracked early keeps breaking until it hatches.
  for (int kick = 0; kick < 60 && View() && View()->CurrentEggCrusher(); ++kick)
    if (!TapWidget("KickButton", hands)) return false;
  // The kicking loop ends when the view or its crusher is gone, or after 60 kicks; a crusher still
  // present here means the egg did not break.
  if (!View() || View()->CurrentEggCrusher()) return false;
  if (!FramesUntil(hands, [] { return !Fading(); })) return false;
  if (!TapWidget("CloseBabyPanel", hands)) return false;
  return FramesUntil(hands, [] { return !Fading(); });
}

}  // namespace game
