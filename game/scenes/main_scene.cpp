#include "game/scenes/main_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/light.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/core/blob_shadow.h"
#include "engine/core/outline.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/icon_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/core/world_text.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/catalogue.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/core/unlock_fps.h"
#include "game/economy/currency_system.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/nest_object.h"
#include "game/scenes/farm_builder.h"
#include "game/scenes/hatching_stage.h"
#include "game/scenes/layers.h"
#include "game/scenes/model_pieces.h"
#include "game/scenes/sale_builder.h"
#include "game/scenes/scenery_builder.h"
#include "game/ui/global_ui.h"
#include "game/ui/hud_builder.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::MeshPiece;
using engine::MeshRenderer;
using engine::Primitive;
using engine::Vector2;
using engine::Vector3;

// ---- the steps --------------------------------------------------------------------------------

void AddConfiguration(MainSceneBuild& b) {
  GameObject* config = b.scene.CreateObject("GameConfig");
  config->AddComponent<GameConfig>()->SetProperties(b.properties);
  config->AddComponent<UnlockFPS>();
}

void AddCamera(MainSceneBuild& b) {
  GameObject* object = b.scene.CreateObject("Main Camera");
  // Looking down at the farm at 60 degrees from behind its near edge: the whole fence, posts included,
  // fits a portrait screen between the HUD's top and bottom rows.
  object->transform().SetPositionAndRotation({0.0f, 18.0f, -10.0f}, engine::math::Euler(60.0f, 0.0f, 0.0f));
  auto* camera = object->AddComponent<engine::Camera>();
  camera->isMain = true;
  camera->fieldOfView = 50.0f;
  camera->nearClip = 0.3f;
  camera->farClip = 120.0f;
  camera->clearColor = Color::FromHex(0xA8DDF5);
  b.camera = camera;
}

void AddLight(MainSceneBuild& b) {
  GameObject* object = b.scene.CreateObject("Sun");
  // Late-morning sun from behind the camera's left shoulder: fronts lit, soft sides.
  object->transform().SetRotation(engine::math::Euler(55.0f, 25.0f, 0.0f));
  auto* light = object->AddComponent<engine::DirectionalLight>();
  light->color = Color(1.0f, 0.96f, 0.88f);
  light->intensity = 0.8f;
  light->skyColor = Color(0.52f, 0.58f, 0.68f);
  light->groundColor = Color(0.45f, 0.42f, 0.33f);
}

}  // namespace

void BuildMainScene(engine::Scene& scene) {
  MainSceneBuild build(scene);
  // The shared content outlives this scene: records, eggs and saves point into it across reloads.
  build.catalogue = &ContentLoader::SharedCatalogue();
  build.properties = &ContentLoader::SharedProperties();

  AddConfiguration(build);
  AddCamera(build);
  AddLight(build);
  build.farm = BuildFarm(scene);
  BuildHatchingStage(scene, {build.camera, build.farm.currency, build.farm.hud});
  AddScenery(scene, build.farm);
  AddSale(scene, build.farm);
  if (build.farm.hud) build.hud = build.farm.hud->gameObject();
}

}  // namespace game
