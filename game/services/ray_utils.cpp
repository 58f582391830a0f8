/*
 * Turns the pointer position into a camera ray and gathers its hits for the picks declared in the
 * header.
 */
#include "game/services/ray_utils.h"

#include "engine/core/camera.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

namespace game {

engine::Vector3 RayUtils::GetMousePosition() {
  const engine::Vector2 p = engine::Input::PointerPosition();
  return engine::Vector3(p.x, p.y, 0.0f);
}

const engine::Camera* RayUtils::MainCamera(const engine::Scene& scene) {
  return scene.mainCamera();
}

engine::Vector3 RayUtils::CameraPosition(const engine::Camera& camera) { return camera.transform().position(); }

std::vector<engine::RaycastHit>& RayUtils::Cast(engine::Scene& scene, const engine::Camera& camera,
                                               const engine::Vector3& offset) {
  // Main thread only; the buffer keeps its capacity, so a steady pointer allocates nothing.
  static std::vector<engine::RaycastHit> hits;
  const engine::Vector3 screen = GetMousePosition() + offset;
  // Only x and y go into the ray, so an offset's z has no effect.
  const engine::Ray ray = camera.ScreenPointToRay(engine::Vector2(screen.x, screen.y));
  scene.physics().RaycastAll(ray, kRayLength, ~0u, hits);
  // The reference leads to the one shared buffer: a later Cast writes into the same list, so read
  // these hits first.
  return hits;
}

}  // namespace game
