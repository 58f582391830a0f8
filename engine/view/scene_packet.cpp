/*
 * Walks the scene once, sorts its live components into lists by kind, then runs through those
 * lists for each active camera, filtering by layer, to fill that camera's pass; the UI follows at
 * the end. The lists sit in one static scratch object and hold raw pointers into the scene,
 * gathered afresh by each build before a pass reads them, so two builds must not overlap. The
 * packet has to be reset before the passes are filled, because the filling code appends to their
 * lists.
 */
#include "engine/view/scene_packet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/blob_shadow.h"
#include "engine/core/camera.h"
#include "engine/core/light.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/outline.h"
#include "engine/core/screen.h"
#include "engine/core/world_text.h"
#include "engine/fx/particle_effect.h"
#include "engine/log/log.h"
#include "engine/ui/ui_packet.h"

namespace engine::render {
namespace {

// Everything drawable found in one walk over the scene, reused frame after frame.
struct Gathered {
  // Left out of Clear: BuildScenePacket hands this list to ActiveCameras after the walk.
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
  std::vector<Outline*> outlines;
  std::vector<engine::BlobShadow*> shadows;
  std::vector<ParticleEffect*> particles;
  std::vector<SpriteRenderer*> sprites;
  std::vector<engine::WorldText*> texts;
  engine::DirectionalLight* light = nullptr;

  // Per-outline scratch.
  std::vector<MeshRenderer*> outlineRenderers;
  // World-space pieces of the outline being built, copied from the renderers above so that they
  // can go to the pass as one group.
  std::vector<MeshDraw> outlineParts;

