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
#include "game/scenes/layers.h"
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

// ---- model helpers ----------------------------------------------------------------------------

void AddPiece(MeshRenderer& r, Primitive primitive, Vector3 position, Vector3 scale, int slot = 0,
              Vector3 euler = Vector3(0.0f), bool flat = false) {
  MeshPiece piece;
  piece.primitive = primitive;
  piece.flat = flat;
  piece.local = engine::math::Compose(position, engine::math::Euler(euler), scale);
  piece.slot = slot;
  r.pieces.push_back(piece);
}

MeshRenderer* AddRenderer(GameObject& object, std::initializer_list<Color> colours) {
  auto* r = object.AddComponent<MeshRenderer>();
  r->materials.clear();
  for (const Color& c : colours) r->materials.push_back({c, {}});
  return r;
}

void AddShadow(GameObject& object, float radius, float strength) {
  auto* s = object.AddComponent<engine::BlobShadow>();
  s->radius = radius;
  s->strength = strength;
}

// ---- the steps --------------------------------------------------------------------------------

void AddConfiguration(MainSceneBuild& b) {
  GameObject* config = b.scene.CreateObject("GameConfig");
  config->AddComponent<GameConfig>()->SetProperties(b.properties);
  config->AddComponent<UnlockFPS>();
}

void AddCatalogue(MainSceneBuild& b) {
  auto* storage = b.scene.CreateObject("AnimalStorage")->AddComponent<AnimalStorage>();
  if (b.catalogue) b.catalogue->Fill(*storage);
}

void AddCamera(MainSceneBuild& b) {
  GameObject* object = b.scene.CreateObject("Main Camera");
  // Looking down at the farm at about 50 degrees from behind its near edge; the whole fenced rectangle
  // fits a portrait screen.
  object->transform().SetPositionAndRotation({0.0f, 13.0f, -10.2f}, engine::math::Euler(54.0f, 0.0f, 0.0f));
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

void AddGround(MainSceneBuild& b) {
  GameObject* ground = b.scene.CreateObject("Ground");
  ground->SetLayer(kGroundLayer);
  ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
  auto* r = AddRenderer(*ground, {Color::FromHex(0x7CC36A), Color::FromHex(0x92D47A)});
  AddPiece(*r, Primitive::Box, {0, 0, 0}, {60.0f, 1.0f, 60.0f});
  // A lighter meadow inside the fence, a hair above the grass.
  AddPiece(*r, Primitive::Box, {0, 0.005f, 0}, {kFarmHalfWidth * 2.0f, 1.0f, kFarmHalfDepth * 2.0f}, 1);
  ground->AddComponent<engine::BoxCollider>()->size = {60.0f, 1.0f, 60.0f};
  b.ground = ground;

  GameObject* farm = b.scene.CreateObject("Farm");
  GameObject* first = b.scene.CreateObject("FarmCornerMin", &farm->transform());
  GameObject* second = b.scene.CreateObject("FarmCornerMax", &farm->transform());
  // Animals keep half a body away from the fence.
  first->transform().SetPosition({-kFarmHalfWidth + 0.6f, 0.0f, -kFarmHalfDepth + 0.6f});
  second->transform().SetPosition({kFarmHalfWidth - 0.6f, 0.0f, kFarmHalfDepth - 0.6f});
  farm->AddComponent<FarmRestrictions>()->SetCorners(&first->transform(), &second->transform());
}

void AddFence(MainSceneBuild& b) {
  GameObject* fence = b.scene.CreateObject("Fence");
  auto* r = AddRenderer(*fence, {Color::FromHex(0xC8955E), Color::FromHex(0xE2B27A)});
  const float w = kFarmHalfWidth, d = kFarmHalfDepth;
  // Posts about a metre apart along each side, then two rails per side.
  auto side = [&](Vector3 from, Vector3 to) {
    float length = engine::math::Distance(from, to);
    int posts = static_cast<int>(std::round(length));
    for (int i = 0; i < posts; ++i) {
      Vector3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(posts));
      AddPiece(*r, Primitive::Cylinder, p + Vector3(0, 0.38f, 0), {0.16f, 0.38f, 0.16f}, 0);
      AddPiece(*r, Primitive::Cone, p + Vector3(0, 0.82f, 0), {0.17f, 0.06f, 0.17f}, 0);
    }
    Vector3 mid = (from + to) * 0.5f;
    float yaw = std::abs(from.x - to.x) > 0.01f ? 0.0f : 90.0f;
    for (float h : {0.3f, 0.6f}) {
      AddPiece(*r, Primitive::Box, mid + Vector3(0, h, 0), {length, 0.09f, 0.05f}, 1, {0, yaw, 0}, true);
    }
  };
  side({-w, 0, -d}, {w, 0, -d});
  side({w, 0, -d}, {w, 0, d});
  side({w, 0, d}, {-w, 0, d});
  side({-w, 0, d}, {-w, 0, -d});
}

