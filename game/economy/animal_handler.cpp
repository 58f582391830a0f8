#include "game/economy/animal_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/outline.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/game_config.h"
#include "game/economy/farm_ray_plane.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/farm/animal_mating.h"
#include "game/services/ray_utils.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

using engine::Vector3;

void SetKinematic(AnimalMating& animal, bool kinematic) {
  if (auto* body = animal.gameObject()->GetComponent<engine::Rigidbody>()) body->isKinematic = kinematic;
}

void SetOutline(AnimalMating& animal, bool on) {
  if (auto* outline = animal.gameObject()->GetComponent<engine::Outline>()) outline->SetEnabled(on);
}

float SqrLength(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

AnimalMating* AnimalHandler::CurrentAnimal() const { return _currentAnimal.get(); }
SellFarmRayPlane* AnimalHandler::LastSellPlane() const { return _lastSellPlane.get(); }

float AnimalHandler::PointerDistance() const {
  return engine::math::Distance(_startMousePosition, RayUtils::GetMousePosition());
}

bool AnimalHandler::Dragging() const {
  return _currentAnimal && engine::Input::PointerHeld() && PointerDistance() > kDragPixels;
}

void AnimalHandler::OnFrame() {
  if (GameConfig::Pause()) return;
  // A hold whose release went by unseen (the game was paused, the window lost focus) is let go as
  // soon as the pointer is seen up, so it can neither be carried nor sold by a later press.
  if (_currentAnimal && !engine::Input::PointerHeld() && !engine::Input::PointerReleased()) Drop();
  if (engine::Input::PointerPressed()) Press();
  if (engine::Input::PointerHeld() && _currentAnimal && PointerDistance() > kDragPixels) {
    if (!Hold()) return;
  }
  if (engine::Input::PointerReleased()) Release();
}

void AnimalHandler::Press() {
  Drop();
  if (scene().pointerOverUi()) return;
  AnimalMating* animal = nullptr;
  if (!RayUtils::GetObjectByRay(scene(), animal) || animal->IsEggRipe()) return;
  _currentAnimal = animal;
  SetKinematic(*animal, true);
  _startMousePosition = RayUtils::GetMousePosition();
  // A carry that leaves the meadow before reaching it heads back to where the animal was picked.
  _lastAvailablePosition = animal->transform().position();
  OnAnimalSelected.Raise(animal);
}

bool AnimalHandler::Hold() {
  AnimalMating* animal = _currentAnimal.get();
  Vector3 target = _lastAvailablePosition;
  FarmRayPlane* ground = nullptr;
  SellFarmRayPlane* place = nullptr;
  if (RayUtils::GetObjectByRay(scene(), ground)) {
    const Vector3 point = RayUtils::GetPointOnObject<FarmRayPlane>(scene());
    if (SqrLength(point) > kNoPointSqr) {
      target = point;
      _lastAvailablePosition = point;
    }
    _lastSellPlane = nullptr;
    SetOutline(*animal, false);
  } else if (RayUtils::GetObjectByRay(scene(), place)) {
    const Vector3 point = place->transform().position();
    if (SqrLength(point) > kNoPointSqr) {
      target = point;
      _lastAvailablePosition = point;
    }
    _lastSellPlane = place;
    SetOutline(*animal, true);
  }
  engine::Transform& t = animal->transform();
  const Vector3 position = t.position();
  t.SetPosition(position + (target - position) * engine::math::Clamp01(engine::Time().delta * kFollowRate));

  if (animal->IsEggRipe()) {
    // It paired and reached its nest while carried: the nest has it now.
    SetKinematic(*animal, false);
    SetOutline(*animal, false);
    _lastSellPlane = nullptr;
    _currentAnimal = nullptr;
    return false;
  }
  if (GlobalUI* ui = GlobalUI::instance) ui->SetActiveAnimalInfoPanel(false, animal->Animal().get());
  return true;
}

void AnimalHandler::Release() {
  if (AnimalMating* animal = _currentAnimal.get()) {
    SetKinematic(*animal, false);
    SetOutline(*animal, false);
    if (PointerDistance() < kDragPixels) {
      if (GlobalUI* ui = GlobalUI::instance) ui->SetActiveAnimalInfoPanel(true, animal->Animal().get());
    }
    // An animal laying an egg belongs to its nest, whatever it is over.
    SellFarmRayPlane* place = _lastSellPlane.get();
    if (place && !animal->IsEggRipe()) {
      if (auto* body = animal->gameObject()->GetComponent<AnimalBody>()) OnAnimalPutDown.Raise(body, place);
    }
  }
  _lastSellPlane = nullptr;
  _currentAnimal = nullptr;
}

void AnimalHandler::Drop() {
  if (AnimalMating* animal = _currentAnimal.get()) {
    SetKinematic(*animal, false);
    SetOutline(*animal, false);
  }
  _lastSellPlane = nullptr;
  _currentAnimal = nullptr;
}

}  // namespace game
