#pragma once
// One farm animal's part in breeding. While idle it wanders and, every `_idleTimer` seconds, tells
// the population manager it is ready to pair. Once paired, both animals walk up to each other and
// pause; the leader (the one whose readiness formed the pair) then walks to its reserved nest, sits
// two seconds and announces the egg. Destroy takes the animal off the farm without leaving its
// partner or its nest stuck.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "game/core/layers.h"
#include "game/farm/animal_moving.h"
#include "game/farm/nest_object.h"

namespace engine {
class GameObject;
}

namespace game {

struct AnimalData;

class AnimalMating : public engine::Component {
 public:
  using AnimalRecord = std::shared_ptr<AnimalData>;
  using Action = std::function<void()>;

  static constexpr float kMeetDistance = 0.4f;
  static constexpr float kNestDistance = 0.1f;
  static constexpr float kMeetPause = 0.5f;
  static constexpr float kLayingTime = 2.0f;

  // The visual side of courting, supplied by whoever assembles the body: the body's heart stream
  // and a hearts burst taken from the pool (null when the pool is empty, and the burst is skipped).
  struct Effects {
    std::function<void(bool on)> heartStream;
    std::function<engine::Transform*()> popHearts;
  };

  void SetTimers(float idleTimer, float ripeTimer) {
    _idleTimer = idleTimer;
    _ripeTimer = ripeTimer;
  }
  void SetEffects(Effects effects) { _effects = std::move(effects); }
  float idleTimer() const { return _idleTimer; }

  const AnimalRecord& Animal() const { return _animalData; }
  void SetAnimal(AnimalRecord animal) { _animalData = std::move(animal); }
  const AnimalRecord& AnimalBaby() const { return _animalBabyData; }
  void SetAnimalBaby(AnimalRecord baby) { _animalBabyData = std::move(baby); }
  // The record of the most recent partner, kept from the moment the pair formed: the egg's second
  // parent even when that partner has been sold before the egg is laid.
  const AnimalRecord& PartnerAnimal() const { return _partnerData; }
  AnimalMating* Partner() const { return _animalPartner.get(); }
  NestObject* TargetNest() const { return _targetNest.get(); }
  bool IsEggRipe() const { return _eggRiping; }
  bool Busy() const { return _busy; }
  AnimalMoving* Moving() const { return _animalMoving.get(); }

  // Reserves `nest` (or, with none, releases the reserved one). A nest replaced by another is freed.
  void SetTargetNest(NestObject* nest);
  // Goes to meet `animal`; `callback` is given to the leader only and runs after the meeting pause.
  void SetTargetAnimal(AnimalMating* animal, Action callback);
  // Walks to the reserved nest and lays there, or returns to idling when there is none.
  void GoTargetNest();
  // Takes the animal off the farm (a visitor bought it).
  void Destroy();

  // Raised every `_idleTimer` seconds while idle.
  engine::Event<AnimalMating*> OnCanMating;
  // Raised by the leader when it has laid: (leader, partner, nest). The partner may already be gone:
  // take the second parent from the leader's PartnerAnimal().
  engine::Event<AnimalMating*, AnimalMating*, NestObject*> OnEggCreated;
  engine::Event<AnimalMating*> OnDestroyed;

  void OnStart() override;

 private:
  engine::Routine Idle();
  void StartIdle();
  void Meet(const Action& callback);
  void ArriveAtNest();
  void ReturnToIdle();
  void HeartStream(bool on);
  void EndPause();

  float _idleTimer = 5.0f;
  float _ripeTimer = 0.0f;  // kept on the template; nothing reads it
  engine::Ref<AnimalMoving> _animalMoving;
  AnimalRecord _animalData;
  AnimalRecord _animalBabyData;
  engine::Ref<AnimalMating> _animalPartner;
  AnimalRecord _partnerData;
  engine::Ref<NestObject> _targetNest;
  bool _eggRiping = false;
  bool _busy = false;
  engine::RoutineHandle _idleRoutine;
  Effects _effects;
};

// Tuning of the farm behaviour put on every body template's root.
struct FarmBehaviourTuning {
  float speedMoving = 1.2f;
  float speedRotating = 6.0f;
  float idleTimer = 5.0f;
  float ripeTimer = 0.0f;
  int animalLayer = kAnimalLayer;
  engine::Vector3 colliderSize{0.8f, 0.8f, 0.9f};
  engine::Vector3 colliderCenter{0.0f, 0.4f, 0.0f};
  engine::Vector3 crowdBoxSize{1.1f, 0.8f, 1.3f};
};

// Adds the farm behaviour to a freshly built body root: AnimalMating, AnimalMoving, a rigidbody
// with a box collider on the animal layer, an animator with "Idle", "Walk" and "Egg" poses, the
// crowding box, and an outline highlight (off until the drag switches it on). Without a hearts
// source in `effects` the bursts come from the scene's HeartsPool.
void AddFarmBehaviour(engine::GameObject* root, const FarmBehaviourTuning& tuning, AnimalMating::Effects effects);

}  // namespace game
