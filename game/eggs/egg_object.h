#pragma once
// An egg lying in a nest: its rarity, its parents, the baby it will become and a ripening countdown.
// It counts down every frame, tells when it is tapped, and when hatched hands itself to its
// subscribers, frees its nest and removes itself.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/farm/nest_object.h"

namespace game {

struct AnimalData;
class RareTypeClass;

class EggObject : public engine::Component {
 public:
  using AnimalRecord = std::shared_ptr<AnimalData>;

  // Eggs hatch with up to this much time left, so a crack started just before ripening succeeds.
  static constexpr float kHatchSlack = 0.1f;

  const RareTypeClass* RareType() const { return _rareType; }
  void SetRareType(const RareTypeClass* rareType) { _rareType = rareType; }

  float CurrentTimer() const { return _currentTimer; }
  float Timer() const { return _timer; }
  // Restarts the countdown from `seconds` (the egg timer bar's maximum too). A ripe egg stays ripe.
  void SetTimer(float seconds) {
    _timer = seconds;
    _currentTimer = seconds;
  }
  bool IsRiped() const { return _riped; }

  NestObject* Nest() const { return _nest.get(); }
  void SetNest(NestObject* nest) { _nest = nest; }

  const AnimalRecord& Animal() const { return _animalData; }
  void SetAnimal(AnimalRecord animal) { _animalData = std::move(animal); }

  const AnimalRecord& Parent1() const { return _parent1; }
  const AnimalRecord& Parent2() const { return _parent2; }
  void SetParents(AnimalRecord parent1, AnimalRecord parent2) {
    _parent1 = std::move(parent1);
    _parent2 = std::move(parent2);
  }

  // The paid skip: ripe in the next frame.
  void Skip() { _currentTimer = 0.0f; }
  // Hatches the egg when at most kHatchSlack seconds are left: subscribers get it, the nest is freed
  // and the object goes at the end of the frame (its fields stay readable until then). Returns
  // whether it hatched, so a crack offered a little early is not shown as a baby.
  bool Spawn();

  // Shows the first `stage` crack pieces of the shell (0 hides them all).
  void SetCrackStage(int stage);
  int CrackStages() const;

  engine::Event<EggObject*> OnCrushed;
  engine::Event<EggObject*> OnSelected;

  void OnFrame() override;
  void OnPointerPress() override;

 private:
  bool _riped = false;
  float _timer = 0.0f;
  const RareTypeClass* _rareType = nullptr;
  engine::Ref<NestObject> _nest;
  AnimalRecord _animalData;
  AnimalRecord _parent1;
  AnimalRecord _parent2;
  float _currentTimer = 0.0f;
  bool _spawned = false;
};

}  // namespace game
