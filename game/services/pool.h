#pragma once
// A fixed set of inactive copies of a template, parked under the pool's object and handed out on
// request. Free copies lie on a stack: the one returned last is handed out first.
//
// An element is free (inactive, on the stack) or handed out (active, off the stack). Nothing is made
// on demand: an empty pool hands out null, and callers skip their effect.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"

namespace game {

template <class T>
class Pool : public engine::Component {
 public:
  // Makes `count` copies of `prefab` under this object, keeping their world placement, inactive,
  // and stacks their T components. Returns the free elements, top of the stack first.
  std::vector<T*> Create(int count, const engine::Prefab* prefab);
  // The top element, activated, or null when none is free.
  T* Pop();
  // Takes an element back: deactivates it and stacks it, once, however often it is pushed.
  void Push(T* ob);

  std::size_t FreeCount() const { return poolObjects.size(); }
  bool IsFree(const T* ob) const {
    for (const auto& e : poolObjects)
      if (e.get() == ob) return true;
    return false;
  }

 protected:
  std::vector<engine::Ref<T>> poolObjects;  // the free elements; the back is the top
};

template <class T>
std::vector<T*> Pool<T>::Create(int count, const engine::Prefab* prefab) {
  if (count > 0 && !prefab) {
    engine::LogWarning("pool", gameObject()->name() + ": no template, no elements made");
    count = 0;
  }
  for (int i = 0; i < count; ++i) {
    engine::GameObject* copy = scene().Instantiate(*prefab);
    if (!copy) {
      engine::LogWarning("pool", gameObject()->name() + ": template " + prefab->name() + " built nothing");
      break;
    }
    copy->transform().SetParent(&transform(), true);
    copy->SetActive(false);
    T* element = copy->template GetComponent<T>();
    if (!element) {
      engine::LogWarning("pool", gameObject()->name() + ": template " + prefab->name() +
                                     " has no element component on its root");
      continue;
    }
    poolObjects.push_back(element);
  }
  std::vector<T*> free;
  free.reserve(poolObjects.size());
  for (auto it = poolObjects.rbegin(); it != poolObjects.rend(); ++it) free.push_back(it->get());
  return free;
}

template <class T>
T* Pool<T>::Pop() {
  while (!poolObjects.empty()) {
    T* element = poolObjects.back().get();
    poolObjects.pop_back();
    if (!element || element->IsDestroyed()) {
      engine::LogWarning("pool", gameObject()->name() + ": a free element was destroyed outside the pool");
      continue;
    }
    element->gameObject()->SetActive(true);
    return element;
  }
  return nullptr;
}

template <class T>
void Pool<T>::Push(T* ob) {
  if (!ob || ob->IsDestroyed()) return;
  // Deactivating a registered particle pushes it from its own disabled hook; stacking it here as
  // well would hand the same element out twice.
  ob->gameObject()->SetActive(false);
  if (!IsFree(ob)) poolObjects.push_back(ob);
}

}  // namespace game
