#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const { return gameObject()->GetComponentInParent<Rigidbody>(); }

GameObject* Collider::hitObject() const {
  // In a world the answer is the role it joined with, known without walking the parents.
  if (GameObject* joined = PhysicsWorld::JoinedHitObject(*this)) return joined;
  if (Rigidbody* rb = attachedRigidbody()) return rb->gameObject();
  return gameObject();
}

void Collider::OnEnabled() { scene().physics().AddCollider(this); }
void Collider::OnDisabled() { scene().physics().RemoveCollider(this); }
void Rigidbody::OnEnabled() { scene().physics().AddBody(this); }
void Rigidbody::OnDisabled() { scene().physics().RemoveBody(this); }

}  // namespace engine
