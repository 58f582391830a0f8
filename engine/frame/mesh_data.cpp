#include "engine/frame/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

namespace engine::render {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Tessellation {
  int segments;  // around the y axis
  int rings;     // from pole to pole (spheres and capsules)
};

// Per level of detail; the flat ones start coarse on purpose (the facets are the look). Segments
// stay multiples of four so every level keeps the full width on x and z, and rings at least half
// the segments so the outline from the side is as round as from above.
constexpr Tessellation kSmoothLevels[kMeshDetailLevels] = {{24, 14}, {16, 10}, {12, 8}, {8, 4}};
// The flat ones' second level repeats their third for every shape but the sphere, which has its own.
constexpr Tessellation kFlatLevels[kMeshDetailLevels] = {{12, 8}, {8, 4}, {8, 4}, {4, 2}};

// The smooth sphere's own levels, after the geodesic full mesh: octahedral spheres cut 5 and 4 times
// along each edge (200 and 128 triangles, where the grids of 16 x 10 and 12 x 8 took 288 and 168),
// then the grid of 8 x 4. 0 is a latitude-longitude level.
constexpr int kSmoothSphereOctahedron[kMeshDetailLevels] = {0, 5, 4, 0};
// What the level-of-detail rule counts an octahedral level's outline as: the sagitta, as a fraction
// of the radius, of the rim of a latitude-longitude grid as round as it. Seen from its worst side an
// octahedral sphere of frequency 5 misses the circle by 0.0334 of its radius and one of 4 by 0.0454;
// a grid misses it by about 1.6 times its rim's sagitta from its own worst side (its quads' diagonals
// are longer than its rim's edges), so they count as rims of 0.0209 and 0.0284. The mesh tests
// measure both figures from the meshes.
constexpr float kSmoothSphereOutline[kMeshDetailLevels] = {0.0f, 0.0209f, 0.0284f, 0.0f};
// The flat sphere keeps its grids, whose facets are its look, where they show; between the 12 x 8 grid
// (168 triangles) and the 8 x 4 (48) it has an octahedron cut 3 times along each edge (72), which
// from its worst side misses the circle by 0.0781 of its radius, so it counts as a rim of 0.0488:
// drawn below about 10 pixels, where a part's facets are a pixel or two across.
constexpr int kFlatSphereOctahedron[kMeshDetailLevels] = {0, 3, 0, 0};
constexpr float kFlatSphereOutline[kMeshDetailLevels] = {0.0f, 0.0488f, 0.0f, 0.0f};

Tessellation TessellationFor(Shading shading, int detail) {
  return shading == Shading::Smooth ? kSmoothLevels[detail] : kFlatLevels[detail];
}

// A polygon of `segments` sides in a circle of `radius` pixels misses the circle by this much.
float Sagitta(int segments, float radius) {
  return radius * (1.0f - std::cos(kPi / static_cast<float>(segments)));
}

// How far the rim of level `detail` of `id` misses the circle of a part `radius` pixels wide.
float RimGap(MeshId id, int detail, float radius) {
  if (id.primitive == Primitive::Sphere && id.shading == Shading::Smooth && kSmoothSphereOctahedron[detail] > 0) {
    return kSmoothSphereOutline[detail] * radius;
  }
  if (id.primitive == Primitive::Sphere && id.shading == Shading::Flat && kFlatSphereOctahedron[detail] > 0) {
    return kFlatSphereOutline[detail] * radius;
  }
  return Sagitta(TessellationFor(id.shading, detail).segments, radius);
}

std::uint16_t AddVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal) {
  mesh.vertices.push_back({position, glm::normalize(normal)});
  return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
}

