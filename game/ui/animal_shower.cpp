/*
 * Puts a model of the selected animal on a stage with its own camera and later returns to the
 * farm, switching cameras between two fades. The handler's event stores the selection; Show checks
 * it, pauses the game and fades in to ShowStage, which builds the model and fades out. Close takes
 * the same path back. _busy spans a transition up to the end of its last fade and _open tells
 * whether the stage is up, so a second request cannot start halfway through.
 */
#include "game/ui/animal_shower.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/book/book_manager.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/game_config.h"
#include "game/economy/animal_handler.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/services/movement_system.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

template <class T>
void RemoveAll(engine::GameObject& root) {
  // Components are gathered before the first is destroyed, so the search never runs over an object
  // that is being changed.
  std::vector<T*> found;
  root.GetComponents(found);
  for (T* c : found) {
    c->SetEnabled(false);
    root.scene().Destroy(c);
  }
}

}  // namespace

void AnimalShower::AnimalSelected(AnimalMating* animal) { _animalData = animal; }

// Without a manager there is no list to check, so an animal that has its data counts as present.
// With one, the animal must be in its list.
bool AnimalShower::OnFarm(const AnimalMating* animal) const {
  if (!animal || !animal->Animal()) return false;
  const AnimalManager* manager = _animalManager.get();
  if (!manager) return true;
  const auto& animals = manager->Animals();
  return std::any_of(animals.begin(), animals.end(), [animal](const auto& ref) { return ref.get() == animal; });
}

engine::GameObject* AnimalShower::CreateAnimal(const AnimalData& animalData) {
  if (!animalData.BodyPrefab) return nullptr;
  engine::GameObject* root = scene().Instantiate(*animalData.BodyPrefab);
  if (!root) return nullptr;
  if (auto* body = root->GetComponent<AnimalBody>()) body->Initialize(animalData);
  // The copy is only for display: once the body is initialized, the parts for mating, moving and
  // physics go.
  RemoveAll<AnimalMating>(*root);
  RemoveAll<AnimalMoving>(*root);
  RemoveAll<engine::Rigidbody>(*root);
  RemoveAll<engine::Collider>(*root);
  return root;
}

void AnimalShower::Show() {
  if (_busy || _open) return;
  AnimalMating* animal = _animalData.get();
  if (!OnFarm(animal)) return;
  GlobalUI* ui = GlobalUI::instance;
  Fader* fader = ui ? ui->Fader() : nullptr;
  // A fader is required here, unlike in Close, because ShowStage is reached only through the
  // FadeIn callback. Giving up at this point leaves the pause and the panels untouched.
  if (!ui || !fader || fader->IsFading()) return;
  // The record and the book's answer are taken now: the animal may leave the farm during the fade.
  const AnimalRecord record = animal->Animal();
  const bool catalogueAnimal = _bookManager && _bookManager->IsAnimal(animal);

  _busy = true;
  GameConfig::SetPause(true);
  if (AnimalInfoPanel* info = ui->widgets()._animalInfoPanel.get()) info->ShowPanel(1);
  ui->SetActiveAnimalInfoPanel(false, nullptr);
  ui->SetActiveEggPanel(false);
  // The callbacks hold a Ref instead of a bare pointer, since this component may be removed before
  // the fade ends.
  engine::Ref<AnimalShower> self = this;
  fader->FadeIn([self, record, catalogueAnimal] {
    if (AnimalShower* shower = self.get()) shower->ShowStage(record, catalogueAnimal);
  }, kFadeSpeed);
}

