#include "engine/frame/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

using namespace engine::render;

std::string Name(MeshId id) {
  static const char* const kNames[] = {"Box", "Sphere", "Cylinder", "Cone", "Capsule", "Quad"};
  return std::string(kNames[static_cast<int>(id.primitive)]) + (id.shading == Shading::Flat ? "/flat" : "/smooth");
}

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
     for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
      const MeshId id{c.primitive, s};
      const MeshData mesh = BuildMesh(id, detail);
      ASSERT_FALSE(mesh.indices.empty()) << Name(id) << " level " << detail;
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (const MeshVertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], c.min[k], 1e-4f) << Name(id) << " level " << detail << " axis " << k;
        EXPECT_NEAR(hi[k], c.max[k], 1e-4f) << Name(id) << " level " << detail << " axis " << k;
      }
     }
    }
  }
  // The cone's apex is up: its top is a single point on the axis.
  for (const MeshVertex& v : BuildMesh({Primitive::Cone, Shading::Smooth}).vertices) {
    if (v.position.y > 0.999f) {
      EXPECT_NEAR(glm::length(glm::vec2(v.position.x, v.position.z)), 0.0f, 1e-5f);
    }
  }
}

// Every triangle faces outwards (counter-clockwise seen from outside), or back-face culling would
// eat it; the shapes are convex around the origin, so outward means away from the origin.
TEST(MeshData, TrianglesFaceOutwardsWithUnitNormals) {
  for (MeshId id : AllMeshes()) {
   for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
    SCOPED_TRACE("level " + std::to_string(detail));
    const MeshData mesh = BuildMesh(id, detail);
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << Name(id);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
      const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
      const glm::vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
      const glm::vec3 face = glm::cross(b - a, c - a);
      ASSERT_GT(glm::length(face), 0.0f) << Name(id) << " has a degenerate triangle";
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
}

// The widest gap, in pixels, between a mesh's rim (its vertices furthest from the y axis) and a true
// circle of `pixel_radius`, measured at the middle of each rim edge.
float RimGapInPixels(const MeshData& mesh, float pixel_radius) {
  auto around = [](glm::vec3 p) { return glm::length(glm::vec2(p.x, p.z)); };
  float gap = 0.0f;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    for (int e = 0; e < 3; ++e) {
      const glm::vec3 a = mesh.vertices[mesh.indices[i + e]].position;
      const glm::vec3 b = mesh.vertices[mesh.indices[i + (e + 1) % 3]].position;
      if (around(a) > 0.4999f && around(b) > 0.4999f && a != b) {
        gap = std::max(gap, (0.5f - around((a + b) * 0.5f)) * 2.0f * pixel_radius);
      }
    }
  }
  return gap;
}

// Small parts draw coarser meshes, but never so coarse that their outline visibly leaves the circle
// the full mesh draws, and boxes and quads have nothing to drop.
TEST(MeshData, DetailDropsWithSizeOnScreenWithinHalfAPixel) {
  for (MeshId id : AllMeshes()) {
    int previous = kMeshDetailLevels;
    for (float radius : {0.5f, 2.0f, 3.0f, 5.0f, 8.0f, 12.0f, 20.0f, 30.0f, 60.0f, 200.0f, 5000.0f}) {
      const int detail = DetailForPixelRadius(id, radius);
      ASSERT_GE(detail, 0);
      ASSERT_LT(detail, kMeshDetailLevels);
      if (id.primitive == Primitive::Box || id.primitive == Primitive::Quad) {
        EXPECT_EQ(detail, 0) << Name(id);
        continue;
      }
      EXPECT_LE(detail, previous) << Name(id) << " gets finer as it grows, at " << radius << " px";
      previous = detail;
      if (detail > 0) {
        EXPECT_LE(RimGapInPixels(BuildMesh(id, detail), radius), 0.5f + 1e-3f) << Name(id) << " at " << radius << " px";
      }
    }
    EXPECT_EQ(DetailForPixelRadius(id, 5000.0f), 0) << Name(id) << ": big parts keep the full mesh";
  }
  // The point of it: an eye a few pixels wide costs a fraction of a body's triangles.
  const MeshId sphere{Primitive::Sphere, Shading::Smooth};
  EXPECT_LT(BuildMesh(sphere, DetailForPixelRadius(sphere, 3.0f)).indices.size() * 5,
            BuildMesh(sphere).indices.size());
  EXPECT_EQ(DetailForPixelRadius(sphere, std::numeric_limits<float>::infinity()), 0);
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
      for (const MeshVertex* v : {&a, &b, &c}) {
        ASSERT_GT(glm::dot(v->normal, face), 0.9999f) << Name(id) << " triangle " << i / 3;
      }
    }
  }
  // A smooth sphere's normal is its radial direction, so neighbouring faces blend.
  for (const MeshVertex& v : BuildMesh({Primitive::Sphere, Shading::Smooth}).vertices) {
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
        if (mesh.vertices[i].position == mesh.vertices[k].position) {
          ASSERT_EQ(mesh.vertices[i].outline, mesh.vertices[k].outline) << Name(id);
        }
      }
    }
  }
  const MeshData box = BuildMesh({Primitive::Box, Shading::Smooth});
  EXPECT_GT(glm::dot(box.vertices[0].outline, glm::normalize(box.vertices[0].position)), 0.999f)
      << "a box corner grows along its diagonal";
}

}  // namespace
