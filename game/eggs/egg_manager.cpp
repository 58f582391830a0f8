#include "game/eggs/egg_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_effect.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/store/store.h"
#include "game/analytics/analytic_level_event.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/breeding_odds.h"
#include "game/core/game_config.h"
#include "game/core/rare_type_class.h"
#include "game/economy/currency_system.h"
#include "game/eggs/egg_crusher.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/services/haptics.h"
#include "game/services/movement_system.h"
#include "game/services/ray_utils.h"
#include "game/ui/fader.h"
#include "game/ui/global_ui.h"
#include "game/view/animal_shadow.h"
#include "game/view/spawn_animation.h"

namespace game {

namespace {

constexpr float kParentYaw = -140.0f;
constexpr float kBabyYaw = -135.0f;
constexpr float kBabyStartScale = 0.1f;
constexpr float kBabyGrowSpeed = 2.0f;
constexpr float kFadeInSpeed = 10.0f;
constexpr float kFadeOutSpeed = 8.0f;

// A model stands still: no pairing, no walking, no body that falls or is pushed. Disabled at once so
// nothing of it runs in this frame; removed at its end.
template <class T>
void RemoveAll(engine::GameObject& root) {
  std::vector<T*> found;
  root.GetComponents(found);
  for (T* c : found) {
    c->SetEnabled(false);
    root.scene().Destroy(c);
  }
}

std::string Percent(double share) {
  return std::to_string(static_cast<int>(share * 100.0 + 0.5)) + "%";
}

const std::string& NameOf(const AnimalStorage& storage, int index) {
  static const std::string kNone;
  const AnimalStorage::Entry entry = storage.GetData(index);
  return entry ? entry->AnimalName : kNone;
}

void ClearPlace(engine::Transform* place) {
  if (!place) return;
  for (engine::Transform* child : place->children())
    if (!child->gameObject()->IsDestroyed()) place->gameObject()->scene().Destroy(child->gameObject());
}

}  // namespace

std::vector<std::string> EggManager::OddsLines(const AnimalStorage& storage, const AnimalData& parent1,
                                               const AnimalData& parent2, int mutationPercent,
                                               bool firstMutationDone) {
  const BreedingOdds::MergeOdds odds = BreedingOdds::GetMergeOdds(mutationPercent, firstMutationDone);
  struct Line {
    const char* label;
    int feature;
    int first, second;  // catalogue entries the parents' parts come from
  } lines[] = {
      {"Head", BreedingOdds::kHead, storage.GetHeadIndexByPrefab(parent1.HeadPrefab),
       storage.GetHeadIndexByPrefab(parent2.HeadPrefab)},
      {"Legs", BreedingOdds::kLegs, storage.GetLegsIndexByPrefab(parent1.LeftForwardLeg()),
       storage.GetLegsIndexByPrefab(parent2.LeftForwardLeg())},
      {"Body", BreedingOdds::kBody, storage.GetBodyIndexByPrefab(parent1.BodyPrefab),
       storage.GetBodyIndexByPrefab(parent2.BodyPrefab)},
  };
  std::vector<std::string> out;
  for (const Line& line : lines) {
    const BreedingOdds::Inheritance& share = odds.features[static_cast<std::size_t>(line.feature)];
    std::string text = std::string(line.label) + ": " + NameOf(storage, line.first) + " ";
    // Both parents carrying the same part leave nothing to chance.
    if (line.first == line.second)
      text += Percent(share.first + share.second);
    else
      text += Percent(share.first) + " \u00b7 " + NameOf(storage, line.second) + " " + Percent(share.second);
    out.push_back(std::move(text));
  }
  out.push_back("Mutations: one " + Percent(odds.mutations[1]) + " \u00b7 two " + Percent(odds.mutations[2]) +
                " \u00b7 three " + Percent(odds.mutations[3]));
  return out;
}

GlobalUI* EggManager::Ui() { return GlobalUI::instance; }

Fader* EggManager::ScreenFader() {
  GlobalUI* ui = Ui();
  return ui ? ui->Fader() : nullptr;
}

bool EggManager::Fading() {
  const Fader* fader = ScreenFader();
  return fader && fader->IsFading();
}

EggObject* EggManager::CurrentEgg() const { return _currentEgg.get(); }
EggCrusher* EggManager::CurrentEggCrusher() const { return _currentEggCrusher.get(); }

namespace {
// In the portrait layout a slot 100 pixels tall on a 960-pixel screen showed its model 12 units in
// front of the farm camera's 50-degree view: the slot then spans this much of the world's height.
const float kSlotWorldHeight = 100.0f * 2.0f * 12.0f * std::tan(glm::radians(25.0f)) / 960.0f;
// A model's pivot is at its feet: they stand this far below the slot's middle.
constexpr float kParentFeetBelow = 0.45f;
}  // namespace

engine::Vector3 EggManager::ParentPlaceFor(const engine::Camera& camera, const engine::UiRect& slot, float screenHeight) {
  const float halfView = std::tan(glm::radians(camera.fieldOfView * 0.5f));
  const float distance = kSlotWorldHeight * screenHeight / (2.0f * halfView * std::max(slot.h, 1.0f));
  const engine::Vector2 middle = slot.center();
  return camera.ScreenToWorldPoint({middle.x, middle.y, distance}) - engine::Vector3(0.0f, kParentFeetBelow, 0.0f);
}

void EggManager::PlaceParentsAtSlots(GlobalUI& ui) {
  // Behind their slots wherever the layout put them (a landscape screen, a resized window).
  const engine::Camera* camera = _mainCamera.get();
  if (!camera) return;
  engine::Transform* places[2] = {_animalPlace1.get(), _animalPlace2.get()};
  for (int i = 0; i < 2; ++i) {
    engine::UiRect slot;
    if (!places[i] || !ui.ParentSlotRect(i, slot)) continue;
    const engine::Vector3 at = ParentPlaceFor(*camera, slot, static_cast<float>(engine::Screen::height()));
    if (places[i]->position() != at) places[i]->SetPosition(at);
  }
}

void EggManager::OnFrame() {
  // A press on the HUD is the HUD's: taking it too would swap the egg under a crack button.
  if (engine::Input::PointerPressed() && !_crushing && !scene().pointerOverUi() && !Fading()) {
    EggObject* egg = nullptr;
    if (RayUtils::GetObjectByRay(scene(), egg)) EggSelected(egg);
  }
  // The parents' models stand in the farm's world beside the panel's slots: they go with the
  // panel, however it was closed, rather than float over the meadow afterwards.
  GlobalUI* ui = Ui();
  const bool panelShown = ui && ui->EggPanelShown();
  for (engine::Transform* place : {_animalPlace1.get(), _animalPlace2.get()})
    if (place && place->gameObject()->activeSelf() != panelShown) place->gameObject()->SetActive(panelShown);
  if (panelShown) PlaceParentsAtSlots(*ui);
  EggObject* egg = _currentEgg.get();
  if (egg && !_currentEggCrusher && ui) {
    ui->SetEggTimer(egg->CurrentTimer());
    ui->SetEggSliderValue(egg->CurrentTimer(), egg->Timer());
  }
}

void EggManager::Place(engine::GameObject* model, engine::Transform* place, float yaw) {
  if (!place) return;
  engine::Transform& t = model->transform();
  t.SetParent(place, true);
  t.SetLocalPosition(engine::Vector3(0.0f));
  t.SetLocalRotation(engine::math::Euler(0.0f, yaw, 0.0f));
}

void EggManager::PlaceParent(engine::GameObject* model, engine::Transform* place) {
  Place(model, place, kParentYaw);
  // A picture beside the panel, high over the farm: its shadow would fall on the meadow.
  if (auto* shadow = model->GetComponent<AnimalShadow>()) {
    if (engine::Transform* disc = shadow->_shadowTransform.get()) disc->gameObject()->SetActive(false);
    RemoveAll<AnimalShadow>(*model);
  }
}

engine::GameObject* EggManager::CreateAnimal(const AnimalData* animalData) {
  if (!animalData || !animalData->BodyPrefab) return nullptr;
  engine::GameObject* root = scene().Instantiate(*animalData->BodyPrefab);
  if (!root) return nullptr;
  if (auto* body = root->GetComponent<AnimalBody>()) body->Initialize(*animalData);
  RemoveAll<AnimalMating>(*root);
  RemoveAll<AnimalMoving>(*root);
  RemoveAll<engine::Rigidbody>(*root);
  RemoveAll<engine::Collider>(*root);
  return root;
}

void EggManager::EggSelected(EggObject* egg) {
  if (!egg) return;
  _currentEgg = egg;
  ClearPlace(_animalPlace1.get());
  ClearPlace(_animalPlace2.get());
  ClearPlace(_animalBabyPlace.get());

  engine::GameObject* model1 = CreateAnimal(egg->Parent1().get());
  if (model1) PlaceParent(model1, _animalPlace1.get());
  engine::GameObject* model2 = CreateAnimal(egg->Parent2().get());
  if (model2) PlaceParent(model2, _animalPlace2.get());
  for (engine::Transform* place : {_animalPlace1.get(), _animalPlace2.get()})
    if (place) place->gameObject()->SetActive(true);

  GlobalUI* ui = Ui();
  if (!ui) return;
  const RareTypeClass* rare = egg->RareType();
  const int cost = rare ? rare->SkipCost : 0;
  const CurrencySystem* currency = _currencySystem.get();
  const float money = currency ? currency->money : 0.0f;
  ui->SetActiveSkipButton(money >= static_cast<float>(cost), cost);
  ui->SetAnimalsImage(model1 != nullptr && model2 != nullptr);
  const AnimalStorage* storage = ui->widgets()._animalStorage.get();
  if (egg->Parent1() && egg->Parent2() && storage && rare) {
    const bool firstDone = engine::Prefs().GetInt(AnimalManager::kFirstMutationKey, 0) != 0;
    ui->SetEggOdds(OddsLines(*storage, *egg->Parent1(), *egg->Parent2(), rare->MutationPercent, firstDone));
  } else {
    ui->SetEggOdds({});
  }
  if (rare) {
    ui->SetEggSprite(rare->EggSprite);
    ui->SetEggRare(rare->TypeName, rare->TextColor);
  }
  ui->SetActiveEggAnimalPanel(false);
  ui->SetActiveEggPanel(true);
  PlaceParentsAtSlots(*ui);
}

void EggManager::Skip() {
  EggObject* egg = _currentEgg.get();
  CurrencySystem* currency = _currencySystem.get();
  if (!egg || !egg->RareType() || !currency) return;
  if (!currency->DecreaseMoney(static_cast<float>(egg->RareType()->SkipCost))) return;
  egg->Skip();
  AnalyticLevelEvent::SkipUsed(currency->Money());
}

void EggManager::CrackEgg() {
  if (_crushing || !_currentEgg || Fading()) return;
  GameConfig::SetPause(true);
  _crushing = true;
  engine::Ref<EggManager> self = this;
  auto covered = [self] {
    if (self) self->ShowStage();
  };
  if (Fader* fader = ScreenFader()) fader->FadeIn(covered, kFadeInSpeed);
  else covered();
}

void EggManager::ShowStage() {
  GlobalUI* ui = Ui();
  EggObject* egg = _currentEgg.get();
  engine::GameObject* copy = egg ? scene().InstantiateCopy(*egg->gameObject()) : nullptr;
  if (!copy) {
    // The egg went while the screen was covering: back to the farm as if nothing happened.
    _crushing = false;
    GameConfig::SetPause(false);
    if (ui) ui->SetActiveEggPanel(false);
    if (Fader* fader = ScreenFader()) fader->FadeOut(nullptr, kFadeOutSpeed);
    return;
  }
  if (ui) {
    // This HUD's egg panel and stage overlay share the bottom of the screen: the stage's alone.
    ui->SetActiveEggPanel(false);
    ui->SetActiveEggSpawnPanel(true);
  }
  engine::Transform& t = copy->transform();
  if (engine::Transform* place = _eggPlace.get()) t.SetParent(place, true);
  t.SetLocalPosition(engine::Vector3(0.0f));
  t.SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  t.SetLocalScale(engine::Vector3(1.0f));
  _currentEggCrusher = copy->GetComponent<EggCrusher>();
  SwitchCameras(true);
  if (Fader* fader = ScreenFader()) fader->FadeOut(nullptr, kFadeOutSpeed);
}

void EggManager::SwitchCameras(bool toStage) {
  // The stage's controls alone while it shows: no upgrade bought over a hatch.
  if (GlobalUI* ui = Ui()) ui->SetActiveFarmControls(!toStage);
  if (engine::Camera* farm = _mainCamera.get()) farm->gameObject()->SetActive(!toStage);
  if (engine::Camera* stage = _spawnCamera.get()) stage->gameObject()->SetActive(toStage);
}

void EggManager::Kick() {
  EggCrusher* crusher = _currentEggCrusher.get();
  if (!crusher || !crusher->Kick()) return;
  Haptics::Rumble(Haptics::kBreakStrength, Haptics::kBreakMs);
  if (engine::ParticleEffect* poof = _poofFX.get()) poof->Play();
  EggObject* egg = _currentEgg.get();
  // An egg cracked a moment before it could hatch stays in its nest; the copy waits for the next
  // kick, and no baby is shown for a hatch that did not happen.
  if (!egg || !egg->Spawn()) return;

  if (engine::GameObject* model = CreateAnimal(egg->Animal().get())) {
    Place(model, _animalBabyPlace.get(), kBabyYaw);
    // The stage grows the baby as a whole; its model pops in on top of that.
    if (auto* body = model->GetComponent<AnimalBody>()) GrowIn(*body->Model());
    model->transform().SetLocalScale(engine::Vector3(kBabyStartScale));
    if (MovementSystem* movement = MovementSystem::instance)
      movement->ScaleTo(model->transform(), engine::Vector3(1.0f), kBabyGrowSpeed, [] {});
    else
      model->transform().SetLocalScale(engine::Vector3(1.0f));
  }
  scene().Destroy(crusher->gameObject());
  _currentEggCrusher.reset();
  if (GlobalUI* ui = Ui()) ui->SetActiveEggAnimalPanel(true);
  _currentEgg.reset();
}

void EggManager::CloseAnimalBabyPanel() {
  // Only from the baby panel, and never over a running fade.
  if (!_crushing || _currentEggCrusher || Fading()) return;
  _crushing = false;
  GameConfig::SetPause(false);
  if (GlobalUI* ui = Ui()) {
    ui->SetActiveEggAnimalPanel(false);
    ui->SetActiveEggPanel(false);
  }
  engine::Ref<EggManager> self = this;
  auto covered = [self] {
    if (!self) return;
    self->SwitchCameras(false);
    if (Fader* fader = ScreenFader()) fader->FadeOut(nullptr, kFadeOutSpeed);
  };
  if (Fader* fader = ScreenFader()) fader->FadeIn(covered, kFadeInSpeed);
  else covered();
}

void EggManager::ResetEgg() {
  if (_crushing) return;
  _currentEgg.reset();
}

}  // namespace game
