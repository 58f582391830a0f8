#include "game/scenes/scenery_builder.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/economy/environment_manager.h"
#include "game/scenes/farm_builder.h"
#include "game/scenes/model_pieces.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Primitive;
using engine::Vector3;

GameObject* RoundTree(engine::Scene& scene, const std::string& name, Vector3 at) {
  GameObject* tree = scene.CreateObject(name);
  tree->transform().SetPosition(at);
  auto* r = AddRenderer(*tree, {Color::FromHex(0x9A6B43), Color::FromHex(0x4FA95A)});
  AddPiece(*r, Primitive::Cylinder, {0, 0.5f, 0}, {0.3f, 0.5f, 0.3f});
  AddPiece(*r, Primitive::Sphere, {0, 1.45f, 0}, {1.5f, 1.35f, 1.5f}, 1, Vector3(0.0f), true);
  AddPiece(*r, Primitive::Sphere, {0.35f, 2.05f, 0.1f}, {0.9f, 0.85f, 0.9f}, 1, Vector3(0.0f), true);
  AddShadow(*tree, 0.9f, 0.4f);
  return tree;
}

GameObject* Pine(engine::Scene& scene, const std::string& name, Vector3 at, float height) {
  GameObject* tree = scene.CreateObject(name);
  tree->transform().SetPosition(at);
  auto* r = AddRenderer(*tree, {Color::FromHex(0x8A5A36), Color::FromHex(0x2F8A4E)});
  AddPiece(*r, Primitive::Cylinder, {0, 0.3f * height, 0}, {0.22f, 0.3f * height, 0.22f});
  AddPiece(*r, Primitive::Cone, {0, 0.95f * height, 0}, {1.1f, 0.7f * height, 1.1f}, 1, Vector3(0.0f), true);
  AddPiece(*r, Primitive::Cone, {0, 1.5f * height, 0}, {0.8f, 0.55f * height, 0.8f}, 1, Vector3(0.0f), true);
  AddShadow(*tree, 0.6f, 0.4f);
  return tree;
}

// A strip of flowers between two points: stems and blossoms of four colours.
GameObject* FlowerBed(engine::Scene& scene, const std::string& name, Vector3 from, Vector3 to) {
  GameObject* bed = scene.CreateObject(name);
  auto* r = AddRenderer(*bed, {Color::FromHex(0x4E9A3E), Color::FromHex(0xFF6FA0), Color::FromHex(0xFFD84D),
                               Color::FromHex(0xFFFFFF), Color::FromHex(0xB07CFF)});
  const float length = engine::math::Distance(from, to);
  const int flowers = static_cast<int>(std::round(length / 0.45f));
  for (int i = 0; i <= flowers; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(flowers);
    // A little zig-zag keeps the strip from looking ruled.
    const Vector3 p = glm::mix(from, to, t) + Vector3((i % 2) ? 0.12f : -0.12f, 0.0f, (i % 3) * 0.08f);
    AddPiece(*r, Primitive::Cylinder, p + Vector3(0, 0.16f, 0), {0.05f, 0.16f, 0.05f}, 0);
    AddPiece(*r, Primitive::Sphere, p + Vector3(0, 0.36f, 0), {0.26f, 0.2f, 0.26f}, 1 + i % 4, Vector3(0.0f), true);
  }
  return bed;
}

GameObject* Pond(engine::Scene& scene, Vector3 at) {
  GameObject* pond = scene.CreateObject("Pond");
  pond->transform().SetPosition(at);
  // Close to the camera, so smaller than it looks in the numbers below.
  pond->transform().SetLocalScale(Vector3(0.72f));
  auto* r = AddRenderer(*pond, {Color::FromHex(0x3E9BE0), Color::FromHex(0x9C9A92), Color::FromHex(0x5DBB4F)});
  AddPiece(*r, Primitive::Cylinder, {0, 0.02f, 0}, {3.2f, 0.02f, 2.2f}, 0, Vector3(0.0f), true);
  constexpr int kStones = 14;
  for (int i = 0; i < kStones; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kStones;
    AddPiece(*r, Primitive::Sphere, {1.65f * std::cos(a), 0.06f, 1.15f * std::sin(a)}, {0.42f, 0.2f, 0.34f}, 1,
             Vector3(0.0f), true);
  }
  for (const Vector3& pad : {Vector3(-0.6f, 0.05f, 0.2f), Vector3(0.5f, 0.05f, -0.3f), Vector3(0.1f, 0.05f, 0.55f)})
    AddPiece(*r, Primitive::Cylinder, pad, {0.45f, 0.015f, 0.45f}, 2, Vector3(0.0f), true);
  return pond;
}

