/*
 * Moves a buyer between two states held in _busy. MoveTo clears it, and OnFrame then turns the
 * body along its path; MoveToFarm sets it, and OnStep then runs Track, which aims the neck and
 * hands and tells the Claps routine through _clapLock when to hold back. TakeAnimal sinks a sold
 * animal and then parents it to the visitor, which is how Carried and DropCarried find it. Walks,
 * turns and delays finish later, so their callbacks hold Refs and check them when they run.
 */
#include "game/economy/visitor.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/random/random.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/services/movement_system.h"
#include "game/services/parallel_action_system.h"

namespace game {
namespace {

namespace math = engine::math;
using engine::Quaternion;
using engine::Vector3;

// A sold animal sinks this far into the ground before the buyer carries it.
constexpr float kSinkDepth = 5.0f;
constexpr float kSinkSpeed = 6.0f;
constexpr float kSinkThreshold = 0.4f;
// Where a carried animal rides: held against the chest, a little smaller than on the farm.
const Vector3 kCarrySpot{0.0f, 0.78f, 0.42f};
constexpr float kCarryScale = 0.6f;
constexpr float kMapFreeze = 0.5f;
constexpr float kArrivalTurnSpeed = 16.0f;

// The upper bound is exclusive, so the wait is a whole number of seconds from 4 to 13.
float ClapWait() { return static_cast<float>(engine::Random::Range(4, 14)); }

}  // namespace

// The three lists are matched by index. Track goes only as far as the shortest, so a missing
// offset or rest pose leaves the last hands unmoved.
void Visitor::SetHands(const std::vector<engine::Transform*>& hands, std::vector<Vector3> offsets,
                       std::vector<Vector3> startRotations) {
  _hands.clear();
  for (engine::Transform* h : hands) _hands.emplace_back(h);
  _offsets = std::move(offsets);
  _startRotations = std::move(startRotations);
}

void Visitor::OnCreated() {
  _animator = gameObject()->GetComponent<engine::Animator>();
  _renderer = gameObject()->GetComponentInChildren<engine::MeshRenderer>(true);
  _lastPosition = transform().position();
}

// No field records the carried animal: it is whichever AnimalBody sits below this object. While a
// sold animal is still sinking it has another parent, and this gives null.
AnimalBody* Visitor::Carried() const { return gameObject()->GetComponentInChildren<AnimalBody>(true); }

void Visitor::DropCarried() {
  if (AnimalBody* carried = Carried()) scene().Destroy(carried->gameObject());
}

void Visitor::MoveTo(const Vector3& position, Action callback, float speed, std::string_view anim,
                     bool materialChange) {
  // Cleared before the walk starts, because a callback that runs inside MoveToWorld may call
  // MoveToFarm, and its true must stand.
  _busy = false;
  if (materialChange && !_materials.empty()) {
    if (engine::MeshRenderer* r = _renderer.get(); r && !r->materials.empty()) {
      r->materials[0] = _materials[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(_materials.size())))];
    }
  }
  // What the last arrival at a sale place left pending (freezing the pose, turning to face the farm)
  // must not catch up with a visitor that has walked off since.
  if (ParallelActionSystem* actions = ParallelActionSystem::instance) actions->KillTaskFor(this);
  // A turn begun on arrival at a sale place would work against OnFrame, which steers the body
  // again from here on.
  MovementSystem* movement = MovementSystem::instance;
  if (movement) movement->KillRotationTask(transform());
  if (engine::Animator* a = _animator.get()) {
    // The animator may still be disabled from waiting at a sale place, where the pose is frozen.
    a->SetEnabled(true);
    a->SetTrigger(Carried() ? std::string_view("Jog") : anim);
  }
  // Stopped before the walk starts: a walk that arrives at once may call this visitor to a sale
  // place, whose clapping must survive.
  StopRoutine(_claps);
  if (movement) movement->MoveToWorld(transform(), position, MovementSystem::Towards, speed, std::move(callback), 0.0f);
}

