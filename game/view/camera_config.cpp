/*
 * Keeps the newest config registered and offers two presets that overwrite some of its fields.
 */
#include "game/view/camera_config.h"

#include "engine/core/scene.h"

namespace game {

void CameraConfig::OnCreated() {
  if (instance && instance != this) engine::Destroy(instance);
  instance = this;
}

void CameraConfig::OnRemoved() {
  // A replaced config removed later must not clear its successor's registration.
  if (instance == this) instance = nullptr;
}

void CameraConfig::SetEndMode() {
  Distance = 2.5f;
  OffsetPosition = {0.0f, 1.0f, 0.0f};
  OffsetRotation = {-35.0f, 0.0f, 0.0f};
}

void CameraConfig::SetDeathMode() {
  Distance = 4.0f;
  SpeedMoving = 1.0f;
}

}  // namespace game