// White pickets along both long sides, between the flower beds and the trees. They stop short of
// the sale places and leave the buyers' road and paths free.
GameObject* PicketFence(engine::Scene& scene) {
  GameObject* fence = scene.CreateObject("PicketFence");
  auto* r = AddRenderer(*fence, {Color::FromHex(0xF4F1EA)});
  const float x = kFarmHalfWidth + 1.0f;
  for (float side : {-x, x}) {
    const Vector3 from(side, 0, -kFarmHalfDepth + 0.2f), to(side, 0, kFarmHalfDepth - 0.6f);
    const float length = engine::math::Distance(from, to);
    const int pickets = static_cast<int>(std::round(length / 0.5f));
    for (int i = 0; i <= pickets; ++i) {
      const Vector3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(pickets));
      AddPiece(*r, Primitive::Box, p + Vector3(0, 0.3f, 0), {0.06f, 0.6f, 0.12f});
      AddPiece(*r, Primitive::Box, p + Vector3(0, 0.62f, 0), {0.06f, 0.09f, 0.09f}, 0, {45.0f, 0, 0});
    }
    for (float h : {0.2f, 0.45f})
      AddPiece(*r, Primitive::Box, (from + to) * 0.5f + Vector3(0, h, 0), {0.04f, 0.07f, length});
  }
  return fence;
}

}  // namespace

SceneryLandmarks AddScenery(engine::Scene& scene, const Farm& farm) {
  EnvPack ring, blooming, grown;

  // Stage 0, a new farm: round trees outside the fence frame it.
  const Vector3 spots[] = {{-5.6f, 0, 4.2f}, {5.5f, 0, 2.0f}, {-5.4f, 0, -1.5f}, {5.8f, 0, -4.5f},
                           {-2.0f, 0, 7.0f}, {3.0f, 0, 7.5f}};
  int i = 0;
  for (const Vector3& p : spots) {
    GameObject* tree = RoundTree(scene, "Tree " + std::to_string(i++), p);
    for (EnvPack* pack : {&ring, &blooming, &grown}) pack->ObjectsToOn.emplace_back(tree);
  }

  // Stage 1: flowers along both long sides and the near side, young pines in the gaps.
  const float x = kFarmHalfWidth + 0.45f, z = kFarmHalfDepth + 0.45f;
  GameObject* beds[] = {FlowerBed(scene, "FlowersLeft", {-x, 0, -z + 0.6f}, {-x, 0, z - 0.6f}),
                        FlowerBed(scene, "FlowersRight", {x, 0, -z + 0.6f}, {x, 0, z - 0.6f}),
                        FlowerBed(scene, "FlowersNear", {-x + 0.8f, 0, -z}, {x - 0.8f, 0, -z})};
  for (GameObject* bed : beds)
    for (EnvPack* pack : {&blooming, &grown}) pack->ObjectsToOn.emplace_back(bed);
  // Clear of the sale places along the far fence and of the buyers' road round the farm.
  const Vector3 pines[] = {{-5.9f, 0, 1.4f}, {6.0f, 0, -1.2f}, {-6.0f, 0, -4.2f}, {1.8f, 0, 10.6f}};
  i = 0;
  for (const Vector3& p : pines) {
    GameObject* pine = Pine(scene, "YoungPine " + std::to_string(i++), p, 1.0f);
    blooming.ObjectsToOn.emplace_back(pine);
  }

  // Stage 2: the pines have grown, a pond by the near corner, pickets along the sides.
  const Vector3 pondAt{-3.5f, 0, -6.6f};
  grown.ObjectsToOn.emplace_back(Pond(scene, pondAt));
  grown.ObjectsToOn.emplace_back(PicketFence(scene));
  i = 0;
  for (const Vector3& p : pines) grown.ObjectsToOn.emplace_back(Pine(scene, "Pine " + std::to_string(i++), p, 1.5f));
  const Vector3 more[] = {{5.9f, 0, 4.0f}, {4.3f, 0, -6.9f}};
  i = 0;
  for (const Vector3& p : more) grown.ObjectsToOn.emplace_back(RoundTree(scene, "OldTree " + std::to_string(i++), p));

  // A new farm's look until the manager shows the stored stage before the first frame.
  for (const EnvPack* pack : {&blooming, &grown})
    for (const auto& ref : pack->ObjectsToOn) {
      bool shared = false;
      for (const auto& r : ring.ObjectsToOn) shared = shared || r.get() == ref.get();
      if (!shared) ref->SetActive(false);
    }
  const SceneryLandmarks landmarks{Vector3(0.0f), Vector3(-x, 0.0f, 0.0f), pondAt};
  if (!farm.multipliers) return landmarks;
  auto* manager = farm.multipliers->AddComponent<EnvironmentManager>();
  manager->_packs = {ring, blooming, grown};
  return landmarks;
}

}  // namespace game
