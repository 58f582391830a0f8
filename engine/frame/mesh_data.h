#pragma once

// Vertex data of the primitive meshes, built on the CPU once per MeshId (headless, no GL), so their
// sizes and windings can be checked without a context.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/frame/frame_packet.h"

namespace engine::render {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  // The average normal of every vertex at this position: continuous across hard edges, so pushing
  // vertices along it grows the mesh without tearing it open (the outline shell).
  glm::vec3 outline{0.0f, 1.0f, 0.0f};
};

// Triangles wound counter-clockwise seen from outside (the renderer culls back faces).
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// Round primitives come in levels of detail: 0 is the full mesh, each later level has fewer segments
// around (and rings along) the body. Boxes and quads are the same at every level.
inline constexpr int kMeshDetailLevels = 4;

// The unit-sized mesh of `id` (sizes in frame_packet.h) at `detail` (clamped to the levels). Flat
// meshes repeat each corner per face so every triangle carries its face normal, and are tessellated
// more coarsely, for the faceted look.
MeshData BuildMesh(MeshId id, int detail = 0);

// Whether BuildMesh repeats the corners of `id` per face (flat shapes but boxes and quads, whose
// faces already have corners of their own).
bool Faceted(MeshId id);

// A faceted mesh (BuildMesh of a flat shape) with its corners shared between faces, for a program
// whose colour is a `flat` varying, which takes a triangle's value from its last vertex: each
// triangle's last corner carries its face normal, the other two are any vertex at their position.
// The same triangles with the same windings, in a third to a fifth of the vertices, so a faceted
// part is lit once per face it leads instead of once per corner of every triangle.
MeshData ShareFacetCorners(const MeshData& faceted);

// How many sides go around the mesh of `id` at `detail` (clamped to the levels): the corners of a
// cylinder's or cone's rings, at angles 2 pi j / sides.
int SidesAround(MeshId id, int detail);

// The coarsest level of `id` whose outline stays within half a pixel of the full mesh's for a part
// `pixel_radius` pixels in radius on screen, so a small part costs few vertices and looks the same.
int DetailForPixelRadius(MeshId id, float pixel_radius);

}  // namespace engine::render
