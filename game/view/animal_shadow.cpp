#include "game/view/animal_shadow.h"

#include <cmath>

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
  const engine::Vector3 at = transform().position();
  if (!hasGround_ || std::fabs(at.x - groundX_) > kRecastDistance || std::fabs(at.z - groundZ_) > kRecastDistance) {
    const engine::Ray ray{at + engine::Vector3(0.0f, kRayHeight, 0.0f), {0.0f, -1.0f, 0.0f}};
    engine::RaycastHit hit;
    if (!scene().physics().Raycast(ray, kRayLength, _groundMask, &hit)) {
      hasGround_ = false;
      return;
    }
    hasGround_ = true;
    groundX_ = at.x;
    groundZ_ = at.z;
    groundY_ = hit.point.y;
  }
  // The ground point is straight below (or above) the animal's own origin: in its local space that
  // is the world's up axis turned back by its placement and scaled by the drop, with no full inverse.
  const glm::mat3 linear(transform().localToWorld());
  const engine::Vector3 p = glm::inverse(linear) * engine::Vector3(0.0f, groundY_ - at.y, 0.0f);
  shadow->SetLocalPosition({p.x, p.y + kLift, _offsetPosition.z});
}

}  // namespace game
