#include "game/scenes/sale_builder.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/core/world_text.h"
#include "game/economy/animal_handler.h"
#include "game/economy/animal_sell_system.h"
#include "game/economy/income_multiplier.h"
#include "game/economy/farm_ray_plane.h"
#include "game/economy/sale_preview.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/visitor.h"
#include "game/economy/visitors_manager.h"
#include "game/scenes/farm_builder.h"
#include "game/core/layers.h"
#include "game/scenes/model_pieces.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Primitive;
using engine::Vector3;

// Along the far fence, between the trees, where the camera sees them above the farm.
constexpr float kSaleRow = kFarmHalfDepth + 1.0f;
constexpr float kSaleXs[] = {-4.4f, 0.5f, 5.0f};
// The buyer stands this far behind the middle of its place, facing the farm.
constexpr float kStandBehind = 1.05f;

// The road: a narrow loop behind the sale places, walked in this order. Buyers walk straight from
// a place to any road point, so keeping the whole road behind the places keeps them off the meadow.
const Vector3 kRoad[] = {{-7.0f, 0, 8.9f}, {-3.0f, 0, 9.3f}, {0.5f, 0, 9.4f}, {4.0f, 0, 9.3f},
                         {7.0f, 0, 8.9f},  {2.5f, 0, 9.7f},  {-2.0f, 0, 9.7f}};

// Rest pose of an arm: hanging straight down (its bone's forward axis points at the ground).
const Vector3 kArmDown{90.0f, 0.0f, 0.0f};

const Color kSkins[] = {Color::FromHex(0xF2C9A0), Color::FromHex(0xC98E62), Color::FromHex(0x8D5A3B),
                        Color::FromHex(0xE8B48A)};
const Color kHair[] = {Color::FromHex(0x3B2A20), Color::FromHex(0xD9A441), Color::FromHex(0x1E1A18),
                       Color::FromHex(0xA0522D), Color::FromHex(0x7A7A7A)};
const Color kTrousers[] = {Color::FromHex(0x3D5A80), Color::FromHex(0x4A4A55), Color::FromHex(0x6B4F3A)};
const unsigned kShirts[] = {0xE76F51, 0x2A9D8F, 0xF4A261, 0x8E7DBE, 0xE9C46A, 0x5FA8D3};

// The bones the poses move.
struct FigureRig {
  engine::Transform* body = nullptr;
  engine::Transform* legL = nullptr;
  engine::Transform* legR = nullptr;
  engine::Transform* armL = nullptr;
  engine::Transform* armR = nullptr;

  void Pose(float bob, float legSwing, Vector3 armL_, Vector3 armR_) const {
    body->SetLocalPosition({0.0f, bob, 0.0f});
    legL->SetLocalEulerAngles({legSwing, 0.0f, 0.0f});
    legR->SetLocalEulerAngles({-legSwing, 0.0f, 0.0f});
    armL->SetLocalEulerAngles(armL_);
    armR->SetLocalEulerAngles(armR_);
  }
};

GameObject* Limb(engine::Scene& scene, engine::Transform* parent, const char* name, Vector3 at) {
  GameObject* o = scene.CreateObject(name, parent);
  o->transform().SetLocalPosition(at);
  return o;
}

}  // namespace

