#pragma once
// The pointer on the farm: a press on an animal picks it up, dragging carries it over the meadow or
// a sale place (lit by its outline over a place), and the release puts it down there, raising
// OnAnimalPutDown over a sale place. A press and release within 5 pixels is a tap: it opens the
// animal's information panel instead. While the game is paused the pointer is ignored.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace game {

class AnimalBody;
class AnimalMating;
class SellFarmRayPlane;

class AnimalHandler : public engine::Component {
 public:
  // Farther than this from the press, in pixels, the pointer drags; nearer than this a release taps.
  static constexpr float kDragPixels = 5.0f;
  // The held animal covers this fraction of the way to its target per second.
  static constexpr float kFollowRate = 16.0f;
  // A ground point this close to the world origin (squared) is no point at all.
  static constexpr float kNoPointSqr = 0.1f;

  // Raised when a held animal is released over a sale place.
  engine::Event<AnimalBody*, SellFarmRayPlane*> OnAnimalPutDown;
  // Raised when an animal is picked.
  engine::Event<AnimalMating*> OnAnimalSelected;

  AnimalMating* CurrentAnimal() const;
  SellFarmRayPlane* LastSellPlane() const;
  // Whether the pointer has moved far enough from the press to carry the animal.
  bool Dragging() const;

  void OnFrame() override;

 private:
  void Press();
  // False when the hold ended because the animal began laying.
  bool Hold();
  void Release();
  // Lets go of a hold without a drop: the animal is physics' again, unlit, and nothing is sold.
  void Drop();
  float PointerDistance() const;

  engine::Ref<AnimalMating> _currentAnimal;
  engine::Vector3 _lastAvailablePosition{0.0f};
  engine::Ref<SellFarmRayPlane> _lastSellPlane;
  engine::Vector3 _startMousePosition{0.0f};
};

}  // namespace game