void AddTriangle(MeshData& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

void AddBox(MeshData& mesh) {
  // Each face: its normal and two axes spanning it, chosen so (u x v) == normal.
  struct Face {
    glm::vec3 normal, u, v;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    const glm::vec3 c = f.normal * 0.5f;
    const auto a = AddVertex(mesh, c - f.u * 0.5f - f.v * 0.5f, f.normal);
    const auto b = AddVertex(mesh, c + f.u * 0.5f - f.v * 0.5f, f.normal);
    const auto d = AddVertex(mesh, c + f.u * 0.5f + f.v * 0.5f, f.normal);
    const auto e = AddVertex(mesh, c - f.u * 0.5f + f.v * 0.5f, f.normal);
    AddTriangle(mesh, a, b, d);
    AddTriangle(mesh, a, d, e);
  }
}

void AddQuad(MeshData& mesh) {
  const glm::vec3 n{0, 0, 1};
  const auto a = AddVertex(mesh, {-0.5f, -0.5f, 0}, n);
  const auto b = AddVertex(mesh, {0.5f, -0.5f, 0}, n);
  const auto c = AddVertex(mesh, {0.5f, 0.5f, 0}, n);
  const auto d = AddVertex(mesh, {-0.5f, 0.5f, 0}, n);
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

// Joins ring `r0` and ring `r1` (each `segments + 1` vertices, the seam repeated) with quads.
void StitchRings(MeshData& mesh, std::uint16_t r0, std::uint16_t r1, int segments) {
  for (int j = 0; j < segments; ++j) {
    const auto a = static_cast<std::uint16_t>(r0 + j);
    const auto b = static_cast<std::uint16_t>(r0 + j + 1);
    const auto c = static_cast<std::uint16_t>(r1 + j + 1);
    const auto d = static_cast<std::uint16_t>(r1 + j);
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
  }
}

glm::vec3 Around(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }

// A latitude-longitude sphere of radius 0.5. For a capsule the upper half is lifted and the lower
// half lowered by `half_gap`, and the equator ring is doubled so the straight middle joins them.
void AddRoundBody(MeshData& mesh, Tessellation t, float half_gap) {
  const bool capsule = half_gap > 0.0f;
  std::vector<std::uint16_t> ring_starts;
  for (int i = 0; i <= t.rings; ++i) {
    const float theta = kPi * static_cast<float>(i) / static_cast<float>(t.rings);
    const int copies = (capsule && i * 2 == t.rings) ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      float lift = 0.0f;
      if (capsule) {
        const bool upper = i * 2 < t.rings || (i * 2 == t.rings && copy == 0);
        lift = upper ? half_gap : -half_gap;
      }
      ring_starts.push_back(static_cast<std::uint16_t>(mesh.vertices.size()));
      for (int j = 0; j <= t.segments; ++j) {
        const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(t.segments);
        const glm::vec3 n = Around(phi) * std::sin(theta) + glm::vec3(0, std::cos(theta), 0);
        AddVertex(mesh, n * 0.5f + glm::vec3(0, lift, 0), n);
      }
    }
  }
  for (std::size_t r = 0; r + 1 < ring_starts.size(); ++r) {
    StitchRings(mesh, ring_starts[r], ring_starts[r + 1], t.segments);
  }
}

// A sphere of radius 0.5 from a polyhedron whose faces are cut into `frequency`^2 triangles pushed
// out onto the sphere. Points on shared edges are made once per face; the same spot rounds to the
// same key. With `even_arcs` a face's points are spread by the sine of their barycentric weights,
// which cuts every edge of the polyhedron into equal arcs instead of crowding the middle.
void AddSubdividedSphere(MeshData& mesh, std::span<const glm::vec3> corners, std::span<const std::array<int, 3>> faces,
                         int frequency, bool even_arcs) {
  std::vector<std::pair<glm::ivec3, std::uint16_t>> made;
  auto vertex = [&](glm::vec3 p) {
    const glm::vec3 n = glm::normalize(p);
    const glm::ivec3 key = glm::ivec3(glm::round(n * 1e5f));
    for (const auto& [k, index] : made)
      if (k == key) return index;
    const std::uint16_t index = AddVertex(mesh, n * 0.5f, n);
    made.emplace_back(key, index);
    return index;
  };
  const int f = frequency;
  auto arc = [&](int i) { return std::sin(0.5f * kPi * static_cast<float>(i) / static_cast<float>(f)); };
  std::vector<std::uint16_t> grid(static_cast<std::size_t>((f + 1) * (f + 1)));
  for (const auto& face : faces) {
    const glm::vec3 a = corners[static_cast<std::size_t>(face[0])], b = corners[static_cast<std::size_t>(face[1])],
                    c = corners[static_cast<std::size_t>(face[2])];
    for (int i = 0; i <= f; ++i)
      for (int j = 0; i + j <= f; ++j)
        grid[static_cast<std::size_t>(i * (f + 1) + j)] =
            even_arcs ? vertex(a * arc(i) + b * arc(j) + c * arc(f - i - j))
                      : vertex((a * static_cast<float>(i) + b * static_cast<float>(j) + c * static_cast<float>(f - i - j)) /
                               static_cast<float>(f));
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(i * (f + 1) + j)]; };
    for (int i = 0; i < f; ++i)
      for (int j = 0; i + j < f; ++j) {
        AddTriangle(mesh, at(i, j), at(i + 1, j), at(i, j + 1));
        if (i + j + 1 < f) AddTriangle(mesh, at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
      }
  }
}

