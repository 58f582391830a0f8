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
  // Not moved since the shadow was last put down (a standing animal; the ground never moves): it
  // lies where it would be put again.
  const std::uint32_t version = transform().version();
  if (placed_ && version == placedVersion_) return;
  placed_ = false;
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
  // is the world's up axis turned back by its placement and scaled by the drop. Only the middle
  // column of the inverse of its placement's linear part is needed, so only that one is worked
  // out, with the very sums glm::inverse makes for it.
  const glm::mat3 m(transform().localToWorld());
  const float inverseDeterminant = 1.0f / (+m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                                           m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                                           m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]));
  const float drop = groundY_ - at.y;
  const float px = -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * inverseDeterminant * drop;
  const float py = +(m[0][0] * m[2][2] - m[2][0] * m[0][2]) * inverseDeterminant * drop;
  shadow->SetLocalPosition({px, py + kLift, _offsetPosition.z});
  placed_ = true;
  placedVersion_ = version;
}

}  // namespace game
