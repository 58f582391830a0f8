#pragma once
// A scene: the objects of one level, their frame, their routines and their physics world.
//
// Frame(dt) runs one frame in the order docs/frame_order.md gives (pending starts, pointer and
// OnFrame, routines, OnAfterFrame, fixed steps, removal, then the input's this-frame flags clear);
// the numbers in Frame's body are that page's steps.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/routine/scheduler.h"

namespace engine {

class Camera;
class PhysicsWorld;

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  void SetBuildIndex(int i) { buildIndex_ = i; }

  // The scene game code talks to when it has no object at hand (Instantiate, Destroy, singletons).
  static Scene* Active();
  static void SetActive(Scene* scene);

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  // A copy of a live object: a fresh instantiation of the template it came from (null if it has none).
  GameObject* InstantiateCopy(const GameObject& live, Transform* parent = nullptr);

  // Marks for removal at the end of the frame (at once when no frame is running is not done: the
  // next flush removes it). Destroying twice does nothing more.
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  void Frame(float dt);
  // Step 1 on its own: used by Frame and by loaders that want everything started before frame 1.
  void RunPendingStarts();
  // Step 6 on its own.
  void FlushDestroyed();
  void BroadcastFocus(bool hasFocus);

  // Groups creation: components added inside a batch get OnCreated when the outermost batch ends,
  // in the order they were added, so builders can wire fields first.
  class Batch {
   public:
    explicit Batch(Scene& s) : scene_(s) { ++scene_.batchDepth_; }
    ~Batch() { scene_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Scene& scene_;
  };

  RoutineScheduler& routines() { return routines_; }
  PhysicsWorld& physics() { return *physics_; }
  bool inFrame() const { return inFrame_; }

  // Objects in creation order (removed ones are gone after the flush).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // First object with this name: for set-up code and tests, never the per-frame path.
  GameObject* FindObject(std::string_view name) const;
  template <class T>
  T* FindComponent() const {
    for (auto& o : objects_)
      if (!o->IsDestroyed())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->IsDestroyed()) o->GetComponents(out);
    return out;
  }

  // This scene's first active camera marked main, or null: pointer presses are ray cast from it.
  // Cameras of other live scenes never count.
  Camera* mainCamera() const;
  // This scene's active cameras in ascending depth (ties in the order they became active).
  void ActiveCameras(std::vector<Camera*>& out) const;

  // Called at the start of step 2 every frame; returns true when the interface took a press made
  // this frame, which the world then does not see.
  std::function<bool()> uiPointerHook;
  // The current (or just released) press landed on the interface: world code that reads the
  // pointer in its frame hook (a camera drag, a tap on the ground) skips such presses.
  bool pointerOverUi() const { return pointerOverUi_; }
  int maxStepsPerFrame = 8;

 private:
  friend class GameObject;
  friend class Component;
  friend class Camera;

  void EndBatch();
  void Register(Component* c);
  void Refresh(Component* c);  // fires created/enabled/disabled as its live state changes
  void RefreshTree(GameObject* o);
  void DispatchPointer();
  void RemoveObjectTree(GameObject* o);
  void RemoveComponentNow(Component* c);
  template <class F>
  void ForEachLive(const std::vector<Component*>& list, F&& f);
  void Unlist(Component* c);  // out of every list, as a null until the flush compacts them

  std::string name_;
  int buildIndex_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;      // creation order; null where removed until compaction
  // The components whose type has each per-frame hook, in the same order and nulled the same way.
  std::vector<Component*> framers_;
  std::vector<Component*> afterFramers_;
  std::vector<Component*> steppers_;
  std::vector<Component*> pendingCreated_;
  std::vector<Handle> pendingStarts_;      // handles: a queued component may be removed first
  std::vector<Handle> destroyQueue_;
  RoutineScheduler routines_;
  std::unique_ptr<PhysicsWorld> physics_;
  Ref<GameObject> pointerTarget_;
  std::vector<Camera*> cameras_;            // active ones, in the order they became active
  bool pointerOverUi_ = false;
  double accumulator_ = 0.0;
  int batchDepth_ = 0;
  bool inFrame_ = false;
  bool componentsDirty_ = false;
  bool tearingDown_ = false;
};

// Shorthands for game code: they act on the object's own scene.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace engine