// The full smooth sphere: an icosahedron's near-equal triangles everywhere, where a
// latitude-longitude grid crowds them at the poles, so the same closeness to the true sphere takes
// about half as many. With an even frequency the six points on the axes are vertices, so the sphere
// keeps its full width along x, y and z.
void AddGeodesicSphere(MeshData& mesh, int frequency) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  const glm::vec3 corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const std::array<int, 3> faces[20] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  AddSubdividedSphere(mesh, corners, faces, frequency, /*even_arcs=*/false);
}

// The smooth sphere's middle levels: an octahedron's eight faces, cut into equal arcs. Its corners
// are the six points on the axes at any frequency (the icosahedron's need an even one, and its next
// even frequency below the full mesh's 4 is 2, far too coarse), and it has none of a grid's slivers
// at the poles, so it is as round as the grid it replaces at two thirds of the triangles or fewer.
void AddOctahedralSphere(MeshData& mesh, int frequency) {
  const glm::vec3 corners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const std::array<int, 3> faces[8] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                       {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  AddSubdividedSphere(mesh, corners, faces, frequency, /*even_arcs=*/true);
}

// A disc of radius 0.5 at height y facing `normal_y` (+1 up, -1 down).
void AddCap(MeshData& mesh, int segments, float y, float normal_y) {
  const glm::vec3 n{0, normal_y, 0};
  const auto centre = AddVertex(mesh, {0, y, 0}, n);
  const auto first = static_cast<std::uint16_t>(mesh.vertices.size());
  for (int j = 0; j <= segments; ++j) {
    AddVertex(mesh, Around(2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments)) * 0.5f +
                        glm::vec3(0, y, 0),
              n);
  }
  for (int j = 0; j < segments; ++j) {
    AddTriangle(mesh, centre, static_cast<std::uint16_t>(first + j), static_cast<std::uint16_t>(first + j + 1));
  }
}

void AddCylinder(MeshData& mesh, Tessellation t) {
  const auto bottom = static_cast<std::uint16_t>(mesh.vertices.size());
  for (int j = 0; j <= t.segments; ++j) {
    const glm::vec3 n = Around(2.0f * kPi * static_cast<float>(j) / static_cast<float>(t.segments));
    AddVertex(mesh, n * 0.5f + glm::vec3(0, -1, 0), n);
  }
  const auto top = static_cast<std::uint16_t>(mesh.vertices.size());
  for (int j = 0; j <= t.segments; ++j) {
    const glm::vec3 n = Around(2.0f * kPi * static_cast<float>(j) / static_cast<float>(t.segments));
    AddVertex(mesh, n * 0.5f + glm::vec3(0, 1, 0), n);
  }
  StitchRings(mesh, top, bottom, t.segments);
  AddCap(mesh, t.segments, 1.0f, 1.0f);
  AddCap(mesh, t.segments, -1.0f, -1.0f);
}

