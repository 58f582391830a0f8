/*
 * Carries components from registration to removal and runs the scene's frame. Register lists a
 * component, Refresh fires its created, enabled and disabled hooks as its state changes, and
 * RunPendingStarts gives it its start; the frame passes reach only components that are both live
 * and started. Destroy merely marks and queues, and FlushDestroyed later runs the closing hooks
 * and frees the memory. The component lists hold raw pointers beside the owning objects_, so an
 * entry must be nulled by Unlist before its component is freed.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"

namespace engine {
namespace {
Scene* g_active = nullptr;
// Scenes alive now: a frame hands the active role back only to a scene that still exists.
std::vector<Scene*> g_live;

// Gives null both for a handle that finds nothing and for one that names an object of another
// kind.
Component* AsComponent(Handle h) { return dynamic_cast<Component*>(Object::Find(h)); }
}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)), physics_(std::make_unique<PhysicsWorld>()) {
  components_.reserve(256);
  framers_.reserve(64);
  afterFramers_.reserve(64);
  steppers_.reserve(64);
  pendingStarts_.reserve(64);
  destroyQueue_.reserve(32);
  g_live.push_back(this);
  // Only a scene made while none is active takes the role by itself; a later one needs SetActive
  // or its own Frame.
  if (!g_active) g_active = this;
}

Scene::~Scene() {
  // From here on Refresh returns at once, so nothing a closing hook does can create or enable a
  // component.
  tearingDown_ = true;
  // By index: a hook may still make objects, which grows the list under us. Those are never
  // created, so they need no hooks here.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = components_[i]; c && c->live_) {
      c->live_ = false;
      routines_.StopAll(c->routineOwner());
      c->OnDisabled();
    }
  // A second pass, so that every OnRemoved runs after all the live components have been disabled
  // and while all of them still exist.
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = components_[i]; c && c->created_) c->OnRemoved();
  routines_.Clear();
  // The raw pointers go before objects_ frees what they point to, and the physics world goes last
  // so that it still exists while the objects' destructors run.
  components_.clear();
  objects_.clear();
  physics_.reset();
  std::erase(g_live, this);
  if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* o = objects_.back().get();
  // Passing false keeps the local values as they are, so the new object sits relative to its
  // parent.
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

GameObject* Scene::Instantiate(const Prefab& prefab, Transform* parent) {
  GameObject* root;
  {
    // The inner braces end the batch after prefab_ is set, so OnCreated already sees the template.
    // Inside an outer batch the hooks wait for that one instead.
    Batch batch(*this);
    root = prefab.Build(*this, parent);
    if (root) root->prefab_ = &prefab;
  }
  return root;
}

GameObject* Scene::Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
  GameObject* root;
  {
    Batch batch(*this);
    root = prefab.Build(*this, parent);
    if (root) {
      root->prefab_ = &prefab;
      // The pose is in world space and is set before the batch closes, so OnCreated sees the final
      // place rather than the builder's.
      root->transform().SetPositionAndRotation(position, rotation);
    }
  }
  return root;
}

GameObject* Scene::InstantiateCopy(const GameObject& live, Transform* parent) {
  if (!live.prefab()) return nullptr;
  return Instantiate(*live.prefab(), parent);
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  // Every object of the tree is queued, not just the root: a child moved out of the tree before the
  // flush is still destroyed and must still be removed.
  struct Mark {
    static void Tree(GameObject* o, std::vector<Handle>& queue) {
      o->destroyed_ = true;
      for (auto& c : o->components_) c->destroyed_ = true;
      queue.push_back(o->GetHandle());
      for (Transform* t : o->transform().children()) Tree(t->gameObject(), queue);
    }
  };
  Mark::Tree(object, destroyQueue_);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  component->destroyed_ = true;
  destroyQueue_.push_back(component->GetHandle());
}

void Scene::Register(Component* c) {
  components_.push_back(c);
  // Unlist reads the same bits again, so they must not change after registration, or a list would
  // keep a pointer to a freed component.
  if (c->frameHooks_ & kFrameHook) framers_.push_back(c);
  if (c->frameHooks_ & kAfterFrameHook) afterFramers_.push_back(c);
  if (c->frameHooks_ & kStepHook) steppers_.push_back(c);
  if (batchDepth_ > 0) {
    pendingCreated_.push_back(c);
  } else {
    Refresh(c);
  }
}

void Scene::EndBatch() {
  if (--batchDepth_ > 0) return;
  // Hooks may create more (outside any batch now, so those are handled on the spot).
  std::vector<Component*> created;
  // Swapped out first because a hook may open a batch of its own and add to pendingCreated_ while
  // this loop runs.
  created.swap(pendingCreated_);
  for (Component* c : created) Refresh(c);
}

void Scene::Refresh(Component* c) {
  if (tearingDown_) return;
  // EndBatch calls back for components not yet created; one created earlier still follows enable
  // and disable changes during a batch.
  if (batchDepth_ > 0 && !c->created_) return;
  GameObject* o = c->owner_;
  // A component on an inactive object gets no OnCreated until the object first becomes active in
  // the hierarchy.
  if (o->activeInHierarchy_ && !c->created_) {
    c->created_ = true;
    c->OnCreated();
  }
  // Worked out after OnCreated, since that hook may have disabled the component or deactivated its
  // object.
  bool should = c->created_ && o->activeInHierarchy_ && c->enabled_;
  if (should && !c->live_) {
    c->live_ = true;
    c->OnEnabled();
    // OnEnabled may have switched the component off again, so live_ is tested once more;
    // startQueued_ keeps an off-and-on toggle from queueing a second start.
    if (!c->started_ && !c->startQueued_ && c->live_) {
      c->startQueued_ = true;
      pendingStarts_.push_back(c->GetHandle());
    }
  } else if (!should && c->live_) {
    c->live_ = false;
    routines_.StopAll(c->routineOwner());
    c->OnDisabled();
  }
}

void Scene::RefreshTree(GameObject* o) {
  // Handles are taken first: a hook may add components to this object while we walk it.
  const std::size_t n = o->components_.size();
  // The count taken at the start leaves out components added by hooks, and the second test guards
  // against the list getting shorter. The caller must already have set this object's
  // activeInHierarchy_.
  for (std::size_t i = 0; i < n && i < o->components_.size(); ++i) Refresh(o->components_[i].get());
  for (std::size_t i = 0; i < o->transform_.children().size(); ++i) {
    GameObject* child = o->transform_.children()[i]->gameObject();
    bool now = child->activeSelf_ && o->activeInHierarchy_;
    // A child whose state stays the same is skipped with its whole subtree: one with activeSelf_
    // false stays inactive when its parent turns on, so nothing below it changes either.
    if (now != child->activeInHierarchy_) {
      child->activeInHierarchy_ = now;
      RefreshTree(child);
    }
  }
}

void Scene::RunPendingStarts() {
  std::vector<Handle> batch;
  // Repeats until the queue is empty, so a component enabled by another's OnStart is started
  // within the same call.
  while (!pendingStarts_.empty()) {
    batch.assign(pendingStarts_.begin(), pendingStarts_.end());
    pendingStarts_.clear();
    for (Handle h : batch) {
      Component* c = AsComponent(h);
      if (!c) continue;
      // Cleared even when the start is skipped, so a component disabled before its turn is queued
      // again the next time it is enabled.
      c->startQueued_ = false;
      if (c->live_ && !c->started_ && !c->destroyed_) {
        c->started_ = true;
        c->OnStart();
      }
    }
  }
}

Camera* Scene::mainCamera() const {
  for (Camera* c : cameras_)
    if (c->isMain) return c;
  return nullptr;
}

void Scene::ActiveCameras(std::vector<Camera*>& out) const {
  out.assign(cameras_.begin(), cameras_.end());
  // Insertion sort: stable like std::stable_sort but without its scratch buffer, so the renderer
  // can ask every frame without allocating (there are only a few cameras).
  for (std::size_t i = 1; i < out.size(); ++i) {
    Camera* c = out[i];
    std::size_t j = i;
    // The strict comparison keeps ties in order: A, B, C with depths 0, 1, 0 become A, C, B, as C
    // passes B but stops at A.
    for (; j > 0 && c->depth < out[j - 1]->depth; --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

void Scene::DispatchPointer() {
  const bool uiTook = uiPointerHook && uiPointerHook();
  auto send = [](GameObject* target, void (Component::*hook)()) {
    const std::size_t n = target->components_.size();
    for (std::size_t i = 0; i < n && i < target->components_.size(); ++i) {
      Component* c = target->components_[i].get();
      if (c->live_ && c->started_) (c->*hook)();
    }
  };
  if (Input::PointerPressed()) {
    pointerOverUi_ = uiTook;
    // Forgetting the old target first means a press taken by the interface, or one that hits
    // nothing, sends no drag or release to the world.
    pointerTarget_.reset();
    Camera* cam = uiTook ? nullptr : mainCamera();
    if (cam) {
      Ray ray = cam->ScreenPointToRay(Input::PointerPosition());
      RaycastHit hit;
      if (physics_->Raycast(ray, cam->farClip, ~0u, &hit) && hit.gameObject) pointerTarget_ = hit.gameObject;
    }
    if (GameObject* t = pointerTarget_.get()) send(t, &Component::OnPointerPress);
  } else if (Input::PointerHeld()) {
    if (GameObject* t = pointerTarget_.get()) send(t, &Component::OnPointerDrag);
  }
  // Tested apart from the press, so a press and release within one frame deliver both hooks.
  if (Input::PointerReleased()) {
    if (GameObject* t = pointerTarget_.get()) send(t, &Component::OnPointerRelease);
    pointerTarget_.reset();
  }
}

template <class F>
void Scene::ForEachLive(const std::vector<Component*>& list, F&& f) {
  // Walks by index up to the count at the start, because a hook may add components and make the
  // list reallocate.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (c && c->live_ && c->started_) f(c);
  }
}

// Erasing here would shift later entries under a walk in progress, so each slot is only nulled.
void Scene::Unlist(Component* c) {
  auto drop = [this, c](std::vector<Component*>& list) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return;
    *it = nullptr;
    componentsDirty_ = true;
  };
  drop(components_);
  if (c->frameHooks_ & kFrameHook) drop(framers_);
  if (c->frameHooks_ & kAfterFrameHook) drop(afterFramers_);
  if (c->frameHooks_ & kStepHook) drop(steppers_);
}

void Scene::Frame(float dt) {
  Scene* previous = g_active;
  g_active = this;
  inFrame_ = true;
  FrameTime& t = MutableTime();
  t.delta = dt;
  t.time += static_cast<double>(dt);
  ++t.frame;

  RunPendingStarts();                                           // 1
  DispatchPointer();                                            // 2
  ForEachLive(framers_, [](Component* c) { c->OnFrame(); });
  routines_.ResumeDue(t.time, t.frame);                         // 3
  ForEachLive(afterFramers_, [](Component* c) { c->OnAfterFrame(); });  // 4
  accumulator_ += static_cast<double>(dt);                      // 5
  int steps = 0;
  const double step = static_cast<double>(t.fixedDelta);
  // The small tolerance lets a sum that rounding left just short of a step still count. With a
  // step of 0.02, a dt of 0.05 runs two steps and carries about 0.01 over.
  while (accumulator_ + 1e-9 >= step && steps < maxStepsPerFrame) {
    accumulator_ -= step;
    ++steps;
    ForEachLive(steppers_, [](Component* c) { c->OnStep(); });
    physics_->Step(t.fixedDelta);
  }
  // Time that the capped steps could not cover is dropped, so a slow frame does not burden the
  // next ones: a dt of 0.5 with a step of 0.02 runs 8 steps and discards about 0.34.
  if (steps == maxStepsPerFrame && accumulator_ >= step) accumulator_ = 0.0;
  FlushDestroyed();                                             // 6
  // Must come before EndFrame, which clears the release flag read here; the hooks of the release
  // frame have still seen the old value.
  if (Input::PointerReleased()) pointerOverUi_ = false;
  Input::EndFrame();
  inFrame_ = false;
  // With no earlier active scene, this one keeps the role after its frame.
  if (previous && previous != this && std::find(g_live.begin(), g_live.end(), previous) != g_live.end())
    g_active = previous;
}

void Scene::FlushDestroyed() {
  std::vector<Handle> queue;
  // Closing hooks may destroy more, and those are removed in this same flush.
  while (!destroyQueue_.empty()) {
    queue.swap(destroyQueue_);
    destroyQueue_.clear();
    for (Handle h : queue) {
      Object* o = Object::Find(h);
      // Usual for children: destroying A with child B queues both, and A's turn already frees B.
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        RemoveObjectTree(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        RemoveComponentNow(c);
      }
    }
    queue.clear();
  }
  if (componentsDirty_) {
    std::erase(components_, nullptr);
    std::erase(framers_, nullptr);
    std::erase(afterFramers_, nullptr);
    std::erase(steppers_, nullptr);
    componentsDirty_ = false;
  }
}

void Scene::RemoveObjectTree(GameObject* root) {
  std::vector<GameObject*> tree;
  struct Collect {
    static void Walk(GameObject* o, std::vector<GameObject*>& out) {
      out.push_back(o);
      for (Transform* t : o->transform().children()) Walk(t->gameObject(), out);
    }
  };
  Collect::Walk(root, tree);
  for (GameObject* o : tree) {
    o->destroyed_ = true;
    o->removing_ = true;
    for (auto& c : o->components_) {
      c->destroyed_ = true;
      if (c->live_) {
        c->live_ = false;
        routines_.StopAll(c->routineOwner());
        c->OnDisabled();
      }
    }
  }
  // Hooks run for the whole tree before anything is freed. Routines are stopped again because an
  // OnDisabled may have started one.
  for (GameObject* o : tree)
    for (auto& c : o->components_) {
      routines_.StopAll(c->routineOwner());
      if (c->created_) c->OnRemoved();
    }
  for (GameObject* o : tree)
    for (auto& c : o->components_) Unlist(c.get());
  // Frees the marked tree in one pass, keeping the other objects in creation order.
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->removing_; });
}

void Scene::RemoveComponentNow(Component* c) {
  if (c->live_) {
    c->live_ = false;
    routines_.StopAll(c->routineOwner());
    c->OnDisabled();
  }
  routines_.StopAll(c->routineOwner());
  if (c->created_) c->OnRemoved();
  Unlist(c);
  auto& list = c->owner_->components_;
  // This frees the component, so it has to be the last use of c.
  std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void Scene::BroadcastFocus(bool hasFocus) {
  ForEachLive(components_, [hasFocus](Component* c) { c->OnFocus(hasFocus); });
}

GameObject* Scene::FindObject(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name() == name) return o.get();
  return nullptr;
}

namespace {
Scene& SceneOf(Transform* parent) {
  // Without a parent the active scene is used, so one must be set.
  if (parent) return parent->gameObject()->scene();
  return *Scene::Active();
}
}  // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return SceneOf(parent).Instantiate(prefab, parent); }
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return SceneOf(parent).Instantiate(prefab, position, rotation, parent);
}
void Destroy(GameObject* object) {
  if (object) object->scene().Destroy(object);
}
void Destroy(Component* component) {
  if (component && component->gameObject()) component->gameObject()->scene().Destroy(component);
}

}  // namespace engine
