#pragma once

// The frame packet: everything the renderer draws in one frame, as plain data. Headless code (the
// scene gatherer, the UI) fills it; the render device reads it and keeps nothing from it after
// Render returns. Keep one packet alive and refill it every frame: Reset clears every list but keeps
// its capacity, so a steady frame allocates nothing.
//
// Coordinates: world space is right-handed, +y up. Pixel rectangles (pass viewports, UI rects) have
// their origin at the top-left of the frame and y growing downwards, like the pointer.
// Colours are sRGB with straight (not premultiplied) alpha.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

// The handful of shapes every model of the game is built from, all centred on the origin:
// Box 1x1x1; Sphere diameter 1; Cylinder, Cone and Capsule height 2 (y from -1 to 1) and radius 0.5,
// the cone's apex at +y; Quad 1x1 in the xy plane facing +z.
enum class Primitive : std::uint8_t { Box, Sphere, Cylinder, Cone, Capsule, Quad };
inline constexpr int kPrimitiveCount = 6;

// Smooth meshes share normals across faces; flat ones carry one normal per face (a faceted look).
enum class Shading : std::uint8_t { Smooth, Flat };

struct MeshId {
  Primitive primitive = Primitive::Box;
  Shading shading = Shading::Smooth;

  constexpr bool operator==(const MeshId&) const = default;
  // A dense index in [0, kMeshCount) for tables; meaningless for out-of-range enum values, which
  // the renderer rejects with a log line.
  constexpr int Index() const {
    return static_cast<int>(primitive) * 2 + static_cast<int>(shading);
  }
};
inline constexpr int kMeshCount = kPrimitiveCount * 2;

// Ids handed out by RenderDevice::CreateTexture and RenderIcon; 0 means "no texture".
using TextureId = std::uint32_t;
inline constexpr TextureId kNoTexture = 0;

struct MeshDraw {
  MeshId mesh;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};  // alpha < 1 draws it blended, after the opaque things, far to near
};

// A silhouette around one whole object (all its parts together, no lines between the parts). The
// parts themselves are drawn by CameraPass::meshes as usual; the outline only adds the rim. Its parts
// are `partCount` entries of CameraPass::outlineParts from `firstPart`; AddOutline fills both.
struct OutlineDraw {
  std::uint32_t firstPart = 0;
  std::uint32_t partCount = 0;
  glm::vec4 color{1.0f};
  float width = 3.0f;  // pixels
};

// A soft dark disc lying on the ground (horizontal, at position.y).
struct BlobShadow {
  glm::vec3 position{0.0f};
  float radius = 0.5f;
  float strength = 0.5f;  // darkness at the centre, 0..1
};

enum class SpriteShape : std::uint8_t { Heart, Circle, Star, Puff };
inline constexpr int kSpriteShapeCount = 4;

// A camera-facing sprite, `size` world units across.
struct Billboard {
  glm::vec3 position{0.0f};
  float size = 0.25f;
  glm::vec4 color{1.0f};
  SpriteShape shape = SpriteShape::Circle;
};

// Text anchored at a world position, drawn centred on its projection and on top of the pass's 3D
// content. `height` is the line height in world units at that point. The text is not copied: it
// must stay alive until Render returns. Colour tags work as in UiText.
struct WorldText {
  glm::vec3 position{0.0f};
  std::string_view text;
  float height = 0.3f;
  glm::vec4 color{1.0f};
};

struct DirectionalLight {
  // The way the light travels (need not be unit length): by default from the upper left, on the
  // side of a camera that looks down +z, so what it sees is lit.
  glm::vec3 direction{0.4f, -1.0f, 0.5f};
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 1.0f;
};

// Ambient light blended by the surface's facing: straight up gets `sky`, straight down `ground`.
struct HemisphereAmbient {
  glm::vec3 sky{0.60f, 0.68f, 0.80f};
  glm::vec3 ground{0.42f, 0.38f, 0.32f};
};

struct Lights {
  DirectionalLight sun;
  HemisphereAmbient ambient;
};

// One camera's view of the world.
struct CameraPass {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::ivec4 viewport{0, 0, 0, 0};  // x, y, w, h in pixels from the top-left; w or h of 0 = whole frame
  std::optional<glm::vec4> clear;   // colour to clear the viewport to; depth is always cleared
  int depth = 0;                    // passes draw in ascending depth, ties in submission order
  Lights lights;

  std::vector<MeshDraw> meshes;
  std::vector<OutlineDraw> outlines;
  std::vector<MeshDraw> outlineParts;
  std::vector<BlobShadow> shadows;
  std::vector<Billboard> billboards;
  std::vector<WorldText> texts;

  void AddOutline(std::span<const MeshDraw> parts, const glm::vec4& color, float width) {
    outlines.push_back({static_cast<std::uint32_t>(outlineParts.size()),
                        static_cast<std::uint32_t>(parts.size()), color, width});
    outlineParts.insert(outlineParts.end(), parts.begin(), parts.end());
  }

  // Empties the draw lists, keeping their capacity; matrices, viewport and lights stay as they are.
  void ClearDraws() {
    meshes.clear();
    outlines.clear();
    outlineParts.clear();
    shadows.clear();
    billboards.clear();
    texts.clear();
  }
};

// A screen rectangle, solid or textured, with optionally rounded corners.
struct UiQuad {
  glm::vec4 rect{0.0f};  // x, y, w, h in pixels from the top-left
  glm::vec4 color{1.0f};  // multiplies the texture
  float cornerRadius = 0.0f;
  TextureId texture = kNoTexture;
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0 (top-left), u1, v1 (bottom-right) of the texture
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// Text laid out in a rectangle. It may contain <color=NAME> / <color=#RRGGBB[AA]> ... </color> tags
// (see rich_text.h). The text is not copied: it must stay alive until Render returns.
struct UiText {
  glm::vec4 rect{0.0f};  // x, y, w, h in pixels from the top-left
  std::string_view text;
  float size = 24.0f;  // line height in pixels
  glm::vec4 color{1.0f};
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wrap = false;  // break lines at spaces to fit rect's width; '\n' always breaks
  bool shrink = false;  // a line wider than the rect is drawn smaller to fit it (never larger)
};

// UI quads and texts in one list, drawn in the order they were added, so later items lie on top.
using UiItem = std::variant<UiQuad, UiText>;

struct FramePacket {
  std::vector<CameraPass> passes;
  std::vector<UiItem> ui;
  // The frame size the packet was laid out for. If the drawable differs (a resize between gather and
  // render, or a high-DPI window laid out in points), viewports and UI are scaled to fit; {0, 0}
  // means "laid out for the drawable as it is".
  glm::ivec2 size{0, 0};

  // Keeps every pass (and its lists' capacity) but empties their draw lists and the UI list.
  void Reset() {
    for (CameraPass& pass : passes) {
      pass.ClearDraws();
    }
    ui.clear();
  }
};

}  // namespace engine::render
