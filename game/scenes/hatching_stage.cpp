#include "game/scenes/hatching_stage.h"

#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/light.h"
#include "engine/core/scene.h"
#include "engine/fx/particle_effect.h"
#include "engine/ui/button.h"
#include "game/economy/currency_system.h"
#include "game/eggs/egg_manager.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/scenes/model_pieces.h"
#include "game/scenes/stage_pieces.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Primitive;
using engine::Vector3;

// Far beyond the farm's ground (60 units across, centred on the origin) and behind no tree.
const Vector3 kStage{80.0f, 0.0f, 0.0f};
constexpr float kPodiumDepth = 1.4f;
constexpr float kPodiumHeight = 1.1f;

}  // namespace

EggManager* BuildHatchingStage(engine::Scene& scene, const HatchingStageSetup& setup) {
  engine::Scene::Batch batch(scene);
  // Each camera brings its own light: the farm's sun goes with the farm camera.
  if (setup.farmCamera)
    if (auto* sun = scene.FindComponent<engine::DirectionalLight>())
      sun->transform().SetParent(&setup.farmCamera->transform(), true);

  GameObject* stage = scene.CreateObject("HatchingStage");
  stage->transform().SetPosition(kStage);
  auto* floor = AddRenderer(*stage, {Color::FromHex(0x8FD18A), Color::FromHex(0xF6D7A7), Color::FromHex(0xFFB3C7)});
  AddPiece(*floor, Primitive::Cylinder, {0, -0.1f, 0}, {3.2f, 0.1f, 3.2f}, 0);
  AddPiece(*floor, Primitive::Cylinder, {0, -0.02f, 0}, {1.3f, 0.04f, 1.3f}, 1);
  for (int i = 0; i < 7; ++i) {
    const float a = -0.6f + 0.55f * static_cast<float>(i);
    AddPiece(*floor, Primitive::Sphere, {2.2f * std::sin(a), 0.15f, 2.0f * std::cos(a)}, {0.35f, 0.3f, 0.35f}, 2,
             Vector3(0.0f), true);
  }

  // The egg faces the camera with the side its cracks show on.
  GameObject* eggPlace = scene.CreateObject("EggPlace", &stage->transform());
  eggPlace->transform().SetLocalRotation(engine::math::Euler(0.0f, 180.0f, 0.0f));
  // The baby stands on a podium behind the egg, high enough to be seen above the baby panel.
  GameObject* podium = scene.CreateObject("Podium", &stage->transform());
  podium->transform().SetLocalPosition({0.0f, 0.0f, kPodiumDepth});
  auto* block = AddRenderer(*podium, {Color::FromHex(0xF6D7A7), Color::FromHex(0x8FD18A)});
  AddPiece(*block, Primitive::Cylinder, {0, kPodiumHeight * 0.5f, 0}, {1.1f, kPodiumHeight * 0.5f, 1.1f}, 0);
  AddPiece(*block, Primitive::Cylinder, {0, kPodiumHeight - 0.02f, 0}, {1.2f, 0.04f, 1.2f}, 1);
  GameObject* babyPlace = scene.CreateObject("AnimalBabyPlace", &podium->transform());
  babyPlace->transform().SetLocalPosition({0.0f, kPodiumHeight, 0.0f});

  GameObject* poof = scene.CreateObject("Poof", &stage->transform());
  poof->transform().SetLocalPosition({0.0f, 0.4f, 0.0f});
  auto* fx = poof->AddComponent<engine::ParticleEffect>();
  fx->playOnEnable = false;
  fx->color = Color(1.0f, 0.98f, 0.92f);
  fx->duration = 0.1f;
  fx->burst = 28;
  fx->lifetime = 0.7f;
  fx->speed = 2.4f;
  fx->spread = 1.0f;
  fx->size = 0.28f;

  engine::Camera* camera = AddStageCamera(
      scene, "Spawn Camera", kStage + Vector3(0.0f, 1.9f, -5.5f), kStage + Vector3(0.0f, 0.9f, 0.0f),
      Color::FromHex(0xFFE3B8), "Stage Light",
      {{40.0f, -30.0f, 0.0f}, Color(1.0f, 0.95f, 0.88f), Color(0.62f, 0.6f, 0.66f), Color(0.5f, 0.45f, 0.36f)});

  // The parents stand in front of the farm camera behind the egg panel's slots; the view keeps
  // them there while the panel shows.
  GameObject* parents[2];
  for (int i = 0; i < 2; ++i) parents[i] = scene.CreateObject(i == 0 ? "AnimalPlace1" : "AnimalPlace2");

  GameObject* viewObject = scene.CreateObject("EggManager");
  auto* view = viewObject->AddComponent<EggManager>();
  view->_animalPlace1 = &parents[0]->transform();
  view->_animalPlace2 = &parents[1]->transform();
  view->_animalBabyPlace = &babyPlace->transform();
  view->_eggPlace = &eggPlace->transform();
  view->_mainCamera = setup.farmCamera;
  view->_spawnCamera = camera;
  view->_poofFX = fx;
  view->_currencySystem = setup.currency;

  BindButton(scene, "SkipButton", view, &EggManager::Skip);
  BindButton(scene, "CrackButton", view, &EggManager::CrackEgg);
  BindButton(scene, "KickButton", view, &EggManager::Kick);
  BindButton(scene, "CloseBabyPanel", view, &EggManager::CloseAnimalBabyPanel);
  BindButton(scene, "CloseEggPanel", view, &EggManager::ResetEgg);
  return view;
}

}  // namespace game
