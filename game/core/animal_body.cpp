/*
 * Assembles a creature by instantiating part templates under a body's anchors and painting them
 * one colour. SetAnchors has to come before Initialize, which sends each piece through Attach and
 * gathers head eyes through AddEyes. The overload taking a record unpacks it and forwards to the
 * main one, which ends by raising OnAssembled.
 */
#include "game/core/animal_body.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/log/assert.h"
#include "engine/log/log.h"
#include "game/core/additional_animal_part.h"
#include "game/core/additional_head.h"
#include "game/core/animal_part.h"

namespace game {

void AnimalBody::SetAnchors(const Anchors& anchors) {
  _model = anchors.model;
  _headPlace = anchors.headPlace;
  _legForwardLPlace = anchors.legForwardLPlace;
  _legForwardRPlace = anchors.legForwardRPlace;
  _legBackLPlace = anchors.legBackLPlace;
  _legBackRPlace = anchors.legBackRPlace;
}

// Null means no AnimalPart came back, not always that nothing was attached: a copy without that
// component stays in place, uncoloured.
AnimalPart* AnimalBody::Attach(const PartTemplate* part, engine::Transform* place, const engine::Color& color) {
  if (!part || !place) {
    engine::LogWarning("catalogue", "a body is missing a part or an anchor; that piece is left off");
    return nullptr;
  }
  engine::GameObject* copy = gameObject()->scene().Instantiate(*part, place);
  if (!copy) return nullptr;
  copy->transform().SetLocalPosition(engine::Vector3(0.0f));
  auto* animalPart = copy->GetComponent<AnimalPart>();
  if (animalPart) animalPart->SetColor(color);
  return animalPart;
}

// Heads without exactly two eyes add none, which keeps _eyes in whole pairs.
void AnimalBody::AddEyes(const AnimalPart* head) {
  if (!head || head->Eyes.size() != 2) return;
  _eyes.insert(_eyes.end(), head->Eyes.begin(), head->Eyes.end());
}

void AnimalBody::Initialize(const PartTemplate* headPrefab, const LegArray& forwardLegs,
                            const LegArray& backLegs, const engine::Color& color) {
  ENGINE_ASSERT(forwardLegs.size() >= 2, "a body needs two forward-leg templates");

  if (auto* own = gameObject()->GetComponent<AnimalPart>()) own->SetColor(color);

  // Decorations are coloured before any part is attached, so a head or leg that happens to carry
  // an AdditionalAnimalPart is not coloured twice.
  std::vector<AdditionalAnimalPart*> decorations;
  gameObject()->GetComponentsInChildren(decorations);
  for (auto* decoration : decorations) decoration->SetColor(color);

  // Only the eye list is reset; parts from an earlier call stay attached, so the body should be
  // freshly built.
  _eyes.clear();
  AddEyes(Attach(headPrefab, _headPlace.get(), color));
  Attach(forwardLegs[0], _legForwardLPlace.get(), color);
  Attach(forwardLegs[1], _legForwardRPlace.get(), color);

  std::vector<AdditionalHead*> extraHeads;
  // The markers are gathered before the loop attaches more heads, so a marker inside one of those
  // copies cannot extend the loop.
  gameObject()->GetComponentsInChildren(extraHeads);
  for (auto* marker : extraHeads) AddEyes(Attach(headPrefab, &marker->transform(), color));

  // Back legs go on as a pair or not at all. Testing the anchors here also spares two-legged
  // bodies the warning in Attach.
  if (backLegs.size() >= 2 && _legBackLPlace && _legBackRPlace) {
    Attach(backLegs[0], _legBackLPlace.get(), color);
    Attach(backLegs[1], _legBackRPlace.get(), color);
  }
  OnAssembled.Raise(*this);
}

void AnimalBody::Initialize(const AnimalData& animal) {
  static const LegArray kNoLegs;
  // Checked before forwarding because the other overload reads elements 0 and 1; on this return
  // nothing is attached and OnAssembled is not raised.
  if (!animal.ForwardLegsPrefabs || animal.ForwardLegsPrefabs->size() < 2) {
    engine::LogWarning("catalogue", "an animal without two forward legs cannot be assembled");
    return;
  }
  const engine::Color color = animal.AnimalMaterial ? animal.AnimalMaterial->MainColor : engine::Color::White();
  Initialize(animal.HeadPrefab, animal.ForwardLegsPrefabs ? *animal.ForwardLegsPrefabs : kNoLegs,
             animal.BackLegsPrefabs ? *animal.BackLegsPrefabs : kNoLegs, color);
}

void AnimalBody::SetActiveHeartStream(bool active) {
  auto* fx = _heartStreamFX.get();
  if (!fx) return;
  if (active)
    fx->Play();
  else
    fx->Stop();
}

}  // namespace game
