#pragma once
// Pointer rays: which object of a given component type lies under the pointer, or where the ray
// meets one. Rays start at the scene's own main camera and reach 200 units; without a main camera
// nothing is under the pointer.
//
// The two questions read the hits differently on purpose: GetObjectByRay takes the hit nearest to
// the camera (within a squared distance under kPickSqrDistance), GetPointOnObject the first hit in
// the order the physics world reports them, with no limit but the ray's. The picks over a hit list
// are public so their rules can be checked on any list of hits.
#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"

namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace game {

class RayUtils {
 public:
  static constexpr float kRayLength = 200.0f;
  // Best squared distance a pick starts from, and the bound a pick must stay under.
  static constexpr float kStartSqrDistance = 10000.0f;
  static constexpr float kPickSqrDistance = 9999.0f;

  // The pointer in screen pixels, z = 0.
  static engine::Vector3 GetMousePosition();

  // True with the nearest object under the pointer (plus `offset` in pixels) that carries a T, that
  // component in `part`; false with `part` null when none is within reach.
  template <class T>
  static bool GetObjectByRay(engine::Scene& scene, T*& part, const engine::Vector3& offset = engine::Vector3(0.0f)) {
    part = nullptr;
    const engine::Camera* camera = MainCamera(scene);
    if (!camera) return false;
    std::vector<engine::RaycastHit>& hits = Cast(scene, *camera, offset);
    part = NearestOf<T>(hits, CameraPosition(*camera));
    return part != nullptr;
  }

  // Where the pointer ray first meets an object carrying a T; zero when it meets none.
  template <class T>
  static engine::Vector3 GetPointOnObject(engine::Scene& scene) {
    const engine::Camera* camera = MainCamera(scene);
    if (!camera) return engine::Vector3(0.0f);
    return FirstPointOn<T>(Cast(scene, *camera, engine::Vector3(0.0f)));
  }

  // The T of the hit nearest to `eye` by squared distance, under kPickSqrDistance; ties keep the
  // earlier hit.
  template <class T>
  static T* NearestOf(std::span<const engine::RaycastHit> hits, const engine::Vector3& eye) {
    float best = kStartSqrDistance;
    T* candidate = nullptr;
    for (const engine::RaycastHit& hit : hits) {
      T* t = hit.gameObject ? hit.gameObject->GetComponent<T>() : nullptr;
      if (!t) continue;
      const engine::Vector3 d = hit.point - eye;
      const float sqr = d.x * d.x + d.y * d.y + d.z * d.z;
      if (sqr < best) {
        best = sqr;
        candidate = t;
      }
    }
    return best < kPickSqrDistance ? candidate : nullptr;
  }

  template <class T>
  static engine::Vector3 FirstPointOn(std::span<const engine::RaycastHit> hits) {
    for (const engine::RaycastHit& hit : hits)
      if (hit.gameObject && hit.gameObject->GetComponent<T>()) return hit.point;
    return engine::Vector3(0.0f);
  }

  // The scene's main camera, or null.
  static const engine::Camera* MainCamera(const engine::Scene& scene);

 private:
  static engine::Vector3 CameraPosition(const engine::Camera& camera);
  // Every hit of the ray through the pointer plus offset, in one buffer reused call after call.
  static std::vector<engine::RaycastHit>& Cast(engine::Scene& scene, const engine::Camera& camera,
                                              const engine::Vector3& offset);
};

}  // namespace game