void AddCone(MeshData& mesh, Tessellation t) {
  // The side's normal leans up by the slope: radius 0.5 over height 2.
  for (int j = 0; j < t.segments; ++j) {
    const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(t.segments);
    const float a1 = 2.0f * kPi * static_cast<float>(j + 1) / static_cast<float>(t.segments);
    const float am = (a0 + a1) * 0.5f;
    auto slant = [](float angle) { return Around(angle) * 2.0f + glm::vec3(0, 0.5f, 0); };
    const auto apex = AddVertex(mesh, {0, 1, 0}, slant(am));
    const auto b0 = AddVertex(mesh, Around(a0) * 0.5f + glm::vec3(0, -1, 0), slant(a0));
    const auto b1 = AddVertex(mesh, Around(a1) * 0.5f + glm::vec3(0, -1, 0), slant(a1));
    AddTriangle(mesh, apex, b1, b0);
  }
  AddCap(mesh, t.segments, -1.0f, -1.0f);
}

// Makes every triangle face the way its vertex normals point and drops slivers (the poles of the
// latitude-longitude grid), so the builders above need not get each winding right by hand.
void FixWindings(MeshData& mesh) {
  std::vector<std::uint16_t> kept;
  kept.reserve(mesh.indices.size());
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::uint16_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    const MeshVertex& va = mesh.vertices[a];
    const MeshVertex& vb = mesh.vertices[b];
    const MeshVertex& vc = mesh.vertices[c];
    const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::length(face) < 1e-7f) {
      continue;
    }
    if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) {
      std::swap(b, c);
    }
    kept.insert(kept.end(), {a, b, c});
  }
  mesh.indices = std::move(kept);
}

// One vertex per triangle corner, each with the triangle's own normal.
MeshData Facet(const MeshData& smooth) {
  MeshData flat;
  flat.vertices.reserve(smooth.indices.size());
  flat.indices.reserve(smooth.indices.size());
  for (std::size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
    const glm::vec3 a = smooth.vertices[smooth.indices[i]].position;
    const glm::vec3 b = smooth.vertices[smooth.indices[i + 1]].position;
    const glm::vec3 c = smooth.vertices[smooth.indices[i + 2]].position;
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (const glm::vec3& p : {a, b, c}) {
      flat.vertices.push_back({p, n});
      flat.indices.push_back(static_cast<std::uint16_t>(flat.vertices.size() - 1));
    }
  }
  return flat;
}

// The number of each vertex's position among the mesh's distinct ones, and how many there are.
// Positions match exactly where the builders repeat a corner, so grouping by bit pattern is safe.
struct Places {
  std::vector<std::size_t> of;  // per vertex
  std::size_t count = 0;
};
Places PlacesOf(const std::vector<MeshVertex>& vertices) {
  // Folding -0 into +0 keeps the seam's twin corners together.
  auto key = [&](std::size_t i) { return vertices[i].position + glm::vec3(0.0f); };
  std::vector<std::size_t> order(vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const glm::vec3 p = key(a), q = key(b);
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.z < q.z;
  });
  Places places;
  places.of.resize(vertices.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && key(order[k]) != key(order[k - 1])) ++places.count;
    places.of[order[k]] = places.count;
  }
  if (!order.empty()) ++places.count;
  return places;
}

void AddOutlineNormals(MeshData& mesh) {
  const Places places = PlacesOf(mesh.vertices);
  std::vector<glm::vec3> sums(places.count, glm::vec3(0.0f));
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) sums[places.of[i]] += mesh.vertices[i].normal;
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const glm::vec3 sum = sums[places.of[i]];
    mesh.vertices[i].outline = glm::length(sum) > 1e-6f ? glm::normalize(sum) : mesh.vertices[i].normal;
  }
}

}  // namespace

bool Faceted(MeshId id) {
  return id.shading == Shading::Flat && id.primitive != Primitive::Box && id.primitive != Primitive::Quad;
}

int SidesAround(MeshId id, int detail) {
  return TessellationFor(id.shading, std::clamp(detail, 0, kMeshDetailLevels - 1)).segments;
}

int DetailForPixelRadius(MeshId id, float pixel_radius) {
  if (id.primitive == Primitive::Box || id.primitive == Primitive::Quad || !(pixel_radius < 1e6f)) {
    return 0;
  }
  // Half a pixel off the circle hides under antialiasing; a part big enough to show its facets
  // keeps the full mesh, so faceted parts keep their look.
  int detail = 0;
  while (detail + 1 < kMeshDetailLevels && RimGap(id, detail + 1, pixel_radius) <= 0.5f) {
    ++detail;
  }
  return detail;
}

