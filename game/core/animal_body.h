#pragma once
// Sits on the root of every body template: the anchors that take the head and the legs, and the
// stream of hearts shown while the animal courts. Initialize turns a freshly built body into a whole
// creature.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_effect.h"
#include "engine/math/math.h"
#include "game/core/animal_data.h"

namespace game {

class AnimalPart;

class AnimalBody : public engine::Component {
 public:
  struct Anchors {
    engine::Transform* model = nullptr;  // the seen creature under the root; anchors hang below it
    engine::Transform* headPlace = nullptr;
    engine::Transform* legForwardLPlace = nullptr;
    engine::Transform* legForwardRPlace = nullptr;
    engine::Transform* legBackLPlace = nullptr;  // absent on two-legged bodies
    engine::Transform* legBackRPlace = nullptr;
  };

  // Wiring done by the body's builder.
  void SetAnchors(const Anchors& anchors);
  void SetHeartStreamFX(engine::ParticleEffect* effect) { _heartStreamFX = effect; }

  // Colours the body and its decorations, then attaches the head, the forward legs, a head on every
  // AdditionalHead marker and, when both the legs and the anchors exist, the back legs; each new part
  // at local position zero and coloured. Needs at least two forward-leg templates.
  void Initialize(const PartTemplate* headPrefab, const LegArray& forwardLegs, const LegArray& backLegs,
                  const engine::Color& color);
  // The same from a record: its head, leg arrays and its material's colour.
  void Initialize(const AnimalData& animal);

  // Raised at the end of Initialize, once every part is on: the place for what needs the whole
  // creature (the farm's cosmetics set the eyes rolling from here).
  engine::Event<AnimalBody&> OnAssembled;
  // The eyes of every head attached by the last Initialize, two per head, the main head's first.
  const std::vector<engine::Ref<engine::Transform>>& Eyes() const { return _eyes; }

  // Starts or stops the courting hearts.
  void SetActiveHeartStream(bool active);

  // The child that carries everything seen of the creature; the root itself when a builder gave none.
  engine::Transform* Model() const { return _model ? _model.get() : &transform(); }
  engine::Transform* HeadPlace() const { return _headPlace.get(); }
  engine::Transform* LegForwardLPlace() const { return _legForwardLPlace.get(); }
  engine::Transform* LegForwardRPlace() const { return _legForwardRPlace.get(); }
  engine::Transform* LegBackLPlace() const { return _legBackLPlace.get(); }
  engine::Transform* LegBackRPlace() const { return _legBackRPlace.get(); }
  engine::ParticleEffect* HeartStreamFX() const { return _heartStreamFX.get(); }

 private:
  AnimalPart* Attach(const PartTemplate* part, engine::Transform* place, const engine::Color& color);
  void AddEyes(const AnimalPart* head);

  engine::Ref<engine::Transform> _model;
  engine::Ref<engine::Transform> _headPlace;
  engine::Ref<engine::Transform> _legForwardLPlace;
  engine::Ref<engine::Transform> _legForwardRPlace;
  engine::Ref<engine::ParticleEffect> _heartStreamFX;
  engine::Ref<engine::Transform> _legBackLPlace;
  engine::Ref<engine::Transform> _legBackRPlace;
  std::vector<engine::Ref<engine::Transform>> _eyes;
};

}  // namespace game
