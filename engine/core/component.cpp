/*
 * Passes enable changes and routine calls to the owner's scene, whose scheduler knows a component
 * by its handle's index and generation. The owner is null until GameObject::Attach sets it;
 * transform() and scene() do not check for that, so they need an attached component.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
RoutineOwner Component::routineOwner() const {
  const Handle h = GetHandle();
  return {h.index, h.generation};
}

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->scene().Refresh(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!live_) return {};
  return owner_->scene().routines().Start(routineOwner(), std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (owner_) owner_->scene().routines().Stop(handle);
  // Cleared even without an owner, so the caller's handle always ends up empty.
  handle = {};
}

void Component::StopAllRoutines() {
  if (owner_) owner_->scene().routines().StopAll(routineOwner());
}

bool Component::IsRunning(const RoutineHandle& handle) const {
  return owner_ && owner_->scene().routines().IsRunning(handle);
}

}  // namespace engine
