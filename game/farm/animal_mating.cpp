#include "game/farm/animal_mating.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/core/outline.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/services/hearts_pool.h"
#include "game/services/parallel_action_system.h"
#include "game/services/pool_particle.h"

namespace game {

namespace {

// A component that has been destroyed (or is about to be removed) must not act on callbacks that
// were scheduled before it left.
bool Alive(const engine::Ref<AnimalMating>& ref) { return ref && !ref->IsDestroyed(); }

void Pause(AnimalMating* owner, float seconds, std::function<void()> end) {
  if (ParallelActionSystem* actions = ParallelActionSystem::instance) {
    actions->Delay(owner, seconds, {}, std::move(end));
    return;
  }
  // A farm without the timed-action service cannot pause; going on at once beats freezing the pair.
  engine::LogWarning("farm", "no timed-action service: pairing pause skipped");
  end();
}

}  // namespace

void AnimalMating::OnStart() {
  _animalMoving = gameObject()->GetComponent<AnimalMoving>();
  StartIdle();
}

void AnimalMating::HeartStream(bool on) {
  if (_effects.heartStream) _effects.heartStream(on);
}

void AnimalMating::StartIdle() {
  // One idle routine per animal: a second one would announce readiness twice as often.
  if (_idleRoutine) StopRoutine(_idleRoutine);
  _idleRoutine = StartRoutine(Idle());
}

engine::Routine AnimalMating::Idle() {
  if (AnimalMoving* m = _animalMoving.get()) {
    m->StopMoving();
    m->RandomlyMove();
  }
  for (;;) {
    co_await engine::WaitForSeconds{_idleTimer};
    if (!_busy) OnCanMating.Raise(this);
  }
}

void AnimalMating::SetTargetNest(NestObject* nest) {
  NestObject* held = _targetNest.get();
  if (held && held != nest) held->Busy = false;
  _targetNest = nest;
  if (nest) nest->Busy = true;
}

void AnimalMating::SetTargetAnimal(AnimalMating* animal, Action callback) {
  HeartStream(true);
  _busy = true;
  if (AnimalMoving* m = _animalMoving.get()) m->StopMoving();
  _animalPartner = animal;
  _partnerData = animal ? animal->Animal() : nullptr;
  if (_idleRoutine) StopRoutine(_idleRoutine);
  AnimalMoving* m = _animalMoving.get();
  if (!animal || !m) {
    ReturnToIdle();
    return;
  }
  engine::Ref<AnimalMating> self = this;
  m->FollowToTarget(
      &animal->transform(),
      [self, callback] {
        if (Alive(self)) self->Meet(callback);
      },
      kMeetDistance,
      [self] {
        if (!Alive(self)) return;
        // The pair is off: a leader's reservation would otherwise stay busy with no egg coming.
        self->SetTargetNest(nullptr);
        self->ReturnToIdle();
      });
}

void AnimalMating::Meet(const Action& callback) {
  if (callback && _effects.popHearts) {
    if (engine::Transform* hearts = _effects.popHearts()) {
      engine::Vector3 mid = transform().position();
      if (AnimalMating* partner = _animalPartner.get()) mid = 0.5f * (mid + partner->transform().position());
      hearts->SetPosition(mid);
    }
  }
  engine::Ref<AnimalMating> self = this;
  Pause(this, kMeetPause, [self, callback] {
    if (!Alive(self)) return;
    self->_busy = false;
    self->StartIdle();
    self->HeartStream(false);
    if (callback) callback();
    if (Alive(self)) self->GoTargetNest();
  });
}

void AnimalMating::GoTargetNest() {
  _busy = true;
  if (AnimalMoving* m = _animalMoving.get()) m->StopMoving();
  if (_idleRoutine) StopRoutine(_idleRoutine);
  NestObject* nest = _targetNest.get();
  AnimalMoving* m = _animalMoving.get();
  if (nest && m) {
    engine::Ref<AnimalMating> self = this;
    m->FollowToTarget(
        &nest->transform(),
        [self] {
          if (Alive(self)) self->ArriveAtNest();
        },
        kNestDistance,
        [self] {
          if (!Alive(self)) return;
          self->SetTargetNest(nullptr);
          self->ReturnToIdle();
        });
    return;
  }
  _busy = false;
  StartIdle();
  HeartStream(false);
}

void AnimalMating::ArriveAtNest() {
  _eggRiping = true;
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->SetTrigger("Egg");
  engine::Ref<AnimalMating> self = this;
  Pause(this, kLayingTime, [self] {
    if (!Alive(self)) return;
    AnimalMating* me = self.get();
    me->OnEggCreated.Raise(me, me->_animalPartner.get(), me->_targetNest.get());
    if (!Alive(self)) return;
    me->_eggRiping = false;
    me->_busy = false;
    me->_targetNest = nullptr;  // the nest stays busy: the egg lies in it now
    me->_animalBabyData = nullptr;
    me->StartIdle();
  });
}

void AnimalMating::ReturnToIdle() {
  _busy = false;
  HeartStream(false);
  StartIdle();
}

void AnimalMating::EndPause() {
  if (ParallelActionSystem* actions = ParallelActionSystem::instance) actions->KillTaskFor(this);
}

void AnimalMating::Destroy() {
  if (IsDestroyed()) return;
  if (NestObject* nest = _targetNest.get()) nest->Busy = false;
  _targetNest = nullptr;

  // Reset the partner only while it is still courting or meeting this animal: one that has paired
  // again since, or a leader already carrying its baby to the nest, is left alone.
  AnimalMating* partner = _animalPartner.get();
  if (partner && partner != this && !partner->IsDestroyed() && partner->_busy && !partner->_animalBabyData &&
      partner->_animalPartner == this) {
    partner->EndPause();
    partner->SetTargetNest(nullptr);
    partner->GoTargetNest();
  }

  EndPause();
  if (AnimalMoving* m = _animalMoving.get()) m->StopMoving();
  HeartStream(false);
  _busy = false;
  _eggRiping = false;
  StopAllRoutines();
  OnDestroyed.Raise(this);
  scene().Destroy(static_cast<engine::Component*>(this));
}

namespace {

bool NameHas(const std::string& name, const char* part) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(part) != std::string::npos;
}

// The moving pieces of a body, found on first use (heads and legs are attached after the template
// is built) and refreshed when the hierarchy grows. They hang under the body's model, whose own
// scale is left to look-only effects (a new animal growing in).
struct PoseRig {
  engine::Ref<engine::Transform> root;  // the body's model (the root itself for a bare body)
  std::vector<engine::Ref<engine::Transform>> legs;
  std::vector<engine::Ref<engine::Transform>> model;  // the model's visible children
  std::vector<engine::Vector3> modelBase;
  int seenChildren = -1;
  // The same transforms looked up (null where one is gone), good while no object has been removed
  // since: a pose touches every part every frame, and a look-up per part was much of its cost.
  engine::Transform* rootNow = nullptr;
  std::vector<engine::Transform*> legsNow;
  std::vector<engine::Transform*> modelNow;
  std::uint64_t removalsSeen = ~std::uint64_t{0};