GameObject* BuildVisitorFigure(engine::Scene& scene, engine::Transform* parent, int index) {
  const auto i = static_cast<std::size_t>(index < 0 ? -index : index);
  const Color skin = kSkins[i % std::size(kSkins)];
  const Color hair = kHair[(i * 3 + 1) % std::size(kHair)];
  const Color trousers = kTrousers[i % std::size(kTrousers)];
  const Color shirt = Color::FromHex(kShirts[i % std::size(kShirts)]);
  const Color dark = Color::FromHex(0x2B2B33);

  engine::Scene::Batch batch(scene);
  GameObject* root = scene.CreateObject("Visitor " + std::to_string(index), parent);
  auto rig = std::make_shared<FigureRig>();

  // The body comes first among the children: its renderer is the one a new look recolours.
  GameObject* body = scene.CreateObject("Body", &root->transform());
  rig->body = &body->transform();
  auto* torso = AddRenderer(*body, {shirt, skin});
  AddPiece(*torso, Primitive::Capsule, {0, 1.06f, 0}, {0.5f, 0.32f, 0.34f});
  AddPiece(*torso, Primitive::Cylinder, {0, 1.4f, 0}, {0.14f, 0.05f, 0.14f}, 1);  // neck
  AddShadow(*body, 0.45f, 0.4f);

  GameObject* legL = Limb(scene, &body->transform(), "LegL", {-0.12f, 0.8f, 0});
  GameObject* legR = Limb(scene, &body->transform(), "LegR", {0.12f, 0.8f, 0});
  for (GameObject* leg : {legL, legR}) {
    auto* r = AddRenderer(*leg, {trousers, dark});
    AddPiece(*r, Primitive::Cylinder, {0, -0.38f, 0}, {0.18f, 0.38f, 0.18f});
    AddPiece(*r, Primitive::Box, {0, -0.76f, 0.05f}, {0.16f, 0.09f, 0.27f}, 1);
  }
  rig->legL = &legL->transform();
  rig->legR = &legR->transform();

  GameObject* neck = Limb(scene, &body->transform(), "Neck", {0, 1.44f, 0});
  auto* head = AddRenderer(*neck, {skin, hair, dark});
  AddPiece(*head, Primitive::Sphere, {0, 0.2f, 0}, {0.42f, 0.42f, 0.42f});
  AddPiece(*head, Primitive::Sphere, {0, 0.3f, -0.04f}, {0.45f, 0.3f, 0.44f}, 1);  // hair
  AddPiece(*head, Primitive::Sphere, {-0.08f, 0.22f, 0.18f}, {0.07f, 0.08f, 0.05f}, 2);
  AddPiece(*head, Primitive::Sphere, {0.08f, 0.22f, 0.18f}, {0.07f, 0.08f, 0.05f}, 2);
  AddPiece(*head, Primitive::Sphere, {0, 0.15f, 0.2f}, {0.08f, 0.07f, 0.08f});  // nose

  GameObject* armL = Limb(scene, &body->transform(), "HandL", {-0.31f, 1.3f, 0});
  GameObject* armR = Limb(scene, &body->transform(), "HandR", {0.31f, 1.3f, 0});
  for (GameObject* arm : {armL, armR}) {
    // The bone's forward axis runs down the arm to the hand: aiming the bone aims the hand.
    auto* r = AddRenderer(*arm, {shirt, skin});
    AddPiece(*r, Primitive::Cylinder, {0, 0, 0.12f}, {0.15f, 0.12f, 0.15f}, 0, {90, 0, 0});  // sleeve
    AddPiece(*r, Primitive::Cylinder, {0, 0, 0.34f}, {0.11f, 0.14f, 0.11f}, 1, {90, 0, 0});
    AddPiece(*r, Primitive::Sphere, {0, 0, 0.5f}, {0.14f, 0.14f, 0.14f}, 1);
    arm->transform().SetLocalEulerAngles(kArmDown);
  }
  rig->armL = &armL->transform();
  rig->armR = &armR->transform();

  auto* animator = root->AddComponent<engine::Animator>();
  animator->AddState("Idle", [rig](float t) {
    rig->Pose(0.01f * std::sin(t * 2.0f), 0.0f, kArmDown, kArmDown);
  });
  animator->AddState("Walk", [rig](float t) {
    const float s = std::sin(t * 7.0f);
    rig->Pose(0.03f * std::fabs(s), 24.0f * s, kArmDown + Vector3(-22.0f * s, 0, 0), kArmDown + Vector3(22.0f * s, 0, 0));
  });
  // Jogging with an armful: legs run, arms hold forward against the chest.
  animator->AddState("Jog", [rig](float t) {
    const float s = std::sin(t * 11.0f);
    rig->Pose(0.06f * std::fabs(s), 34.0f * s, {28.0f + 4.0f * s, 14.0f, 0}, {28.0f - 4.0f * s, -14.0f, 0});
  });
  // Standing at a sale place, looking on.
  animator->AddState("Map", [rig](float t) {
    rig->Pose(0.01f * std::sin(t * 1.5f), 0.0f, kArmDown + Vector3(-6, 0, 0), kArmDown + Vector3(-6, 0, 0));
  });
  animator->AddState("Clap", [rig](float t) {
    const float beat = std::fabs(std::sin(t * 12.0f));
    rig->Pose(0.02f * beat, 0.0f, {8.0f, 18.0f + 16.0f * beat, 0}, {8.0f, -18.0f - 16.0f * beat, 0});
  });

  auto* visitor = root->AddComponent<Visitor>();
  std::vector<engine::Material> looks;
  for (unsigned rgb : kShirts) looks.push_back({Color::FromHex(rgb), {}});
  visitor->SetMaterials(std::move(looks));
  visitor->SetNeck(&neck->transform());
  // Reaching lifts the hands a little above the line to the animal, as if to pat it.
  visitor->SetHands({&armL->transform(), &armR->transform()}, {{-10.0f, 6.0f, 0}, {-10.0f, -6.0f, 0}},
                    {kArmDown, kArmDown});
  return root;
}

