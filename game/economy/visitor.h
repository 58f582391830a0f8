#pragma once
// A buyer. Strolls the road around the farm, walks to a sale place when called, waits there
// following the nearest animal with its head and hands (clapping now and then while none is close),
// takes the animal it is sold and jogs off with it.
//
// While busy (called or waiting) the physics steps turn the neck toward the nearest animal within
// 20 units and reach for it with the hands once it is within 4; while not busy the body turns to
// face the way it walks.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace game {

class AnimalBody;

class Visitor : public engine::Component {
 public:
  using Action = engine::Action;

  static constexpr float kWalkSpeed = 1.5f;
  static constexpr float kCalledSpeed = 6.0f;
  static constexpr float kTrackRadius = 20.0f;
  static constexpr float kReachDistance = 4.0f;
  static constexpr float kNoClapDistance = 3.0f;
  static constexpr float kTurnRate = 10.0f;

  // ---- scene set-up ----
  // Looks to choose from; one goes on the body's first material slot at the start of a leg.
  void SetMaterials(std::vector<engine::Material> materials) { _materials = std::move(materials); }
  // The neck bone; without one the visitor never follows animals.
  void SetNeck(engine::Transform* neck) { _neckTransform = neck; }
  // Hand bones, with per hand the angles added when reaching and the rest pose (world Euler
  // degrees). A hand without both entries is left alone.
  void SetHands(const std::vector<engine::Transform*>& hands, std::vector<engine::Vector3> offsets,
                std::vector<engine::Vector3> startRotations);

  // Walk to `position` (callback on arrival). A visitor carrying an animal always jogs.
  void MoveTo(const engine::Vector3& position, Action callback, float speed = kWalkSpeed,
              std::string_view anim = "Walk", bool materialChange = true);
  // Hurry to a sale place and wait there.
  void MoveToFarm(const engine::Vector3& position);
  // Takes a sold animal off the farm: it sinks out of sight, then the visitor carries it.
  void TakeAnimal(AnimalBody* animalBody);
  // Claps every 4 to 13 seconds while no animal is close.
  engine::Routine Claps();

  bool Busy() const { return _busy; }
  bool ClapLock() const { return _clapLock; }
  // The sold animal this visitor carries, or null.
  AnimalBody* Carried() const;
  // Destroys the carried animal's object, if any.
  void DropCarried();

  engine::Event<Visitor*> OnAnimalTaken;

  void OnCreated() override;
  void OnFrame() override;
  void OnStep() override;

 private:
  void Track();

  std::vector<engine::Material> _materials;
  engine::Ref<engine::Transform> _neckTransform;
  std::vector<engine::Ref<engine::Transform>> _hands;
  std::vector<engine::Vector3> _offsets;
  std::vector<engine::Vector3> _startRotations;
  engine::Ref<engine::MeshRenderer> _renderer;
  bool _busy = false;
  bool _clapLock = false;
  engine::Ref<engine::Animator> _animator;
  engine::RoutineHandle _claps;
  engine::Vector3 _lastPosition{0.0f};
  engine::Quaternion _currentRotation{1, 0, 0, 0};
  std::vector<engine::Collider*> _nearby;  // reused by every step's overlap query
};

}  // namespace game