  void LookUp() {
    removalsSeen = engine::Object::Removals();
    rootNow = root.get();
    legsNow.resize(legs.size());
    for (std::size_t i = 0; i < legs.size(); ++i) legsNow[i] = legs[i].get();
    modelNow.resize(model.size());
    for (std::size_t i = 0; i < model.size(); ++i) modelNow[i] = model[i].get();
  }

  void Refresh() {
    if (engine::Object::Removals() != removalsSeen) LookUp();
    engine::Transform* r = rootNow;
    if (!r || r->childCount() == seenChildren) return;
    seenChildren = r->childCount();
    legs.clear();
    model.clear();
    modelBase.clear();
    std::vector<engine::Transform*> stack(r->children().begin(), r->children().end());
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      if (NameHas(t->gameObject()->name(), "leg") && t->gameObject()->GetComponent<engine::MeshRenderer>())
        legs.emplace_back(t);
      for (engine::Transform* c : t->children()) stack.push_back(c);
    }
    for (engine::Transform* c : r->children()) {
      if (c->gameObject()->name() == "CrowdBox") continue;
      model.emplace_back(c);
      modelBase.push_back(c->localPosition());
    }
    LookUp();
  }
  // Writes only what differs from what the parts hold: an idle body's legs stay straight and its
  // parts where they are (only their squash moves), a walking body keeps its parts' scale, so half
  // the writes of a frame never happen. The legs swing about their own x, all by `swing` degrees
  // (every other one the other way): the turn is built once a frame, as Euler(swing, 0, 0) builds
  // it, and normalised once, as each leg's SetLocalRotation would; the other way is its mirror
  // (the cosine of the half angle is even and the sine odd, to the bit).
  void Pose(float lift, float squash, float swing) {
    Refresh();
    const engine::Vector3 scale{1.0f + squash * 0.5f, 1.0f - squash, 1.0f + squash * 0.5f};
    for (std::size_t i = 0; i < modelNow.size(); ++i)
      if (engine::Transform* t = modelNow[i]) {
        const engine::Vector3 at = modelBase[i] + engine::Vector3{0.0f, lift, 0.0f};
        if (t->localPosition() != at) t->SetLocalPosition(at);
        if (t->localScale() != scale) t->SetLocalScale(scale);
      }
    if (legsNow.empty()) return;
    const engine::Quaternion forth = glm::normalize(LegTurn(swing));
    const engine::Quaternion back(forth.w, -forth.x, forth.y, forth.z);
    for (std::size_t i = 0; i < legsNow.size(); ++i)
      if (engine::Transform* t = legsNow[i]) {
        const engine::Quaternion& q = (i % 2 == 0) ? forth : back;
        if (t->localRotation() != q) t->SetNormalizedLocalRotation(q);
      }
  }
  // A turn of `degrees` about x alone: what engine::math::Euler(degrees, 0, 0) gives, without the two
  // turns by nothing about y and z.
  static engine::Quaternion LegTurn(float degrees) {
    const float half = glm::radians(degrees) * 0.5f;
    return engine::Quaternion(std::cos(half), std::sin(half), 0.0f, 0.0f);
  }
};

}  // namespace

