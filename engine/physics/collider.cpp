#include "engine/physics/collider.h"

#include "engine/core/game_object.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody>(); }

GameObject* Collider::hitObject() const {
  if (Rigidbody* rb = attachedRigidbody()) return rb->gameObject();
  return gameObject();
}

// Joining and leaving the world arrives with the Bullet-backed world.
void Collider::OnEnabled() {}
void Collider::OnDisabled() {}
void Rigidbody::OnEnabled() {}
void Rigidbody::OnDisabled() {}

}  // namespace engine