namespace {

void AddDragAndSale(engine::Scene& scene, const Farm& farm, const SaleSetup& setup, Sale& sale) {
  // The meadow inside the fence, flush with the grass: the ground's own collider reaches far beyond
  // the fence and under the sale places, where a drag must find the places instead.
  GameObject* plane = scene.CreateObject("FarmPlane");
  plane->SetLayer(kGroundLayer);
  plane->transform().SetPosition({0.0f, -0.5f, 0.0f});
  plane->AddComponent<engine::BoxCollider>()->size = {kFarmHalfWidth * 2.0f, 1.0f, kFarmHalfDepth * 2.0f};
  plane->AddComponent<FarmRayPlane>();
  sale.farmPlane = plane;

  // Refused animals slide back to the middle of the meadow, a little above it so they drop in.
  GameObject* spot = scene.CreateObject("SaleReturnSpot");
  spot->transform().SetPosition({0.0f, 0.3f, 1.5f});
  sale.teleportPlace = &spot->transform();

  engine::Scene::Batch batch(scene);
  GameObject* object = scene.CreateObject("AnimalHandler");
  sale.handler = object->AddComponent<AnimalHandler>();
  sale.sellSystem = object->AddComponent<AnimalSellSystem>();
  sale.sellSystem->SetMoneyForAnimal(setup.moneyForAnimal);
  sale.sellSystem->SetTeleportPlace(sale.teleportPlace);
  sale.sellSystem->SetAnimalHandler(sale.handler);
  sale.sellSystem->SetAnimalManager(farm.manager);
  sale.sellSystem->SetCurrencySystem(farm.currency);
  sale.sellSystem->SetIncomeMultiplier(scene.FindComponent<IncomeMultiplier>());

  GameObject* previewObject = scene.CreateObject("SalePreview");
  GameObject* textObject = scene.CreateObject("SalePreviewText", &previewObject->transform());
  auto* text = textObject->AddComponent<engine::WorldText>();
  text->height = 0.45f;
  textObject->SetActive(false);
  sale.preview = previewObject->AddComponent<SalePreview>();
  sale.preview->SetAnimalHandler(sale.handler);
  sale.preview->SetSellSystem(sale.sellSystem);
  sale.preview->SetText(text);
}

}  // namespace

Sale AddSale(engine::Scene& scene, const Farm& farm, const SaleSetup& setup) {
  Sale sale;
  AddDragAndSale(scene, farm, setup, sale);
  const int places = std::max(0, std::min(setup.salePlaces, static_cast<int>(std::size(kSaleXs))));

  for (int p = 0; p < places; ++p) {
    GameObject* object = scene.CreateObject("SalePlace " + std::to_string(p));
    object->transform().SetPosition({kSaleXs[p], 0.0f, kSaleRow});
    auto* r = AddRenderer(*object, {Color::FromHex(0xB07A4A), Color::FromHex(0xF2D35B), Color::FromHex(0x8A5A33)});
    AddPiece(*r, Primitive::Cylinder, {0, 0.05f, 0}, {1.5f, 0.05f, 1.5f});            // the plate
    AddPiece(*r, Primitive::Cylinder, {0, 0.11f, 0}, {1.2f, 0.02f, 1.2f}, 1);         // a golden ring on it
    AddPiece(*r, Primitive::Cylinder, {0, 0.125f, 0}, {1.05f, 0.02f, 1.05f});
    AddPiece(*r, Primitive::Cylinder, {0.85f, 0.45f, 0.45f}, {0.08f, 0.45f, 0.08f}, 2);  // sign post
    AddPiece(*r, Primitive::Cylinder, {0.85f, 0.98f, 0.45f}, {0.46f, 0.04f, 0.46f}, 1, {90, 0, 0});  // coin
    auto* collider = object->AddComponent<engine::BoxCollider>();
    collider->size = {1.6f, 0.3f, 1.6f};
    collider->center = {0.0f, 0.15f, 0.0f};
    GameObject* spot = scene.CreateObject("Place", &object->transform());
    spot->transform().SetLocalPosition({0.0f, 0.0f, kStandBehind});
    auto* place = object->AddComponent<SellFarmRayPlane>();
    place->Place = &spot->transform();
    sale.places.push_back(place);
  }

  GameObject* road = scene.CreateObject("Road");
  auto* path = AddRenderer(*road, {Color::FromHex(0xD8C39A)});
  path->castShadow = false;
  const int points = static_cast<int>(std::size(kRoad));
  for (int k = 0; k < points; ++k) {
    GameObject* point = scene.CreateObject("RoadPoint " + std::to_string(k), &road->transform());
    point->transform().SetPosition(kRoad[k]);
    sale.road.push_back(&point->transform());
    const Vector3 from = kRoad[k], to = kRoad[(k + 1) % points];
    const Vector3 mid = (from + to) * 0.5f;
    const float length = engine::math::Distance(from, to);
    const float yaw = std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
    AddPiece(*path, Primitive::Box, mid + Vector3(0, 0.008f, 0), {0.9f, 0.01f, length + 0.9f}, 0, {0, yaw, 0});
  }

  // Buyers face the farm when they stand at a place: their parent turns them round.
  GameObject* crowd = scene.CreateObject("Visitors");
  crowd->transform().SetRotation(engine::math::Euler(0.0f, 180.0f, 0.0f));
  for (int v = 0; v < setup.visitors; ++v) {
    GameObject* figure = BuildVisitorFigure(scene, &crowd->transform(), v);
    // Each starts one road point before the one it first walks to.
    figure->transform().SetPosition(kRoad[(v + points - 1) % points]);
    sale.visitors.push_back(figure->GetComponent<Visitor>());
  }

  auto* manager = scene.CreateObject("VisitorsManager")->AddComponent<VisitorsManager>();
  manager->SetVisitors(sale.visitors);
  manager->SetFarmPlaces(sale.places);
  manager->SetRoadPlaces(sale.road);
  sale.manager = manager;
  return sale;
}

}  // namespace game
