#pragma once
// What every stage of its own (the hatching stage, the showcase) is made of besides its props: a
// camera that looks at it, switched off until the stage shows, with its own light riding on it, and
// HUD buttons bound to the stage's commands.
#include <string_view>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/light.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"

namespace game {

// The light a stage camera carries: a turn relative to the camera, and its colours.
struct StageLight {
  engine::Vector3 euler{40.0f, 0.0f, 0.0f};
  engine::Color color = engine::Color::White();
  engine::Color skyColor = engine::Color::White();
  engine::Color groundColor = engine::Color::White();
  float intensity = 0.85f;
};

// A camera at `eye` looking at `look`, with the light as its child; inactive until the stage shows.
inline engine::Camera* AddStageCamera(engine::Scene& scene, const char* name, const engine::Vector3& eye,
                                      const engine::Vector3& look, const engine::Color& clearColor,
                                      const char* lightName, const StageLight& light) {
  engine::GameObject* cameraObject = scene.CreateObject(name);
  cameraObject->transform().SetPositionAndRotation(eye, engine::math::LookRotation(look - eye));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->fieldOfView = 42.0f;
  camera->clearColor = clearColor;
  engine::GameObject* lightObject = scene.CreateObject(lightName, &cameraObject->transform());
  lightObject->transform().SetRotation(engine::math::Euler(light.euler));
  auto* sun = lightObject->AddComponent<engine::DirectionalLight>();
  sun->color = light.color;
  sun->intensity = light.intensity;
  sun->skyColor = light.skyColor;
  sun->groundColor = light.groundColor;
  cameraObject->SetActive(false);
  return camera;
}

// The HUD button named `name` runs `command` on `target` while the target is alive; nothing when
// the HUD has no such button.
template <class T>
void BindButton(engine::Scene& scene, std::string_view name, T* target, void (T::*command)()) {
  engine::GameObject* object = scene.FindObject(name);
  auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
  if (!button) return;
  engine::Ref<T> ref = target;
  button->OnClick.Subscribe([ref, command] {
    if (T* t = ref.get()) (t->*command)();
  });
}

}  // namespace game
