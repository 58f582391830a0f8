/*
 * Builds the egg prefabs, one per rarity, from coloured primitives. The constructor stores a
 * builder in each prefab, and the builder assembles a fresh egg under the scene and parent it is
 * given. The root carries the egg's behaviour, collider and animator, while the visible shell and
 * the crack pieces hang below it as separate children. The animator's poses move just the shell
 * child, so the root's own transform stays free for whoever places the egg.
 */
#include "game/eggs/egg_templates.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "game/eggs/egg_crusher.h"
#include "game/eggs/egg_object.h"

namespace game {

namespace {

using engine::Vector3;

// The slot is an index into the renderer's materials: in the egg model 0 is the shell and 1 the
// spots. The quaternion is the identity, so pieces are never rotated.
engine::MeshPiece Piece(engine::Primitive primitive, const Vector3& pos, const Vector3& scale, int slot) {
  engine::MeshPiece p;
  p.primitive = primitive;
  p.local = engine::math::Compose(pos, engine::Quaternion{1, 0, 0, 0}, scale);
  p.slot = slot;
  return p;
}

engine::GameObject* BuildEgg(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                             engine::Color shell, engine::Color spots) {
  engine::GameObject* root = scene.CreateObject(name, parent);
  root->AddComponent<EggObject>();
  auto* collider = root->AddComponent<engine::SphereCollider>();
  collider->radius = 0.32f;
  collider->center = {0.0f, 0.38f, 0.0f};

  engine::GameObject* model = scene.CreateObject("Model", &root->transform());
  auto* mesh = model->AddComponent<engine::MeshRenderer>();
  mesh->materials = {engine::Material{shell, {}}, engine::Material{spots, {}}};
  mesh->pieces.push_back(Piece(engine::Primitive::Sphere, {0, 0.38f, 0}, {0.56f, 0.74f, 0.56f}, 0));
  mesh->pieces.push_back(Piece(engine::Primitive::Sphere, {0.2f, 0.5f, 0.14f}, {0.1f, 0.1f, 0.06f}, 1));
  mesh->pieces.push_back(Piece(engine::Primitive::Sphere, {-0.16f, 0.3f, 0.2f}, {0.12f, 0.12f, 0.06f}, 1));
  mesh->pieces.push_back(Piece(engine::Primitive::Sphere, {0.05f, 0.62f, -0.24f}, {0.08f, 0.08f, 0.05f}, 1));

  // Each stage adds a darker zig-zag higher up the shell.
  engine::GameObject* cracks = scene.CreateObject("Cracks", &root->transform());
  // The crusher gets the crack pieces in the order they are created. EggObject finds the same
  // pieces through the child name "Cracks" and counts them by child index, so the name and the
  // order must both stay.
  auto* crusher = root->AddComponent<EggCrusher>();
  for (int i = 0; i < EggTemplates::kCrackStages; ++i) {
    engine::GameObject* crack = scene.CreateObject("Crack" + std::to_string(i + 1), &cracks->transform());
    auto* lines = crack->AddComponent<engine::MeshRenderer>();
    lines->materials = {engine::Material{{0.25f, 0.18f, 0.12f, 1.0f}, {}}};
    // The three stages sit at heights 0.3, 0.42 and 0.54.
    const float y = 0.3f + 0.12f * static_cast<float>(i);
    lines->pieces.push_back(Piece(engine::Primitive::Box, {-0.08f, y, 0.28f}, {0.16f, 0.02f, 0.02f}, 0));
    lines->pieces.push_back(Piece(engine::Primitive::Box, {0.07f, y + 0.03f, 0.28f}, {0.14f, 0.02f, 0.02f}, 0));
    crack->SetActive(false);
    crusher->_durabilities.emplace_back(crack);
  }

  // Procedural poses: a resting egg breathes a little; a kick squashes it and rocks it side to side.
  auto* animator = root->AddComponent<engine::Animator>();
  engine::Ref<engine::Transform> modelRef = &model->transform();
  // Height moves against width: at s = 1.015 the height is 0.985. Resetting the rotation clears
  // any tilt a kick left behind.
  animator->AddState("Idle", [modelRef](float t) {
    if (!modelRef) return;
    const float s = 1.0f + 0.015f * std::sin(t * 2.0f);
    modelRef->SetLocalScale({s, 2.0f - s, s});
    modelRef->SetLocalRotation(engine::Quaternion{1, 0, 0, 0});
  });
  animator->AddState("Kick", [modelRef](float t) {
    if (!modelRef) return;
    // Fades from 1 to 0 over 0.4 s, then stays 0, which leaves the resting pose. At t = 0.2 the
    // fade is 0.5, giving a width of 1.06, a height of 0.94 and a rocking amplitude of 9.
    const float fade = t < 0.4f ? 1.0f - t / 0.4f : 0.0f;
    const float squash = 0.12f * fade;
    modelRef->SetLocalScale({1.0f + squash, 1.0f - squash, 1.0f + squash});
    modelRef->SetLocalRotation(engine::math::Euler(0.0f, 0.0f, 18.0f * fade * std::sin(t * 40.0f)));
  });
  return root;
}

}  // namespace

EggTemplates::EggTemplates(const std::array<engine::Color, kCount>& shell,
                           const std::array<engine::Color, kCount>& spots) {
  static const char* const kNames[kCount] = {"EggUsual", "EggRare", "EggLegendary"};
  for (int i = 0; i < kCount; ++i) {
    const std::string name = kNames[i];
    const engine::Color s = shell[static_cast<std::size_t>(i)];
    const engine::Color p = spots[static_cast<std::size_t>(i)];
    // The name and colours are captured by value because the loop's locals are gone when the
    // builder runs later.
    prefabs_[static_cast<std::size_t>(i)] = std::make_unique<engine::Prefab>(
        name, [name, s, p](engine::Scene& scene, engine::Transform* parent) {
          return BuildEgg(scene, parent, name, s, p);
        });
  }
}

EggTemplates::EggTemplates()
    : EggTemplates({engine::Color{0.98f, 0.94f, 0.84f, 1.0f}, engine::Color{0.62f, 0.82f, 0.98f, 1.0f},
                    engine::Color{1.0f, 0.82f, 0.3f, 1.0f}},
                   {engine::Color{0.8f, 0.66f, 0.5f, 1.0f}, engine::Color{0.3f, 0.5f, 0.9f, 1.0f},
                    engine::Color{0.85f, 0.4f, 0.9f, 1.0f}}) {}

// An index of -1 or 3 becomes 0. The constructor fills every slot, so the dereference always has a
// prefab.
const engine::Prefab& EggTemplates::Get(int rarity) const {
  if (rarity < 0 || rarity >= kCount) rarity = 0;
  return *prefabs_[static_cast<std::size_t>(rarity)];
}

}  // namespace game