void AddFarmBehaviour(engine::GameObject* root, const FarmBehaviourTuning& tuning, AnimalMating::Effects effects) {
  engine::Scene& scene = root->scene();
  engine::Scene::Batch batch(scene);
  root->SetLayer(tuning.animalLayer);
  // Animals walk up close to meet and crowd around nests; only the ground and fences stop them.
  scene.physics().SetLayerCollision(tuning.animalLayer, tuning.animalLayer, false);

  auto* body = root->AddComponent<engine::Rigidbody>();
  body->freezeRotation = true;  // the locomotion owns the heading
  auto* collider = root->AddComponent<engine::BoxCollider>();
  collider->size = tuning.colliderSize;
  collider->center = tuning.colliderCenter;

  engine::GameObject* cube = scene.CreateObject("CrowdBox", &root->transform());
  cube->transform().SetLocalPosition(tuning.colliderCenter);
  cube->transform().SetLocalScale(tuning.crowdBoxSize);
  auto* box = cube->AddComponent<engine::MeshRenderer>();
  box->castShadow = false;  // a query volume, never drawn: it has no pieces

  auto rig = std::make_shared<PoseRig>();
  const AnimalBody* animalBody = root->GetComponent<AnimalBody>();
  rig->root = animalBody ? animalBody->Model() : &root->transform();
  auto* animator = root->AddComponent<engine::Animator>();
  animator->AddState("Idle", [rig](float t) { rig->Pose(0.0f, 0.02f * std::sin(t * 2.4f), 0.0f); });
  animator->AddState("Walk", [rig](float t) {
    const float stride = std::sin(t * 9.0f);  // the bob and the legs' swing keep one beat
    rig->Pose(0.04f * std::fabs(stride), 0.0f, 28.0f * stride);
  });
  animator->AddState("Egg", [rig](float t) {
    const float settle = t < 0.3f ? t / 0.3f : 1.0f;
    rig->Pose(-0.12f * settle, 0.1f * settle + 0.015f * std::sin(t * 3.0f), 0.0f);
  });

  auto* moving = root->AddComponent<AnimalMoving>();
  moving->SetSpeeds(tuning.speedMoving, tuning.speedRotating);
  moving->SetCrowdingBox(box, 1u << tuning.animalLayer);

  if (!effects.popHearts) {
    // The farm's own hearts pool; its copies play on activation and go back when they finish.
    effects.popHearts = []() -> engine::Transform* {
      HeartsPool* pool = HeartsPool::instance;
      PoolParticle* hearts = pool ? pool->Pop() : nullptr;
      return hearts ? &hearts->transform() : nullptr;
    };
  }
  auto* mating = root->AddComponent<AnimalMating>();
  mating->SetTimers(tuning.idleTimer, tuning.ripeTimer);
  mating->SetEffects(std::move(effects));

  auto* outline = root->AddComponent<engine::Outline>();
  outline->SetEnabled(false);
}

// The catalogue's lookup by a live animal lives here, beside the animal, so game/core needs
// nothing from the farm.
AnimalStorage::Entry AnimalStorage::GetData(const AnimalMating* animal) const {
  if (!animal || !animal->Animal()) return nullptr;
  return GetData(*animal->Animal());
}

}  // namespace game
