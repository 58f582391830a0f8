#pragma once
// Small helpers for scenery built in code from primitives: a renderer with its colour slots, and
// pieces placed, turned and scaled inside it.
#include <initializer_list>

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/blob_shadow.h"
#include "engine/math/math.h"

namespace game {

inline void AddPiece(engine::MeshRenderer& r, engine::Primitive primitive, engine::Vector3 position,
                     engine::Vector3 scale, int slot = 0, engine::Vector3 euler = engine::Vector3(0.0f),
                     bool flat = false) {
  engine::MeshPiece piece;
  piece.primitive = primitive;
  piece.flat = flat;
  piece.local = engine::math::Compose(position, engine::math::Euler(euler), scale);
  piece.slot = slot;
  r.pieces.push_back(piece);
}

inline engine::MeshRenderer* AddRenderer(engine::GameObject& object, std::initializer_list<engine::Color> colours) {
  auto* r = object.AddComponent<engine::MeshRenderer>();
  r->materials.clear();
  for (const engine::Color& c : colours) r->materials.push_back({c, {}});
  return r;
}

inline void AddShadow(engine::GameObject& object, float radius, float strength) {
  auto* s = object.AddComponent<engine::BlobShadow>();
  s->radius = radius;
  s->strength = strength;
}

}  // namespace game
