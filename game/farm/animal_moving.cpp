#include "game/farm/animal_moving.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/random/random.h"
#include "engine/time/time.h"

namespace game {

using engine::Vector3;

engine::Animator* AnimalMoving::AnimatorNow() {
  if (!_animator) _animator = gameObject()->GetComponent<engine::Animator>();
  return _animator.get();
}

void AnimalMoving::Trigger(const char* name) {
  if (engine::Animator* a = AnimatorNow()) a->SetTrigger(name);
}

void AnimalMoving::OnStart() { AnimatorNow(); }

void AnimalMoving::OnFrame() {
  engine::Transform& t = transform();
  const Vector3 p = t.position();
  if (p.y >= kFallHeight) return;
  if (auto* body = gameObject()->GetComponent<engine::Rigidbody>()) body->velocity = Vector3{0.0f};
  t.SetPosition({p.x, kRescueHeight, p.z});
}

void AnimalMoving::StopMoving() {
  Trigger("Idle");
  if (_moving) StopRoutine(_moving);
}

void AnimalMoving::RandomlyMove() {
  Trigger("Walk");
  if (!_farmRestrictions) {
    // Not placed on a farm yet: nowhere to wander to, so stand still rather than walk to the origin.
    return;
  }
  const Vector3 p = _farmRestrictions->GetRandomPosition();
  const Vector3 here = transform().position();
  _moving = StartRoutine(Walk({p.x, here.y, p.z}, [this] { RandomlyMove(); }));
}

void AnimalMoving::FollowToTarget(engine::Transform* target, Action callback, float threshold, Action lost) {
  Trigger("Walk");
  _moving = StartRoutine(Follow(target, std::move(callback), threshold, std::move(lost)));
}

namespace {
// Headings closer than this (per component of unit vectors) turn the animal the same way: their
// look rotations differ by less than anyone could see, so the last one is kept.
constexpr float kSameHeading = 1e-6f;
// A turn this close to its goal (per quaternion component: about a hundredth of a degree) is over.
constexpr float kTurnDone = 1e-4f;

bool Near(const Vector3& a, const Vector3& b, float eps) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
bool Near(const engine::Quaternion& a, const engine::Quaternion& b, float eps) {
  return std::fabs(a.w - b.w) <= eps && std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
         std::fabs(a.z - b.z) <= eps;
}
}  // namespace

void AnimalMoving::StepTowards(const Vector3& dir) {
  engine::Transform& t = transform();
  const float dt = engine::Time().delta;
  const Vector3 heading{-dir.x, 0.0f, -dir.z};
  const float blend = dt * _speedRotating > 1.0f ? 1.0f : dt * _speedRotating;
  const Vector3 to = t.position() + dt * _speedMoving * heading;
  const engine::Quaternion now = t.rotation();
  // A walk keeps its heading for most of its frames: the look rotation is worked out when the
  // heading changes, and once the animal faces it the turn is over and only the step is left.
  const bool sameHeading = hasLook_ && Near(heading, lookHeading_, kSameHeading);
  if (sameHeading && now == facing_) {
    if (t.parent())
      t.SetPosition(to);
    else
      t.SetLocalPosition(to);
    return;
  }
  if (!sameHeading) {
    lookHeading_ = heading;
    look_ = engine::math::LookRotation(heading);
    hasLook_ = true;
  }
  engine::Quaternion turn = engine::math::Nlerp(now, look_, blend);
  const bool done = Near(turn, look_, kTurnDone) || Near(turn, -look_, kTurnDone);
  if (done) turn = look_;
  // An animal at the top of the scene has the same local and world placement: one write marks its
  // parts stale once instead of twice.
  if (t.parent())
    t.SetPositionAndRotation(to, turn);
  else
    t.SetLocalPositionAndRotation(to, turn);
  // What the transform holds once it faces the heading (as it keeps it), or nothing yet.
  facing_ = done ? t.rotation() : engine::Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

void AnimalMoving::CheckCrowding(float& goalX, float& goalZ) {
  _checkTimer = kCheckInterval;
  if (!_cube) return;
  engine::Transform& box = _cube->transform();
  // The last other animal the overlap reports: looked for from the end of its order, so the rest of
  // a crowd is never tested, and past our own colliders without asking the object for its components.
  const AnimalMoving* other = nullptr;
  engine::GameObject* self = gameObject();
  scene().physics().LastOverlapBox(box.position(), box.localScale() * 0.5f, box.rotation(), _mask,
                                   [self, &other](engine::Collider* collider) {
                                     // A collider on a child (the body's box, a leg) still belongs to
                                     // the animal whose body moves it.
                                     engine::GameObject* owner = collider->hitObject();
                                     if (owner != self) other = owner->GetComponent<AnimalMoving>();
                                     return other != nullptr;
                                   });
  if (!other || !_farmRestrictions) return;
  const Vector3 away = engine::math::Normalized(transform().position() - other->transform().position());
  const Vector3 p = _farmRestrictions->GetRandomPosition(away);
  goalX = p.x;
  goalZ = p.z;
}

engine::Routine AnimalMoving::Walk(Vector3 point, Action callback) {
  float goalX = point.x;
  float goalZ = point.z;
  Vector3 dest{goalX, transform().position().y, goalZ};
  for (;;) {
    const Vector3 here = transform().position();
    if (engine::math::Distance(here, dest) <= kArriveDistance) break;
    const Vector3 dir = engine::math::Normalized(here - dest);
    // The retarget only changes the goal; this frame still steps along the old direction.
    if (_checkTimer < 0.0f) CheckCrowding(goalX, goalZ);
    StepTowards(dir);
    dest = {goalX, transform().position().y, goalZ};
    _checkTimer -= engine::Time().delta;
    co_await engine::NextFrame{};
  }
  Trigger("Idle");
  co_await engine::WaitForSeconds{engine::Random::Range(0.5f, 1.0f)};
  if (callback) callback();
}

engine::Routine AnimalMoving::Follow(engine::Ref<engine::Transform> target, Action callback, float threshold,
                                     Action lost) {
  if (!target) {
    if (lost) lost();
    co_return;
  }
  Vector3 dest = target->position();
  dest.y = transform().position().y;
  for (;;) {
    const Vector3 here = transform().position();
    if (engine::math::Distance(here, dest) <= threshold) break;
    StepTowards(engine::math::Normalized(here - dest));
    if (!target || target->gameObject()->IsDestroyed()) {
      // The partner or nest is gone (sold, hatched away): chasing its last spot would be a walk to nowhere.
      if (lost) lost();
      co_return;
    }
    dest = target->position();
    dest.y = transform().position().y;
    co_await engine::NextFrame{};
  }
  if (callback) callback();
}

}  // namespace game
