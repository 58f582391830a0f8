/*
 * Keeps an object's components, layer and active state, and tells the scene or its physics world
 * when they change.
 */
#include "engine/core/game_object.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
  // Components go before the transform, newest first.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetLayer(int layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  scene_->physics().LayerChanged();
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* c : transform_.children()) c->gameObject()->SetLayerRecursively(layer);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // The owner is set before Register, so the scene receives a component that can already reach its
  // object.
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->Register(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::ParentChanged() { RefreshActive(); }

void GameObject::RefreshActive() {
  Transform* p = transform_.parent();
  // Uses the parent's stored result instead of walking up the tree, so the parent must be
  // refreshed before its children. An active child of an inactive parent gets true && false =
  // false.
  bool now = activeSelf_ && (p ? p->gameObject()->activeInHierarchy_ : true);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  scene_->RefreshTree(this);
}

}  // namespace engine