  // Empties the lists but keeps their storage for the next frame. The light must go back to null
  // too, since Gather takes a new one only when none is set.
  void Clear() {
    renderers.clear();
    outlines.clear();
    shadows.clear();
    particles.clear();
    sprites.clear();
    texts.clear();
    light = nullptr;
  }
};

Gathered& Scratch() {
  static Gathered g;
  return g;
}

// The reference screen height the game's pixel sizes (outline widths) are written for.
constexpr float kReferenceHeight = 1920.0f;

// Tests the object's layer bit in the camera's mask: with mask 5 (binary 101), layers 0 and 2 are
// seen and layer 1 is not. Layers outside 0 to 31 have no bit and count as unseen, which also
// keeps the shift count in range.
bool Sees(const Camera& camera, const GameObject& object) {
  int layer = object.layer();
  if (layer < 0 || layer > 31) return false;
  return (camera.cullingMask >> layer) & 1u;
}

SpriteShape ShapeOf(ParticleShape shape) {
  switch (shape) {
    case ParticleShape::Heart: return SpriteShape::Heart;
    case ParticleShape::Star: return SpriteShape::Star;
    case ParticleShape::Puff: return SpriteShape::Puff;
    // Circle shares the return below with any value outside the enum, so the function has a result
    // for every input.
    case ParticleShape::Circle: break;
  }
  return SpriteShape::Circle;
}

MeshId MeshOf(const MeshPiece& piece) {
  return {piece.primitive, piece.flat ? Shading::Flat : Shading::Smooth};
}

// Appends without clearing, so callers can collect several renderers in one list. The piece's
// local matrix applies first, then the object's world matrix.
void AppendMeshes(const MeshRenderer& renderer, std::vector<MeshDraw>& out) {
  const Matrix4& world = renderer.transform().localToWorld();
  for (const MeshPiece& piece : renderer.pieces) {
    out.push_back({MeshOf(piece), world * piece.local, PieceColor(renderer, piece.slot)});
  }
}

void Gather(Scene& scene, Gathered& g) {
  g.Clear();
  // Loops over the count taken now, as the scene's own loops do.
  const auto& objects = scene.objects();
  const std::size_t count = objects.size();
  for (std::size_t i = 0; i < count; ++i) {
    GameObject* object = objects[i].get();
    if (!object || object->IsDestroyed() || !object->activeInHierarchy()) continue;
    for (const auto& c : object->components()) {
      Component* component = c.get();
      // A disabled component is skipped here, so the passes need no enabled test for what was
      // gathered; outlines look up their renderers separately and test again.
      if (!component->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<MeshRenderer*>(component)) {
        g.renderers.push_back(r);
      } else if (auto* o = dynamic_cast<Outline*>(component)) {
        g.outlines.push_back(o);
      } else if (auto* s = dynamic_cast<engine::BlobShadow*>(component)) {
        g.shadows.push_back(s);
      } else if (auto* p = dynamic_cast<ParticleEffect*>(component)) {
        g.particles.push_back(p);
      } else if (auto* sp = dynamic_cast<SpriteRenderer*>(component)) {
        g.sprites.push_back(sp);
      } else if (auto* t = dynamic_cast<engine::WorldText*>(component)) {
        g.texts.push_back(t);
      } else if (auto* l = dynamic_cast<engine::DirectionalLight*>(component)) {
        // The first active light in object order wins; later ones are ignored.
        if (!g.light) g.light = l;
      }
    }
  }
}

Lights LightsOf(const engine::DirectionalLight* light) {
  Lights lights;
  // Without a light the pass gets the default values of Lights.
  if (!light) return lights;
  lights.sun.direction = light->transform().forward();
  lights.sun.color = {light->color.r, light->color.g, light->color.b};
  lights.sun.intensity = light->intensity;
  lights.ambient.sky = {light->skyColor.r, light->skyColor.g, light->skyColor.b};
  lights.ambient.ground = {light->groundColor.r, light->groundColor.g, light->groundColor.b};
  return lights;
}

void FillPass(const Camera& camera, int order, Gathered& g, CameraPass& pass) {
  Vector4 rect = camera.PixelRect();
  pass.view = camera.ViewMatrix();
  pass.projection = camera.ProjectionMatrix();
  // Adding 0.5 before the cast rounds to the nearest pixel for non-negative values: 359.6 becomes
  // 360, where a bare cast would give 359.
  pass.viewport = {static_cast<int>(rect.x + 0.5f), static_cast<int>(rect.y + 0.5f),
                   static_cast<int>(rect.z + 0.5f), static_cast<int>(rect.w + 0.5f)};
  if (camera.clearColor) {
    pass.clear = camera.clearColor->ToVec4();
  } else {
    // Pass objects are reused between frames, so a camera without a clear colour must drop one
    // left by an earlier fill.
    pass.clear.reset();
  }
  // The cameras come sorted by depth already; their rank keeps that order exactly.
  pass.depth = order;
  pass.lights = LightsOf(g.light);

  for (const MeshRenderer* r : g.renderers) {
    if (Sees(camera, *r->gameObject())) AppendMeshes(*r, pass.meshes);
  }

  const float outlineScale = static_cast<float>(Screen::height()) / kReferenceHeight;
  for (const Outline* outline : g.outlines) {
    const GameObject& object = *outline->gameObject();
    // The outline's own object decides visibility; the layers of its children are not tested.
    if (!Sees(camera, object)) continue;
    g.outlineRenderers.clear();
    // Without this, the pieces of the previous outline would be drawn again in this one's colour.
    g.outlineParts.clear();
    object.GetComponentsInChildren(g.outlineRenderers);
    for (const MeshRenderer* r : g.outlineRenderers) {
      if (r->isActiveAndEnabled()) AppendMeshes(*r, g.outlineParts);
    }
    if (g.outlineParts.empty()) continue;
    // Widths scale with screen height but stay at 1.5 pixels or more: on a 960-high screen the
    // scale is 0.5, so width 4 gives 2, while width 2 gives 1 and is raised to 1.5.
    pass.AddOutline(g.outlineParts, outline->color.ToVec4(), std::max(1.5f, outline->width * outlineScale));
  }

  for (const engine::BlobShadow* s : g.shadows) {
    if (!Sees(camera, *s->gameObject())) continue;
    const Transform& t = s->transform();
    Vector3 p = t.position();
    Vector3 scale = t.lossyScale();
    // Slightly above the ground so the disc never fights the grass for depth.
    pass.shadows.push_back({{p.x, s->groundHeight + 0.01f, p.z},
                            s->radius * std::max(std::abs(scale.x), std::abs(scale.z)),
                            std::clamp(s->strength, 0.0f, 1.0f)});
  }

  for (const ParticleEffect* effect : g.particles) {
    if (!Sees(camera, *effect->gameObject())) continue;
    glm::vec4 colour = effect->color.ToVec4();
    SpriteShape shape = ShapeOf(effect->shape);
    for (const Particle& p : effect->particles()) {
      // Fade over the last third of a particle's life, so bursts dissolve instead of popping out.
      float left = p.life > 0 ? 1.0f - p.age / p.life : 0.0f;
      glm::vec4 c = colour;
      // With a life of 3, age 1 leaves 0.67, which times 3 clamps to full alpha; age 2.5 leaves
      // 0.17 and gives half. A life of zero or less gives alpha 0.
      c.a *= std::clamp(left * 3.0f, 0.0f, 1.0f);
      pass.billboards.push_back({p.position, p.size, c, shape});
    }
  }

  for (const SpriteRenderer* sprite : g.sprites) {
    if (!Sees(camera, *sprite->gameObject())) continue;
    Vector3 scale = sprite->transform().lossyScale();
    // Billboards take a single size, so the sprite's width and x scale set it and its height plays
    // no part; the absolute value keeps a mirrored sprite's size from turning negative.
    pass.billboards.push_back({sprite->transform().position(), sprite->size.x * std::abs(scale.x),
                               sprite->color.ToVec4(), SpriteShape::Circle});
  }

  for (const engine::WorldText* text : g.texts) {
    if (!Sees(camera, *text->gameObject()) || text->text.empty()) continue;
    pass.texts.push_back({text->transform().position(), text->text, text->height, text->color.ToVec4()});
  }
}

}  // namespace

// Slot -1, or slot 3 of a two-material renderer, falls back to slot 0; a renderer with no
// materials gives opaque white.
glm::vec4 PieceColor(const MeshRenderer& renderer, int slot) {
  if (slot >= 0 && slot < renderer.slotCount()) {
    return renderer.materials[static_cast<std::size_t>(slot)].color.ToVec4();
  }
  if (renderer.slotCount() > 0) return renderer.materials[0].color.ToVec4();
  return glm::vec4(1.0f);
}

void BuildScenePacket(Scene& scene, FramePacket& packet) {
  packet.Reset();
  packet.size = {Screen::width(), Screen::height()};
  Gathered& g = Scratch();
  Gather(scene, g);

  scene.ActiveCameras(g.cameras);
  // Resizing just on a change in camera count leaves the existing passes, and the lists inside
  // them, in place for a steady scene.
  if (packet.passes.size() != g.cameras.size()) packet.passes.resize(g.cameras.size());
  for (std::size_t i = 0; i < g.cameras.size(); ++i) {
    FillPass(*g.cameras[i], static_cast<int>(i), g, packet.passes[i]);
  }

  BuildUiPacket(scene, packet);
}

}  // namespace engine::render
