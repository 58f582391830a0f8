#pragma once
// Mesh renderers: what an object looks like.
//
// A renderer draws one or more primitive pieces; each piece takes its colour from one of the
// renderer's material slots. The materials are this renderer's own copies, so colouring one animal
// never changes another that came from the same template.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/frame/frame_packet.h"
#include "engine/math/math.h"

namespace engine {

// The frame description's own shapes, so a piece needs no translation on its way to the renderer.
using Primitive = render::Primitive;

struct MeshPiece {
  Primitive primitive = Primitive::Box;
  bool flat = false;                 // flat shading (faceted) instead of smooth
  Matrix4 local{1.0f};               // placement inside the object
  int slot = 0;                      // material slot that colours it
};

struct Material {
  Color color;
  std::vector<std::pair<std::string, float>> floats;

  void SetFloat(std::string_view name, float value) {
    for (auto& f : floats)
      if (f.first == name) {
        f.second = value;
        return;
      }
    floats.emplace_back(std::string(name), value);
  }
  float GetFloat(std::string_view name, float def = 0.0f) const {
    for (auto& f : floats)
      if (f.first == name) return f.second;
    return def;
  }
};

class MeshRenderer : public Component {
 public:
  std::vector<MeshPiece> pieces;
  std::vector<Material> materials{Material{}};
  bool castShadow = true;

  Material& material() { return materials[0]; }
  int slotCount() const { return static_cast<int>(materials.size()); }
};

// A flat disc facing the camera, `size.x` world units across (hint markers).
class SpriteRenderer : public Component {
 public:
  Color color;
  Vector2 size{1, 1};
};

}  // namespace engine