MeshData ShareFacetCorners(const MeshData& faceted) {
  const Places places = PlacesOf(faceted.vertices);
  const std::vector<std::size_t>& place = places.of;

  MeshData shared;
  shared.indices.resize(faceted.indices.size());
  // The vertices made at each position so far, each the lead corner of faces with its normal.
  std::vector<std::vector<std::uint16_t>> made(places.count);
  auto make = [&](std::size_t input, glm::vec3 normal) {
    MeshVertex v = faceted.vertices[input];
    v.normal = normal;
    shared.vertices.push_back(v);
    const auto index = static_cast<std::uint16_t>(shared.vertices.size() - 1);
    made[place[input]].push_back(index);
    return index;
  };
  const std::size_t triangles = faceted.indices.size() / 3;
  std::vector<int> lead(triangles);  // which corner of each triangle carries its normal
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint16_t* corners = &faceted.indices[3 * t];
    const glm::vec3 normal = faceted.vertices[corners[2]].normal;
    // A corner already leading a face of this normal (the other half of a quad), else one that leads
    // nothing yet, else a new vertex at the first corner.
    int chosen = -1;
    std::uint16_t vertex = 0;
    for (int c = 0; c < 3 && chosen < 0; ++c) {
      for (std::uint16_t v : made[place[corners[c]]]) {
        if (glm::dot(shared.vertices[v].normal, normal) > 1.0f - 1e-6f) {
          chosen = c;
          vertex = v;
          break;
        }
      }
    }
    for (int c = 0; c < 3 && chosen < 0; ++c) {
      if (made[place[corners[c]]].empty()) {
        chosen = c;
        vertex = make(corners[c], normal);
      }
    }
    if (chosen < 0) {
      chosen = 0;
      vertex = make(corners[0], normal);
    }
    lead[t] = chosen;
    shared.indices[3 * t + 2] = vertex;
  }
  // The other two corners, rotated so the lead comes last: the winding stays.
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint16_t* corners = &faceted.indices[3 * t];
    for (int k = 0; k < 2; ++k) {
      const std::uint16_t input = corners[(lead[t] + 1 + k) % 3];
      std::vector<std::uint16_t>& at = made[place[input]];
      shared.indices[3 * t + static_cast<std::size_t>(k)] = at.empty() ? make(input, faceted.vertices[input].normal) : at.front();
    }
  }
  return shared;
}

MeshData BuildMesh(MeshId id, int detail) {
  const int level = std::clamp(detail, 0, kMeshDetailLevels - 1);
  const Tessellation t = TessellationFor(id.shading, level);
  MeshData mesh;
  switch (id.primitive) {
    case Primitive::Box:
      AddBox(mesh);
      break;
    case Primitive::Sphere:
      // The full smooth sphere is geodesic: as close to round as the grid's, at half the triangles;
      // the middle levels octahedral.
      if (id.shading == Shading::Smooth && level == 0)
        AddGeodesicSphere(mesh, 4);
      else if (id.shading == Shading::Smooth && kSmoothSphereOctahedron[level] > 0)
        AddOctahedralSphere(mesh, kSmoothSphereOctahedron[level]);
      else if (id.shading == Shading::Flat && kFlatSphereOctahedron[level] > 0)
        AddOctahedralSphere(mesh, kFlatSphereOctahedron[level]);
      else
        AddRoundBody(mesh, t, 0.0f);
      break;
    case Primitive::Cylinder:
      AddCylinder(mesh, t);
      break;
    case Primitive::Cone:
      AddCone(mesh, t);
      break;
    case Primitive::Capsule:
      AddRoundBody(mesh, t, 0.5f);
      break;
    case Primitive::Quad:
      AddQuad(mesh);
      break;
  }
  FixWindings(mesh);
  if (Faceted(id)) {
    mesh = Facet(mesh);
  }
  AddOutlineNormals(mesh);
  if (id.primitive == Primitive::Quad) {
    // A flat card has no side to push along; grow it outwards within its plane instead.
    for (MeshVertex& v : mesh.vertices) {
      v.outline = glm::normalize(glm::vec3(v.position.x, v.position.y, 0.0f));
    }
  }
  return mesh;
}

}  // namespace engine::render