void Visitor::MoveToFarm(const Vector3& position) {
  // From here OnFrame leaves the body's rotation alone and the physics steps begin tracking
  // animals, even during the walk to the place.
  _busy = true;
  if (engine::Animator* a = _animator.get()) {
    a->SetEnabled(true);
    a->SetTrigger("Walk");
  }
  MovementSystem* movement = MovementSystem::instance;
  if (movement) movement->KillPositionTask(transform());
  engine::Ref<Visitor> self(this);
  // On arrival the visitor takes the "Map" pose, which is frozen half a second later by disabling
  // the animator, and turns to local rotation zero. The delay is registered under the visitor, so
  // MoveTo can cancel it with KillTaskFor.
  Action arrived = [self] {
    Visitor* v = self.get();
    if (!v) return;
    if (engine::Animator* a = v->_animator.get()) a->SetTrigger("Map");
    engine::Ref<engine::Animator> animator = v->_animator;
    if (ParallelActionSystem* actions = ParallelActionSystem::instance) {
      actions->Delay(v, kMapFreeze, {}, [animator] {
        if (engine::Animator* a = animator.get()) a->SetEnabled(false);
      });
    }
    if (MovementSystem* m = MovementSystem::instance) m->RotateToLocal(v->transform(), Vector3(0.0f), kArrivalTurnSpeed, [] {});
  };
  const Vector3 towards = position - transform().position();
  // The body is turned at once, as OnFrame does not steer a busy visitor. It happens before the
  // walk starts, so a walk that arrives immediately keeps its arrival turn.
  transform().SetRotation(math::LookRotation(math::Normalized(towards)));
  if (movement) movement->MoveToWorld(transform(), position, MovementSystem::Towards, kCalledSpeed, std::move(arrived), 0.0f);
  // A buyer joins the free queue as soon as it has bought, so it can be called back while still
  // carrying its animal.
  DropCarried();
  // The old routine is stopped first so that two clapping loops never run side by side.
  StopRoutine(_claps);
  _claps = StartRoutine(Claps());
}

// Runs until it is stopped from outside. The lock is read only at the start of a round, so an
// animal that comes close during a clap does not cut it short.
engine::Routine Visitor::Claps() {
  co_await engine::WaitForSeconds{ClapWait()};
  for (;;) {
    if (_clapLock) {
      // Without this wait a locked round would loop for ever without giving control back.
      co_await engine::WaitForSeconds{ClapWait()};
      continue;
    }
    if (engine::Animator* a = _animator.get()) {
      // The previous round, or the arrival at the place, left the animator disabled.
      a->SetEnabled(true);
      a->SetTrigger("Clap");
    }
    co_await engine::WaitForSeconds{1.0f};
    if (engine::Animator* a = _animator.get()) a->SetTrigger("Map");
    co_await engine::WaitForSeconds{0.5f};
    if (engine::Animator* a = _animator.get()) a->SetEnabled(false);
    co_await engine::WaitForSeconds{ClapWait()};
  }
}

void Visitor::TakeAnimal(AnimalBody* animalBody) {
  if (!animalBody || animalBody->IsDestroyed()) return;
  engine::GameObject* animal = animalBody->gameObject();
  if (animal->IsDestroyed()) return;
  // Kinematic, so that gravity and collisions do not work against the scripted sinking.
  if (auto* body = animal->GetComponent<engine::Rigidbody>()) body->isKinematic = true;
  // Track considers only objects with an AnimalMating, so once it is gone the sold animal no
  // longer draws the visitors' heads and hands.
  if (auto* mating = animal->GetComponent<AnimalMating>()) mating->Destroy();
  animal->SetLayer(0);
  if (auto* moving = animal->GetComponent<AnimalMoving>()) scene().Destroy(moving);
  if (auto* animator = animal->GetComponent<engine::Animator>()) animator->SetTrigger("Egg");

  engine::Ref<Visitor> self(this);
  engine::Ref<engine::GameObject> taken(animal);
  // Runs when the animal has sunk. Either side may have been destroyed by then, in which case
  // nothing is attached.
  Action sunk = [self, taken] {
    Visitor* v = self.get();
    engine::GameObject* a = taken.get();
    if (!v || !a || v->IsDestroyed() || a->IsDestroyed()) return;
    engine::Transform& t = a->transform();
    // The pose and scale set below are relative to the visitor, so the animal rides along with
    // every step. From this point Carried() finds it.
    t.SetParent(&v->transform(), false);
    t.SetLocalPositionAndRotation(kCarrySpot, Quaternion(1, 0, 0, 0));
    t.SetLocalScale(Vector3(kCarryScale));
  };
  if (MovementSystem* movement = MovementSystem::instance) {
    // The target lies straight below the animal: one standing at y = 0 heads for y = -5.
    movement->MoveToWorld(animal->transform(), animal->transform().position() - Vector3(0.0f, kSinkDepth, 0.0f),
                          MovementSystem::Lerp, kSinkSpeed, std::move(sunk), kSinkThreshold);
  }
  // Raised without waiting for the sinking to end, so a buyer may set off before Carried() finds
  // its animal; the manager's explicit "Jog" covers that gap.
  OnAnimalTaken.Raise(this);
}

