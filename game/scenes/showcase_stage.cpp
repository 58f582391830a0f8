#include "game/scenes/showcase_stage.h"

#include <cmath>
#include <string_view>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/light.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "game/scenes/model_pieces.h"
#include "game/scenes/stage_pieces.h"
#include "game/ui/animal_shower.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Primitive;
using engine::Vector3;

// Opposite the hatching stage, far beyond the farm's ground and out of the farm camera's sight.
const Vector3 kStage{-80.0f, 0.0f, 0.0f};

}  // namespace

AnimalShower* BuildShowcaseStage(engine::Scene& scene, const ShowcaseSetup& setup) {
  engine::Scene::Batch batch(scene);
  GameObject* stage = scene.CreateObject("ShowcaseStage");
  stage->transform().SetPosition(kStage);
  auto* floor = AddRenderer(*stage, {Color::FromHex(0xB8E0F0), Color::FromHex(0xFFF1D6), Color::FromHex(0xFFD34D)});
  AddPiece(*floor, Primitive::Cylinder, {0, -0.1f, 0}, {3.4f, 0.1f, 3.4f}, 0);
  AddPiece(*floor, Primitive::Cylinder, {0, -0.02f, 0}, {1.5f, 0.04f, 1.5f}, 1);
  // A ring of little gold studs round the turntable.
  for (int i = 0; i < 10; ++i) {
    const float a = 0.628f * static_cast<float>(i);
    AddPiece(*floor, Primitive::Sphere, {1.75f * std::sin(a), 0.04f, 1.75f * std::cos(a)}, {0.16f, 0.12f, 0.16f}, 2,
             Vector3(0.0f), true);
  }
  GameObject* place = scene.CreateObject("ShowcasePlace", &stage->transform());

  // Aimed below the animal, so it stands in the upper part of a portrait screen, above the info
  // panel's sheet.
  engine::Camera* camera = AddStageCamera(
      scene, "Showcase Camera", kStage + Vector3(0.0f, 1.7f, -6.2f), kStage + Vector3(0.0f, -0.3f, 0.0f),
      Color::FromHex(0xD8F0FA), "Showcase Light",
      {{40.0f, 30.0f, 0.0f}, Color(1.0f, 0.97f, 0.92f), Color(0.62f, 0.64f, 0.7f), Color(0.5f, 0.47f, 0.4f)});

  GameObject* showerObject = scene.CreateObject("AnimalShower");
  auto* shower = showerObject->AddComponent<AnimalShower>();
  shower->_animalCamera = camera;
  shower->_mainCamera = setup.farmCamera;
  shower->_animalHandler = setup.animalHandler;
  shower->_bookManager = setup.bookManager;
  shower->_animalStorage = setup.animalStorage;
  shower->_animalManager = setup.animalManager;
  shower->_animalPlace = &place->transform();

  BindButton(scene, "ShowcaseButton", shower, &AnimalShower::Show);
  BindButton(scene, "ShowcaseBackButton", shower, &AnimalShower::Close);
  return shower;
}

}  // namespace game
