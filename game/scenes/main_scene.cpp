#include "game/scenes/main_scene.h"

#include <algorithm>
#include <cmath>
#include <span>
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
#include "engine/ui/joystick.h"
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
#include "game/economy/animal_sell_system.h"
#include "game/economy/currency_system.h"
#include "game/economy/environment_manager.h"
#include "game/economy/environment_multiplier.h"
#include "game/economy/nest_manager.h"
#include "game/economy/nest_multiplier.h"
#include "game/economy/upgrade_manager.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/nest_object.h"
#include "game/scenes/farm_builder.h"
#include "game/scenes/hatching_stage.h"
#include "game/core/layers.h"
#include "game/scenes/model_pieces.h"
#include "game/scenes/sale_builder.h"
#include "game/scenes/showcase_stage.h"
#include "game/scenes/scenery_builder.h"
#include "game/ui/fader.h"
#include "game/ui/global_ui.h"
#include "game/ui/new_animal_panel.h"
#include "game/ui/hud_builder.h"
#include "game/services/device_input.h"
#include "game/services/input_system.h"
#include "game/view/camera_config.h"
#include "game/view/camera_controller.h"
#include "game/view/camera_shows.h"
#include "game/view/camera_target.h"
#include "game/view/cpu_billboard.h"
#include "game/view/hint_props.h"
#include "game/view/spawn_animation.h"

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

// Where the rest view looks: the main camera at (0, 18, -10), pitched 60 degrees down, meets the
// ground here, kRestDistance along its view.
constexpr float kPitch = 60.0f;
const Vector3 kRestLook{0.0f, 0.0f, -10.0f + 18.0f / 1.7320508f};
constexpr float kRestDistance = 18.0f / 0.8660254f;

void AddCamera(MainSceneBuild& b) {
  GameObject* configObject = b.scene.CreateObject("CameraConfig");
  auto* config = configObject->AddComponent<CameraConfig>();
  config->Distance = kRestDistance;
  config->SpeedMoving = 4.0f;

  // What the rig follows: a point that leads from the rest view toward where the stick is pushed.
  GameObject* anchor = b.scene.CreateObject("CameraAnchor");
  anchor->transform().SetPosition(kRestLook);
  GameObject* heading = b.scene.CreateObject("StickHeading", &anchor->transform());
  heading->AddComponent<StickHeading>();
  GameObject* targetObject = b.scene.CreateObject("CameraTarget", &anchor->transform());
  auto* target = targetObject->AddComponent<CameraTarget>();
  target->_radius = 1.7f;  // 2.9 units ahead at the rim
  target->_speed = 3.0f;
  target->_boat = &heading->transform();

  // The rig sits on the ground point it looks at; its camera looks down at 60 degrees from behind
  // the farm's near edge, so at rest the whole fence, posts included, fits a portrait screen
  // between the HUD's top and bottom rows.
  GameObject* rig = b.scene.CreateObject("CameraRig");
  rig->transform().SetPosition(kRestLook);
  GameObject* object = b.scene.CreateObject("Main Camera", &rig->transform());
  const engine::Quaternion look = engine::math::Euler(kPitch, 0.0f, 0.0f);
  object->transform().SetLocalPositionAndRotation(-(look * Vector3(0.0f, 0.0f, 1.0f)) * kRestDistance, look);
  auto* camera = object->AddComponent<engine::Camera>();
  camera->isMain = true;
  camera->fieldOfView = 50.0f;
  camera->nearClip = 0.3f;
  camera->farClip = 120.0f;
  camera->clearColor = Color::FromHex(0xA8DDF5);
  auto* controller = rig->AddComponent<CameraController>();
  controller->Cam = camera;
  controller->FollowingTarget = &targetObject->transform();
  b.camera = camera;
  b.rig = controller;
}