void AnimalShower::ShowStage(const AnimalRecord& record, bool isCatalogueAnimal) {
  GlobalUI* ui = GlobalUI::instance;
  if (ui) ui->SetActiveEggPanel(false);
  // The new-animal panel opens only when the book's earlier answer was yes and the storage has an
  // entry for the record.
  if (ui && isCatalogueAnimal && _animalStorage)
    if (const AnimalStorage::Entry entry = _animalStorage->GetData(*record))
      if (NewAnimalPanel* panel = ui->NewAnimalPanel()) panel->Show(entry->AnimalSprite, entry->AnimalName);
  if (engine::Camera* stage = _animalCamera.get()) stage->gameObject()->SetActive(true);
  if (engine::Camera* farm = _mainCamera.get()) farm->gameObject()->SetActive(false);
  if (ui) ui->SetActiveFarmControls(false);

  if (engine::Transform* place = _animalPlace.get()) {
    // Every model there goes, not just the first: one animal on the stage, whatever came before.
    for (engine::Transform* child : place->children()) scene().Destroy(child->gameObject());
    // If no model can be built the stage stays empty but still opens, so Close works as usual.
    if (engine::GameObject* model = CreateAnimal(*record)) {
      engine::Transform& t = model->transform();
      t.SetParent(place, true);
      // SetParent keeps the world placement, so the local position, turn and scale are set after
      // it.
      t.SetLocalPosition({0.0f, 0.0f, 0.0f});
      t.SetLocalRotation(engine::math::Euler(0.0f, kYaw, 0.0f));
      t.SetLocalScale(engine::Vector3(kStartScale));
      // Without the movement service nothing would grow the model from its start scale, so it gets
      // full size at once.
      if (MovementSystem* movement = MovementSystem::instance)
        movement->ScaleTo(t, engine::Vector3(1.0f), kGrowSpeed, [] {});
      else
        t.SetLocalScale(engine::Vector3(1.0f));
    }
  }

  // Set before the fade out, yet Close still refuses until done clears _busy.
  _open = true;
  engine::Ref<AnimalShower> self = this;
  Fader* fader = ui ? ui->Fader() : nullptr;
  auto done = [self] {
    if (AnimalShower* shower = self.get()) shower->_busy = false;
    if (GlobalUI* hud = GlobalUI::instance) hud->SetActiveAnimalInfoPanel(true, nullptr);
  };
  if (fader) fader->FadeOut(done, kFadeSpeed);
  else done();
}

void AnimalShower::Close() {
  if (_busy || !_open) return;
  GlobalUI* ui = GlobalUI::instance;
  Fader* fader = ui ? ui->Fader() : nullptr;
  // A missing fader does not block closing: back and finished then run straight away, within this
  // call.
  if (fader && fader->IsFading()) return;
  _busy = true;
  GameConfig::SetPause(false);
  if (ui) {
    if (AnimalInfoPanel* info = ui->widgets()._animalInfoPanel.get()) info->ShowPanel(0);
    if (NewAnimalPanel* panel = ui->NewAnimalPanel()) panel->gameObject()->SetActive(false);
    ui->SetActiveAnimalInfoPanel(false, nullptr);
  }
  engine::Ref<AnimalShower> self = this;
  auto back = [self] {
    AnimalShower* shower = self.get();
    if (!shower) return;
    if (engine::Camera* stage = shower->_animalCamera.get()) stage->gameObject()->SetActive(false);
    if (engine::Camera* farm = shower->_mainCamera.get()) farm->gameObject()->SetActive(true);
    if (GlobalUI* hud = GlobalUI::instance) hud->SetActiveFarmControls(true);
    // Cleared only after the cameras are swapped back; _busy keeps Show out until the last fade
    // has finished.
    shower->_open = false;
    auto finished = [self] {
      if (AnimalShower* s = self.get()) s->_busy = false;
    };
    // Looked up again because the UI may have gone while the first fade was running.
    Fader* f = GlobalUI::instance ? GlobalUI::instance->Fader() : nullptr;
    if (f) f->FadeOut(finished, kFadeSpeed);
    else finished();
  };
  if (fader) fader->FadeIn(back, kFadeSpeed);
  else back();
}

void AnimalShower::OnStart() {
  if (AnimalHandler* handler = _animalHandler.get()) {
    engine::Ref<AnimalShower> self = this;
    _subscription = handler->OnAnimalSelected.Subscribe([self](AnimalMating* animal) {
      if (AnimalShower* shower = self.get()) shower->AnimalSelected(animal);
    });
  }
}

void AnimalShower::OnRemoved() {
  if (AnimalHandler* handler = _animalHandler.get()) handler->OnAnimalSelected.Unsubscribe(_subscription);
}

}  // namespace game
