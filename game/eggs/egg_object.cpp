#include "game/eggs/egg_object.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"

namespace game {

namespace {
// Crack pieces are children named "Crack1", "Crack2", ... under the egg's "Cracks" child.
engine::Transform* CracksOf(const engine::GameObject& egg) { return egg.transform().Find("Cracks"); }
}  // namespace

void EggObject::OnFrame() {
  if (_riped) return;
  _currentTimer -= engine::Time().delta;
  if (_currentTimer < 0.0f) _riped = true;
}

bool EggObject::Spawn() {
  if (_currentTimer > kHatchSlack) return false;
  // A second crack in the same frame (the object is still there until the frame ends) must not
  // breed a second baby out of one egg.
  if (_spawned) return false;
  _spawned = true;
  OnCrushed.Raise(this);
  if (NestObject* nest = _nest.get()) nest->Busy = false;
  scene().Destroy(gameObject());
  return true;
}

void EggObject::OnPointerPress() { OnSelected.Raise(this); }

int EggObject::CrackStages() const {
  engine::Transform* cracks = CracksOf(*gameObject());
  return cracks ? cracks->childCount() : 0;
}

void EggObject::SetCrackStage(int stage) {
  engine::Transform* cracks = CracksOf(*gameObject());
  if (!cracks) return;
  for (int i = 0; i < cracks->childCount(); ++i) cracks->GetChild(i)->gameObject()->SetActive(i < stage);
}

}  // namespace game
