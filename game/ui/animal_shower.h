#pragma once
// The showcase: from the info panel the player looks at the last touched farm animal on a stage of
// its own (its own place, camera and light, away from the farm), turned three-quarters to the
// camera and growing in, with the info panel beside it and, for an animal that is exactly one
// catalogue species, the species' picture and name. Cameras switch only behind the fader.
//
// Guards: Show does nothing without a touched animal or with one no longer on the farm (sold,
// taken, destroyed), so the game is never left paused; a Show or Close while one is under way is
// ignored; Close does nothing unless the showcase is open; the stage holds exactly one model.
#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/book/book_manager.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/economy/animal_handler.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class AnimalShower : public engine::Component {
 public:
  static constexpr float kFadeSpeed = 10.0f;
  static constexpr float kStartScale = 0.1f;
  static constexpr float kGrowSpeed = 2.0f;
  static constexpr float kYaw = -135.0f;

  // ---- scene set-up ----
  engine::Ref<engine::Camera> _animalCamera;
  engine::Ref<engine::Camera> _mainCamera;
  engine::Ref<AnimalHandler> _animalHandler;
  engine::Ref<BookManager> _bookManager;
  engine::Ref<AnimalStorage> _animalStorage;
  engine::Ref<AnimalManager> _animalManager;  // tells whether the touched animal is still on the farm
  engine::Ref<engine::Transform> _animalPlace;

  // The last farm animal touched (subscribed to the handler's OnAnimalSelected).
  void AnimalSelected(AnimalMating* animal);
  void Show();
  void Close();
  // A still model of the record: the body assembled with its parts and colour, no farm life.
  engine::GameObject* CreateAnimal(const AnimalData& animalData);

  bool IsOpen() const { return _open; }
  bool Busy() const { return _busy; }
  AnimalMating* TouchedAnimal() const { return _animalData.get(); }

  void OnStart() override;
  void OnRemoved() override;

 private:
  bool OnFarm(const AnimalMating* animal) const;
  void ShowStage(const AnimalRecord& record, bool isCatalogueAnimal);

  engine::Ref<AnimalMating> _animalData;
  engine::Subscription _subscription;
  bool _open = false;
  bool _busy = false;
};

}  // namespace game
