#include "game/view/animal_shadow.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace game {

void AnimalShadow::OnStart() {
  const engine::Transform* head = _headPlace.get();
  const engine::Transform* back = _backLegPlace.get();
  if (!head) return;
  float y = head->localPosition().y;
  float z = head->localPosition().z;
  if (back) {
    y = (y + back->localPosition().y) * 0.5f;
    z = (z + back->localPosition().z) * 0.5f;
  }
  _offsetPosition = {0.0f, y, z};
}

void AnimalShadow::OnStep() {
  engine::Transform* shadow = _shadowTransform.get();
  if (!shadow) return;
  const engine::Ray ray{transform().position() + engine::Vector3(0.0f, kRayHeight, 0.0f), {0.0f, -1.0f, 0.0f}};
  engine::RaycastHit hit;
  if (!scene().physics().Raycast(ray, kRayLength, _groundMask, &hit)) return;
  const engine::Vector3 p = transform().InverseTransformPoint(hit.point);
  shadow->SetLocalPosition({p.x, p.y + kLift, _offsetPosition.z});
}

}  // namespace game
