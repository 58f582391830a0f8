/*
 * Checks the geometry that BuildMesh returns for every primitive in both shadings, without a
 * device or a picture. The tests go from overall size to triangle winding, then to the normals
 * used for shading and those used for the outline shell. They share no state: each builds its
 * meshes afresh, and most walk the list from AllMeshes, so that a failure can be reported under
 * the mesh's name.
 */
#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace engine::render;

// The table is indexed by the enum's value, so its order must match Primitive, and a new primitive
// needs an entry here.
std::string Name(MeshId id) {
  static const char* const kNames[] = {"Box", "Sphere", "Cylinder", "Cone", "Capsule", "Quad"};
  return std::string(kNames[static_cast<int>(id.primitive)]) + (id.shading == Shading::Flat ? "/flat" : "/smooth");
}

// Casting the counter relies on the primitives being numbered from 0 without gaps.
std::vector<MeshId> AllMeshes() {
  std::vector<MeshId> ids;
  for (int p = 0; p < kPrimitiveCount; ++p) {
    for (Shading s : {Shading::Smooth, Shading::Flat}) ids.push_back({static_cast<Primitive>(p), s});
  }
  return ids;
}

TEST(MeshData, PrimitivesHaveTheirUnitSizes) {
  struct Case {
    Primitive primitive;
    glm::vec3 min, max;
  } cases[] = {
      {Primitive::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {Primitive::Cone, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {Primitive::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {Primitive::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    for (Shading s : {Shading::Smooth, Shading::Flat}) {
      const MeshId id{c.primitive, s};
      const MeshData mesh = BuildMesh(id);
      ASSERT_FALSE(mesh.indices.empty()) << Name(id);
      // The bounds start inside out, so the first vertex replaces both.
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (const MeshVertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], c.min[k], 1e-4f) << Name(id) << " axis " << k;
        // Both ends of each axis are compared, so a mesh that is too small fails as well as one
        // that is too large.
        EXPECT_NEAR(hi[k], c.max[k], 1e-4f) << Name(id) << " axis " << k;
      }
    }
  }
  // The cone's apex is up: its top is a single point on the axis.
  for (const MeshVertex& v : BuildMesh({Primitive::Cone, Shading::Smooth}).vertices) {
    // The bounds check above has already put the cone's top within 1e-4 of y = 1, so at least one
    // vertex passes this filter.
    if (v.position.y > 0.999f) {
      EXPECT_NEAR(glm::length(glm::vec2(v.position.x, v.position.z)), 0.0f, 1e-5f);
    }
  }
}

// Every triangle faces outwards (counter-clockwise seen from outside), or back-face culling would
// eat it; the shapes are convex around the origin, so outward means away from the origin.
TEST(MeshData, TrianglesFaceOutwardsWithUnitNormals) {
  for (MeshId id : AllMeshes()) {
    const MeshData mesh = BuildMesh(id);
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << Name(id);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
      const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
      const glm::vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
      // The cross product points to the side from which a, b, c run counter-clockwise. For (-0.5,
      // -0.5, 0), (0.5, -0.5, 0), (0.5, 0.5, 0) it is (0, 0, 1), towards +z.
      const glm::vec3 face = glm::cross(b - a, c - a);
      ASSERT_GT(glm::length(face), 0.0f) << Name(id) << " has a degenerate triangle";
      // The quad's plane passes through the origin, so the dot product used for the solids would
      // be zero whichever way it faced.
      if (id.primitive == Primitive::Quad) {
        EXPECT_GT(face.z, 0.0f) << "the quad faces +z";
      } else {
        EXPECT_GT(glm::dot(face, (a + b + c) / 3.0f), 0.0f) << Name(id) << " triangle " << i / 3;
      }
    }
    for (const MeshVertex& v : mesh.vertices) {
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << Name(id);
      ASSERT_NEAR(glm::length(v.outline), 1.0f, 1e-4f) << Name(id);
    }
  }
}

TEST(MeshData, FlatMeshesCarryFaceNormalsAndSmoothSpheresDoNot) {
  for (MeshId id : AllMeshes()) {
    if (id.shading != Shading::Flat) continue;
    const MeshData mesh = BuildMesh(id);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
      const glm::vec3 face = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
      // All three corners must carry the face's normal, which means that faces at an angle cannot
      // share a vertex. The 0.9999 bound allows a deviation of about 0.8 degrees.
      for (const MeshVertex* v : {&a, &b, &c}) {
        ASSERT_GT(glm::dot(v->normal, face), 0.9999f) << Name(id) << " triangle " << i / 3;
      }
    }
  }
  // A smooth sphere's normal is its radial direction, so neighbouring faces blend.
  for (const MeshVertex& v : BuildMesh({Primitive::Sphere, Shading::Smooth}).vertices) {
    // The sphere is centred on the origin, so a normalised position is the radial direction.
    ASSERT_GT(glm::dot(v.normal, glm::normalize(v.position)), 0.9999f);
  }
}

// The outline shell pushes vertices along their outline normal; corners repeated for hard edges
// must move together, or the shell tears open at every edge of a box.
TEST(MeshData, CornersAtOnePositionShareTheirOutlineNormal) {
  for (MeshId id : AllMeshes()) {
    const MeshData mesh = BuildMesh(id);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
      for (std::size_t k = i + 1; k < mesh.vertices.size(); ++k) {
        // Each pair is visited once and compared exactly, without tolerance: vertices at the same
        // position need identical outline normals, whatever their shading normals are.
        if (mesh.vertices[i].position == mesh.vertices[k].position) {
          ASSERT_EQ(mesh.vertices[i].outline, mesh.vertices[k].outline) << Name(id);
        }
      }
    }
  }
  const MeshData box = BuildMesh({Primitive::Box, Shading::Smooth});
  // For a corner at (0.5, 0.5, 0.5) the diagonal is about (0.577, 0.577, 0.577). A plain face
  // normal such as (1, 0, 0) would give a dot product of only 0.577 and fail.
  EXPECT_GT(glm::dot(box.vertices[0].outline, glm::normalize(box.vertices[0].position)), 0.999f)
      << "a box corner grows along its diagonal";
}

}  // namespace