void Visitor::OnFrame() {
  const Vector3 position = transform().position();
  if (!_busy) {
    _currentRotation = math::LookRotation(math::Normalized(position - _lastPosition));
    transform().SetRotation(math::Nlerp(transform().rotation(), _currentRotation, engine::Time().fixedDelta * kTurnRate));
  }
  // Updated while busy too, so that the first free frame compares against the previous frame and
  // not against where the last stroll ended.
  _lastPosition = position;
}

void Visitor::OnStep() {
  if (_busy && _neckTransform) Track();
}

// Each step moves the neck and hands only a fraction of the way to their goal, so they ease toward
// it. At a fixed step of 0.02 s the fraction is 0.02 x 10 = 0.2.
void Visitor::Track() {
  engine::Transform* neck = _neckTransform.get();
  const float factor = engine::Time().fixedDelta * kTurnRate;
  const Vector3 position = transform().position();
  scene().physics().OverlapSphere(position, kTrackRadius, ~0u, _nearby);

  // The nearest animal whose position lies within reach of the query; its collider may poke into
  // the sphere from farther away, which does not count.
  const engine::Transform* nearest = nullptr;
  // Starting at the radius rejects anything farther away. The second half of the test below admits
  // an animal at exactly 20 units, but only while no other has been found.
  float best = kTrackRadius;
  for (engine::Collider* c : _nearby) {
    engine::GameObject* object = c->gameObject();
    if (!object->GetComponent<AnimalMating>()) continue;
    const float d = math::Distance(position, object->transform().position());
    if (d < best || (!nearest && d <= best)) {
      best = d;
      nearest = &object->transform();
    }
  }

  if (!nearest) {
    // With nobody to follow, the neck eases back to the world's forward direction, whichever way
    // the body faces.
    neck->SetRotation(math::Nlerp(neck->rotation(), math::LookRotation(math::kForward), factor));
    return;
  }
  const Vector3 target = nearest->position();
  // The clap limit is tighter than the reach limit: at 3.5 units the hands already reach out but
  // clapping goes on, while at 2 units it is held back.
  _clapLock = best < kNoClapDistance;
  neck->SetRotation(math::Nlerp(neck->rotation(), math::LookRotation(math::Normalized(target - neck->position())), factor));

  const std::size_t hands = std::min({_hands.size(), _offsets.size(), _startRotations.size()});
  for (std::size_t i = 0; i < hands; ++i) {
    engine::Transform* hand = _hands[i].get();
    if (!hand) continue;
    Quaternion goal;
    // Out of reach, the hand eases back to its rest pose, which is a world rotation and does not
    // follow the body.
    if (best > kReachDistance) {
      goal = math::Euler(_startRotations[i]);
    } else {
      const Quaternion aim = math::LookRotation(math::Normalized(target - hand->position()));
      // The offset is added axis by axis in degrees: an aim of (10, 90, 0) with an offset of (0,
      // -20, 0) gives (10, 70, 0).
      goal = math::Euler(math::EulerAngles(aim) + _offsets[i]);
    }
    hand->SetRotation(math::Nlerp(hand->rotation(), goal, factor));
  }
}

}  // namespace game
