/*
 * Computes the whole rotation afresh on each call, so nothing builds up; without a main camera the
 * sign keeps its last rotation.
 */
#include "game/view/cpu_billboard.h"

#include "engine/core/camera.h"
#include "engine/core/scene.h"

namespace game {

void CPUBillboard::OnAfterFrame() {
  const engine::Camera* cam = scene().mainCamera();
  if (!cam) return;
  const engine::Vector3 e = engine::math::EulerAngles(
      engine::math::LookRotation(transform().position() - cam->transform().position()));
  transform().SetEulerAngles({e.x + _offset.x, _offset.y, _offset.z + 180.0f});
}

}  // namespace game
