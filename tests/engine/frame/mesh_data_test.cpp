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

// The widest gap, as a fraction of the radius, between a sphere mesh's outline and its circle from
// any side: the silhouette edges (between a face turned towards the eye and one turned away) seen
// along each of many directions, and the nearest of them to the centre.
float WorstOutlineGap(const MeshData& mesh) {
  // Corners repeated for seams and facets are one point here.
  std::vector<glm::vec3> points;
  std::vector<std::uint32_t> welded;
  for (const MeshVertex& v : mesh.vertices) {
    std::uint32_t k = 0;
    while (k < points.size() && glm::length(points[k] - v.position) > 1e-5f) ++k;
    if (k == points.size()) points.push_back(v.position);
    welded.push_back(k);
  }
  struct Edge {
    std::uint32_t a, b;
    glm::vec3 n0, n1;
    int faces;
  };
  std::vector<Edge> edges;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const std::uint32_t t[3] = {welded[mesh.indices[i]], welded[mesh.indices[i + 1]], welded[mesh.indices[i + 2]]};
    const glm::vec3 n = glm::cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]);
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = std::min(t[e], t[(e + 1) % 3]), b = std::max(t[e], t[(e + 1) % 3]);
      auto found = std::find_if(edges.begin(), edges.end(), [&](const Edge& x) { return x.a == a && x.b == b; });
      if (found == edges.end()) {
        edges.push_back({a, b, n, n, 1});
      } else {
        found->n1 = n;
        ++found->faces;
      }
    }
  }
  float worst = 0.0f;
  constexpr int kDirections = 600;
  for (int d = 0; d < kDirections; ++d) {
    // Spread evenly over the sphere (a Fibonacci spiral).
    const float y = 1.0f - 2.0f * (static_cast<float>(d) + 0.5f) / kDirections;
    const float around = 2.39996323f * static_cast<float>(d);
    const glm::vec3 view(std::sqrt(1.0f - y * y) * std::cos(around), y, std::sqrt(1.0f - y * y) * std::sin(around));
    float nearest = 0.5f;
    for (const Edge& e : edges) {
      if (e.faces != 2 || (glm::dot(e.n0, view) > 0.0f) == (glm::dot(e.n1, view) > 0.0f)) continue;
      const glm::vec3 a = points[e.a] - glm::dot(points[e.a], view) * view;
      const glm::vec3 b = points[e.b] - glm::dot(points[e.b], view) * view;
      const float t = std::clamp(-glm::dot(a, b - a) / std::max(glm::dot(b - a, b - a), 1e-12f), 0.0f, 1.0f);
      nearest = std::min(nearest, glm::length(a + (b - a) * t));
    }
    worst = std::max(worst, (0.5f - nearest) * 2.0f);
  }
  return worst;
}

// The rim test above looks at the widest ring only; a sphere is seen from every side, and between
// rings a grid's quads are cut by their longer diagonals. From its worst side, at the largest size
// each level is drawn at, no sphere's outline is a pixel off its circle, and every level costs fewer
// triangles than the one before it.
TEST(MeshData, SpheresStayRoundFromEverySideAtEveryLevel) {
  for (Shading shading : {Shading::Smooth, Shading::Flat}) {
    const MeshId id{Primitive::Sphere, shading};
    std::size_t previous = BuildMesh(id, 0).indices.size();
    for (int detail = 1; detail < kMeshDetailLevels; ++detail) {
      float largest = 0.0f;
      for (float radius = 0.25f; radius < 100.0f; radius += 0.05f) {
        if (DetailForPixelRadius(id, radius) == detail) largest = radius;
      }
      const MeshData mesh = BuildMesh(id, detail);
      if (largest > 0.0f) {
        EXPECT_LT(WorstOutlineGap(mesh) * largest, 1.0f) << Name(id) << " level " << detail << " at " << largest << " px";
        EXPECT_LT(mesh.indices.size(), previous) << Name(id) << " level " << detail;
        previous = mesh.indices.size();
      }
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

// The faceted program colours a face from its triangle's last vertex, so sharing corners must keep
// every triangle where it was, wound as it was, and lead each with its own face's normal.
TEST(MeshData, SharedFacetCornersKeepEveryTriangleAndLeadWithItsFaceNormal) {
  for (Primitive p : {Primitive::Sphere, Primitive::Cylinder, Primitive::Cone, Primitive::Capsule}) {
    const MeshId id{p, Shading::Flat};
    for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
      const MeshData faceted = BuildMesh(id, detail);
      const MeshData shared = ShareFacetCorners(faceted);
      ASSERT_EQ(shared.indices.size(), faceted.indices.size()) << Name(id) << " level " << detail;
      EXPECT_LE(shared.vertices.size() * 2, faceted.vertices.size()) << Name(id) << " level " << detail;
      for (std::size_t i = 0; i < faceted.indices.size(); i += 3) {
        const glm::vec3 from[3] = {faceted.vertices[faceted.indices[i]].position,
                                   faceted.vertices[faceted.indices[i + 1]].position,
                                   faceted.vertices[faceted.indices[i + 2]].position};
        const MeshVertex* to[3] = {&shared.vertices[shared.indices[i]], &shared.vertices[shared.indices[i + 1]],
                                   &shared.vertices[shared.indices[i + 2]]};
        int turn = 0;
        while (turn < 3 && to[0]->position != from[turn]) ++turn;
        ASSERT_LT(turn, 3) << Name(id) << " level " << detail << " triangle " << i / 3;
        for (int k = 0; k < 3; ++k) {
          ASSERT_EQ(to[k]->position, from[(turn + k) % 3]) << Name(id) << " level " << detail << " triangle " << i / 3;
        }
        const glm::vec3 face = faceted.vertices[faceted.indices[i]].normal;
        ASSERT_GT(glm::dot(to[2]->normal, face), 0.99999f) << Name(id) << " level " << detail << " triangle " << i / 3;
        for (const MeshVertex* v : to) {
          const auto same = std::find_if(faceted.vertices.begin(), faceted.vertices.end(),
                                         [&](const MeshVertex& f) { return f.position == v->position; });
          ASSERT_EQ(v->outline, same->outline) << Name(id) << " level " << detail;
        }
      }
    }
  }
}

}  // namespace
