#pragma once
// Components: the game's behaviour, attached to scene objects.
//
// Hooks, in the order an object meets them (docs/frame_order.md has the whole frame):
//   OnCreated   once, when the component exists on an active object (for objects built inactive:
//               when they are first activated). Inside Instantiate and scene builds, after the whole
//               hierarchy is built, so fields set by the builder are already there.
//   OnEnabled   each time it becomes active and enabled (right after OnCreated the first time).
//   OnStart     once, before its first frame; objects made during a frame start before the next
//               frame's per-frame steps.
//   OnFrame, OnAfterFrame, OnStep   every frame / after all frame hooks / every fixed physics step,
//               only while active, enabled and started.
//   OnDisabled  each time it stops being active and enabled, and before removal; its routines stop.
//   OnRemoved   once, when the component is removed at the end of the frame it was destroyed in.
//   OnFocus     the application gained (true) or lost (false) focus; active components only.
//   OnPointerPress / Drag / Release   the primary pointer pressed on this object's collider (the
//               nearest hit from the main camera), dragged while held, released.
#include <cstdint>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

// The per-frame hooks a component type has: those its class, or a class between it and Component,
// declares. The scene calls each hook only on the components whose type has it, so the many
// components with nothing to do every frame (renderers, colliders, outlines) cost nothing then.
enum FrameHook : std::uint8_t { kFrameHook = 1, kAfterFrameHook = 2, kStepHook = 4, kEveryFrameHook = 7 };

class Component;
template <class T>
constexpr std::uint8_t FrameHooksOf();

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Active object, enabled, not removed: the state in which hooks and routines run.
  bool isActiveAndEnabled() const { return live_; }
  bool IsDestroyed() const { return destroyed_; }

  // Starts a routine: its first step runs now, inside this call. Refused (empty handle) when the
  // component is not active and enabled.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRunning(const RoutineHandle& handle) const;
  // This component as the owner the routine scheduler knows it by.
  RoutineOwner routineOwner() const;

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnStep() {}
  virtual void OnDisabled() {}
  virtual void OnRemoved() {}
  virtual void OnFocus(bool /*hasFocus*/) {}
  virtual void OnPointerPress() {}
  virtual void OnPointerDrag() {}
  virtual void OnPointerRelease() {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroyed_ = false;
  bool startQueued_ = false;
  std::uint8_t frameHooks_ = kEveryFrameHook;  // set from the type by GameObject::AddComponent
};

template <class T>
constexpr std::uint8_t FrameHooksOf() {
  std::uint8_t hooks = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) hooks |= kFrameHook;
  if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) hooks |= kAfterFrameHook;
  if constexpr (!std::is_same_v<decltype(&T::OnStep), void (Component::*)()>) hooks |= kStepHook;
  return hooks;
}

}  // namespace engine
