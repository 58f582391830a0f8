#pragma once
// How a farm animal gets about: wandering between random farm points with short pauses, stepping
// aside when it bumps into another animal, and following a partner or a nest when pairing asks.
// The transform is moved directly; the physics body keeps gravity and collisions and only gets
// reset when the animal has fallen off the world.
#include <cstdint>
#include <functional>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"
#include "game/farm/farm_restrictions.h"

namespace engine {
class Collider;
}

namespace game {

class AnimalMoving final : public engine::Component {
 public:
  using Action = std::function<void()>;

  // Within this distance of a wander point the animal stops and pauses.
  static constexpr float kArriveDistance = 0.6f;
  // Seconds between two crowding checks while wandering: one overlap query per animal, not per frame.
  static constexpr float kCheckInterval = 0.3f;
  // Below this height the animal has fallen off the world and is put back at kRescueHeight.
  static constexpr float kFallHeight = -5.0f;
  static constexpr float kRescueHeight = 2.0f;

  FarmRestrictions* Restrictions() const { return _farmRestrictions.get(); }
  void SetRestrictions(FarmRestrictions* restrictions) { _farmRestrictions = restrictions; }

  // Template values.
  void SetSpeeds(float moving, float rotating) {
    _speedMoving = moving;
    _speedRotating = rotating;
  }
  // The crowding box (its world position, local scale and world rotation) and the layers it sees.
  void SetCrowdingBox(engine::MeshRenderer* cube, std::uint32_t mask) {
    _cube = cube;
    _mask = mask;
  }
  float speedMoving() const { return _speedMoving; }
  float checkTimer() const { return _checkTimer; }

  // Wanders for as long as nobody stops it: walk, pause, pick a new point, walk again.
  void RandomlyMove();
  // Walks after `target` until within `threshold`, then calls `callback`. If the target is removed
  // before that, the chase ends and `lost` is called instead, so the caller can return the animal
  // to something sensible rather than leave it standing in a dead routine.
  void FollowToTarget(engine::Transform* target, Action callback, float threshold, Action lost = {});
  // Ends the current movement (a pause included: its callback is never called) and shows idle.
  void StopMoving();
  bool IsMoving() const { return IsRunning(_moving); }

  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Routine Walk(engine::Vector3 point, Action callback);
  engine::Routine Follow(engine::Ref<engine::Transform> target, Action callback, float threshold, Action lost);
  void StepTowards(const engine::Vector3& dir);
  void CheckCrowding(float& goalX, float& goalZ);
  engine::Animator* AnimatorNow();
  void Trigger(const char* name);

  engine::Ref<FarmRestrictions> _farmRestrictions;
  engine::Ref<engine::Animator> _animator;
  float _speedMoving = 1.0f;
  float _speedRotating = 5.0f;
  engine::Ref<engine::MeshRenderer> _cube;
  std::uint32_t _mask = ~0u;
  float _checkTimer = 0.0f;
  engine::RoutineHandle _moving;
  // The turn of the last steps: the heading it aims at, its look rotation, and the rotation the
  // transform held once it faced it (all zero while still turning), so a walk that keeps its
  // heading neither builds the look rotation again nor blends towards it.
  bool hasLook_ = false;
  engine::Vector3 lookHeading_{0.0f};
  engine::Quaternion look_{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Quaternion facing_{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