void AddNests(MainSceneBuild& b) {
  // Along the far fence, where eggs are easy to see over the animals.
  const float xs[] = {-2.6f, 0.0f, 2.6f};
  int index = 0;
  for (float x : xs) {
    GameObject* nest = b.scene.CreateObject("Nest " + std::to_string(index));
    nest->transform().SetPosition({x, 0.0f, kFarmHalfDepth - 1.0f});
    auto* r = AddRenderer(*nest, {Color::FromHex(0xE3C078), Color::FromHex(0xB98A4B)});
    AddPiece(*r, Primitive::Cylinder, {0, 0.06f, 0}, {0.95f, 0.06f, 0.95f}, 1);
    constexpr int kTwigs = 10;
    for (int i = 0; i < kTwigs; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / kTwigs;
      AddPiece(*r, Primitive::Sphere, {0.42f * std::cos(a), 0.13f, 0.42f * std::sin(a)}, {0.3f, 0.2f, 0.3f}, 0,
               Vector3(0.0f), true);
    }
    nest->AddComponent<NestObject>()->Index = index;
    AddShadow(*nest, 0.65f, 0.35f);
    b.nests.push_back(nest);
    ++index;
  }
}

void AddScenery(MainSceneBuild& b) {
  // Round trees outside the fence frame the farm.
  const Vector3 spots[] = {{-5.6f, 0, 4.2f}, {5.5f, 0, 2.0f}, {-5.4f, 0, -1.5f}, {5.8f, 0, -4.5f},
                           {-2.0f, 0, 7.0f}, {3.0f, 0, 7.5f}};
  int i = 0;
  for (const Vector3& p : spots) {
    GameObject* tree = b.scene.CreateObject("Tree " + std::to_string(i++));
    tree->transform().SetPosition(p);
    auto* r = AddRenderer(*tree, {Color::FromHex(0x9A6B43), Color::FromHex(0x4FA95A)});
    AddPiece(*r, Primitive::Cylinder, {0, 0.5f, 0}, {0.3f, 0.5f, 0.3f});
    AddPiece(*r, Primitive::Sphere, {0, 1.45f, 0}, {1.5f, 1.35f, 1.5f}, 1, Vector3(0.0f), true);
    AddPiece(*r, Primitive::Sphere, {0.35f, 2.05f, 0.1f}, {0.9f, 0.85f, 0.9f}, 1, Vector3(0.0f), true);
    AddShadow(*tree, 0.9f, 0.4f);
  }
}

void AddSpeciesRow(MainSceneBuild& b) {
  if (!b.catalogue) return;
  const auto& species = b.catalogue->Animals();
  // Three to a row across the farm (room for their names), rows from the nests towards the camera.
  constexpr int kPerRow = 3;
  constexpr float kSpacingX = 2.5f, kSpacingZ = 1.65f;
  const float startZ = kFarmHalfDepth - 2.2f;
  for (std::size_t i = 0; i < species.size(); ++i) {
    const AnimalData& data = *species[i];
    if (!data.BodyPrefab) continue;
    int row = static_cast<int>(i) / kPerRow, col = static_cast<int>(i) % kPerRow;
    int inRow = std::min(kPerRow, static_cast<int>(species.size()) - row * kPerRow);
    float x = (static_cast<float>(col) - 0.5f * static_cast<float>(inRow - 1)) * kSpacingX;
    float z = startZ - static_cast<float>(row) * kSpacingZ;
    // Facing the camera, each turned a little so the row does not look like a parade.
    float yaw = 180.0f + (col % 2 == 0 ? -18.0f : 18.0f);
    GameObject* root = b.scene.Instantiate(*data.BodyPrefab, {x, 0.0f, z}, engine::math::Euler(0.0f, yaw, 0.0f));
    if (!root) continue;
    if (auto* body = root->GetComponent<AnimalBody>()) body->Initialize(data);
    if (!root->GetComponent<engine::BlobShadow>()) AddShadow(*root, 0.6f, 0.45f);

    GameObject* label = b.scene.CreateObject("Name", &root->transform());
    label->transform().SetPosition({x, 1.15f, z});
    auto* text = label->AddComponent<engine::WorldText>();
    text->text = data.AnimalName;
    text->height = 0.27f;
    b.animals.push_back(root);
  }
  // One animal wears the highlight a picked-up animal gets.
  if (!b.animals.empty()) {
    GameObject* first = b.animals.front();
    auto* outline = first->GetComponent<engine::Outline>();
    if (!outline) outline = first->AddComponent<engine::Outline>();
    outline->color = Color::FromHex(0xFFE066);
    outline->SetEnabled(true);
  }
}

}  // namespace

void BuildMainScene(engine::Scene& scene) {
  MainSceneBuild build(scene);
  // The shared content outlives this scene: records, eggs and saves point into it across reloads.
  build.catalogue = &ContentLoader::SharedCatalogue();
  build.properties = &ContentLoader::SharedProperties();

  AddConfiguration(build);
  AddCatalogue(build);
  AddCamera(build);
  AddLight(build);
  AddGround(build);
  AddFence(build);
  AddNests(build);
  AddScenery(build);
  AddSpeciesRow(build);
  build.hud = BuildHud(scene, {scene.FindComponent<AnimalStorage>()})->gameObject();
  GameObject* currency = scene.CreateObject("CurrencySystem");
  currency->AddComponent<CurrencySystem>()->money = StartingMoney(ContentLoader::Tuning());
}

}  // namespace game
