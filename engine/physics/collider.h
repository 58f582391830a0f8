#pragma once
// Physics components. A collider joins the world when it becomes active and enabled and leaves it
// when it stops being either. A collider may sit on a child of its body's object: it then moves
// with the body. Layers come from the collider's object (GameObject::layer, 0..31).
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vector3 center{0.0f};  // offset in the object's local space

  // The body this collider moves with (on its object or an ancestor), or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // The object ray hits report: the body's object when there is a body, else the collider's own.
  // For a collider in the world, that is the body it joined with (see docs/engine/physics.md).
  GameObject* hitObject() const;

  void OnEnabled() override;
  void OnDisabled() override;

  void* backend = nullptr;  // the physics world's own record
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1.0f};
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // total, caps included
  int direction = 1;    // 0 x, 1 y, 2 z
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  bool isKinematic = false;  // moved by code only; pushes dynamic bodies but is not pushed
  bool useGravity = true;
  bool freezeRotation = false;
  Vector3 velocity{0.0f};    // read back after each step for dynamic bodies; written before it

  void OnEnabled() override;
  void OnDisabled() override;

  void* backend = nullptr;
};

}  // namespace engine
