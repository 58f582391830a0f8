#pragma once

// Vertex data of the primitive meshes, built on the CPU once per MeshId (headless, no GL), so their
// sizes and windings can be checked without a context.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/frame_packet.h"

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

// The unit-sized mesh of `id` (sizes in frame_packet.h). Flat meshes repeat each corner per face
// so every triangle carries its face normal, and are tessellated more coarsely, for the faceted look.
MeshData BuildMesh(MeshId id);

}  // namespace engine::render
