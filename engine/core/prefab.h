#pragma once
// Templates: immutable recipes for object hierarchies.
//
// A template builds a fresh hierarchy each time it is instantiated, so every internal reference
// (anchors, effects, child components) points into the new copy. Templates are compared by identity:
// two records name the same part exactly when they hold the same Prefab address. Derive from Prefab
// to carry data that belongs to the template itself (a part's picture, say).
#include <functional>
#include <string>
#include <utility>

namespace engine {

class GameObject;
class Scene;
class Transform;

class Prefab {
 public:
  // Builds the hierarchy under `parent` (may be null) and returns its root.
  using Builder = std::function<GameObject*(Scene& scene, Transform* parent)>;

  Prefab(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}
  virtual ~Prefab() = default;
  Prefab(const Prefab&) = delete;
  Prefab& operator=(const Prefab&) = delete;

  const std::string& name() const { return name_; }
  GameObject* Build(Scene& scene, Transform* parent) const { return builder_(scene, parent); }

 private:
  std::string name_;
  Builder builder_;
};

}  // namespace engine