// The stick on the HUD reaches the game through the input service; pads and keys drive it too.
void AddInput(MainSceneBuild& b) {
  engine::Joystick* stick = nullptr;
  if (b.farm.hud)
    if (engine::Transform* t = b.farm.hud->transform().Find("Joystick")) stick = t->gameObject()->GetComponent<engine::Joystick>();
  GameObject* object = b.scene.CreateObject("Input");
  object->AddComponent<InputSystem>()->joystick = stick;
  object->AddComponent<DeviceInput>()->joystick = stick;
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

// A hatched animal joins the farm while the hatching stage shows: it grows in once the farm camera
// is back, the screen has cleared and no new species' announcement covers it. Animals restored from
// the save are just there.
void AddArrivals(MainSceneBuild& b) {
  if (!b.farm.manager) return;
  auto* arrivals = b.scene.CreateObject("Arrivals")->AddComponent<SpawnOnShow>();
  arrivals->camera = b.camera;
  if (GlobalUI* ui = b.farm.hud) {
    if (ui->Fader()) arrivals->covers.emplace_back(ui->Fader()->gameObject());
    if (ui->NewAnimalPanel()) arrivals->covers.emplace_back(ui->NewAnimalPanel()->gameObject());
  }
  engine::Ref<SpawnOnShow> ref = arrivals;
  b.farm.manager->OnAnimalCreated.Subscribe([ref](AnimalMating* animal, std::span<const int>) {
    SpawnOnShow* waiting = ref.get();
    if (!waiting || !animal) return;
    if (const auto* body = animal->gameObject()->GetComponent<AnimalBody>()) waiting->Add(*body->Model());
  });
}

// What the camera flies to: the nest an upgrade just opened, the new scenery of a stage bought,
// each once the upgrade window is closed; and a sale gives the view a little shake.
void AddCameraMoments(MainSceneBuild& b, const SceneryLandmarks& scenery, const Sale& sale) {
  if (!b.rig) return;
  engine::Ref<CameraController> rig = b.rig;
  if (sale.sellSystem)
    sale.sellSystem->OnSold.Subscribe([rig] {
      if (CameraController* r = rig.get()) r->Shake();
    });
  if (!b.farm.upgrades || !b.farm.multipliers) return;
  auto* shows = b.scene.CreateObject("CameraShows")->AddComponent<CameraShows>();
  shows->rig = b.rig;
  if (GameObject* window = b.scene.FindObject("UpgradeWindow")) shows->covers.emplace_back(window);
  if (b.farm.hud && b.farm.hud->Fader()) shows->covers.emplace_back(b.farm.hud->Fader()->gameObject());
  engine::Ref<CameraShows> showsRef = shows;
  engine::Ref<NestManager> nests = b.farm.multipliers->GetComponent<NestManager>();
  engine::Ref<EnvironmentManager> env = b.farm.multipliers->GetComponent<EnvironmentManager>();
  b.farm.upgrades->OnUpgradePurchased.Subscribe([showsRef, nests, env, scenery](StatMultiplier* bought) {
    CameraShows* to = showsRef.get();
    if (!to || !bought) return;
    if (dynamic_cast<NestMultiplier*>(bought)) {
      const NestManager* manager = nests.get();
      const int opened = manager ? manager->NestsFor(bought->Multiplier()) - 1 : -1;
      if (opened >= 0 && opened < static_cast<int>(manager->_nests.size()))
        if (engine::Transform* nest = manager->_nests[static_cast<std::size_t>(opened)].get()) to->Show(*nest);
    } else if (dynamic_cast<EnvironmentMultiplier*>(bought)) {
      const EnvironmentManager* manager = env.get();
      const int stage = manager ? manager->PackFor(bought->Multiplier()) : 0;
      if (stage > 0 && stage < kSceneryStages) to->Show(scenery[static_cast<std::size_t>(stage)]);
    }
  });
}

// A new player's first hint: a white glove over the first tutorial egg, pointing down at it and
// turned to the camera. The finger can pick it up and put it elsewhere; it goes when an egg hatches
// (and with the egg, for a player past the tutorial).
// The lowest the carried glove goes: its cuff stays clear of the grass.
constexpr float kHintHover = 1.2f;

void AddFirstRunHint(MainSceneBuild& b) {
  if (b.farm.tutorialEggs.empty() || !b.camera) return;
  EggObject* egg = b.farm.tutorialEggs.front();
  GameObject* hint = b.scene.CreateObject("TutorialHint");
  hint->transform().SetPosition(egg->transform().position() + Vector3(0.0f, 1.9f, 0.0f));
  // Picked by the pointer's ray, pushing nothing: animals walk under it.
  auto* box = hint->AddComponent<engine::BoxCollider>();
  box->size = {0.9f, 1.2f, 0.5f};
  box->isTrigger = true;
  hint->AddComponent<CPUBillboard>();
  auto* finger = hint->AddComponent<FingerTaker>();
  finger->camera = b.camera;

  // Modelled upside down, as the billboard turns it half a turn: the finger points up here.
  GameObject* hand = b.scene.CreateObject("Hand", &hint->transform());
  hand->transform().SetLocalScale(Vector3(1.5f));
  auto* r = AddRenderer(*hand, {Color::FromHex(0xFFFFFF), Color::FromHex(0x5B8DEF), Color::FromHex(0xF2F2F2)});
  AddPiece(*r, Primitive::Sphere, {0.0f, -0.1f, 0.0f}, {0.4f, 0.36f, 0.22f}, 0);             // palm
  AddPiece(*r, Primitive::Capsule, {0.02f, 0.22f, 0.0f}, {0.12f, 0.17f, 0.12f}, 0);          // pointing finger
  for (int i = 0; i < 3; ++i)                                                                   // curled fingers
    AddPiece(*r, Primitive::Sphere, {-0.04f - 0.09f * static_cast<float>(i), 0.04f, 0.07f}, {0.11f, 0.11f, 0.11f}, 2);
  AddPiece(*r, Primitive::Capsule, {0.19f, -0.05f, 0.04f}, {0.09f, 0.1f, 0.09f}, 0, {0.0f, 0.0f, -50.0f});  // thumb
  AddPiece(*r, Primitive::Cylinder, {0.0f, -0.34f, 0.0f}, {0.34f, 0.07f, 0.24f}, 1);         // cuff
  auto* outline = hand->AddComponent<engine::Outline>();
  outline->color = Color::FromHex(0x3A3550);
  outline->width = 3.0f;

  auto* pointing = hint->AddComponent<PointingHint>();
  pointing->_hand = &hand->transform();
  pointing->_egg = egg->gameObject();
  engine::Ref<PointingHint> ref = pointing;
  engine::Ref<engine::Camera> eye = b.camera;
  engine::Ref<FingerTaker> carried = finger;
  finger->OnMouseD.Subscribe([ref, eye, carried] {
    if (PointingHint* h = ref.get()) h->SetHeld(true);
    // The finger sets the glove at the rig's viewing distance, which below the middle of the screen
    // lies under the meadow. Slide it back along the same sight line, so it stays under the finger,
    // to where it hovers above the grass.
    const engine::Camera* c = eye.get();
    FingerTaker* f = carried.get();
    if (!c || !f) return;
    const Vector3 from = c->transform().position();
    const Vector3 at = f->transform().position();
    if (at.y >= kHintHover || from.y <= kHintHover) return;
    f->transform().SetPosition(from + (at - from) * ((from.y - kHintHover) / (from.y - at.y)));
  });
  finger->OnMouseU.Subscribe([ref] {
    if (PointingHint* h = ref.get()) h->SetHeld(false);
  });
  for (EggObject* tutorial : b.farm.tutorialEggs)
    tutorial->OnCrushed.Subscribe([ref](EggObject*) {
      if (PointingHint* h = ref.get()) h->Dismiss();
    });
}

void AddBook(MainSceneBuild& b) {
  if (!b.farm.storage || !b.farm.manager) return;
  b.book = BuildBook(b.scene, {b.farm.storage, b.farm.manager, b.farm.hud});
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
  const SceneryLandmarks scenery = AddScenery(scene, build.farm);
  const Sale sale = AddSale(scene, build.farm);
  AddArrivals(build);
  AddCameraMoments(build, scenery, sale);
  AddFirstRunHint(build);
  AddInput(build);
  AddBook(build);
  BuildShowcaseStage(scene, {build.camera, sale.handler, build.book.manager, build.farm.storage, build.farm.manager});
  if (build.farm.hud) build.hud = build.farm.hud->gameObject();
}

}  // namespace game
