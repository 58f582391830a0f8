#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log/log.h"
#include "engine/frame/mesh_data.h"
#include "engine/render/shader_sources.h"
#include "engine/render/texture_upload.h"
#include "engine/frame/sprite_shapes.h"

namespace engine::render {
namespace {

// Uniform slots, in the order given to ShaderProgram::Create.
enum MeshUniform {
  kMeshViewProjection,
  kMeshToLight,
  kMeshLightColor,
  kMeshSky,
  kMeshGround,
  kMeshCamera,
  // The ground program's own, after the mesh program's.
  kGroundShadowMapTransform,
  kGroundShadowPlane,
  kGroundShadowMap,
  kGroundShadowColor,
};
enum OutlineUniform { kOutlineViewProjection, kOutlineViewportSize, kOutlineWidth, kOutlineColor };
enum ShadowUniform { kShadowViewProjection, kShadowTint };
enum BillboardUniform { kBillboardView, kBillboardProjection, kBillboardSprites };
// The round and prism programs' own, after the mesh program's (which UseLitProgram sets).
enum RoundUniform { kRoundInverseViewProjection = kMeshCamera + 1, kRoundMinCoverage };

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kNormalAttribute = 1;
constexpr GLuint kOutlineAttribute = 2;
constexpr GLuint kModelAttribute = 3;  // 3..6, one column each
constexpr GLuint kColorAttribute = 7;

constexpr int kSpriteSize = 64;
// A cool dark shade rather than black: shadows on a sunny meadow read softer with a hint of sky.
constexpr glm::vec3 kShadowColor{0.13f, 0.12f, 0.20f};
// Anything this opaque draws with the opaque meshes.
constexpr float kOpaqueAlpha = 0.999f;

// A shadow quad floats this far above its height so it never fights the ground's depth (the shadow
// vertex shader adds it); ground whose top is at most this far above a shadow, and at most
// kShadowReach below it, is what the quad would lie on.
constexpr float kShadowLift = 0.01f;
constexpr float kShadowReach = 0.1f;
// A software rasterizer starts on a frame's triangles only once they are handed over (a flush)
// and this thread has recorded them; on many cores its threads then draw what came so far while
// this one records the rest. A hand-over costs a little (the driver waits on its threads a while),
// so the opaque meshes go over in two halves, after the cast bodies, and a pass of fewer than
// this many triangles in one.
constexpr std::size_t kLeastTrianglesPerHandOver = 2000;
// The shadow map's texels: a shadow's radius spans about kShadowTexels of them (the falloff is
// smooth, so bilinear filtering at that density is within a level of 255 of the exact disc), and
// one spanning fewer than kShadowMinTexels (when the shadows are spread wider than the map) is
// drawn as a quad instead.
constexpr int kShadowMapSize = 512;
constexpr float kShadowTexels = 8.0f;
constexpr float kShadowMinTexels = 6.0f;
constexpr GLenum kShadowMapUnit = GL_TEXTURE1;

glm::vec3 ToLinear(glm::vec3 srgb) { return glm::pow(glm::max(srgb, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// An instance's colour as the mesh shader lights it: linear, alpha as given. Once per draw here
// rather than once per vertex in the shader.
glm::vec4 LinearColor(const glm::vec4& srgb) { return glm::vec4(ToLinear(glm::vec3(srgb)), srgb.a); }

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// True if `m` turns right-handed into left-handed (so front faces wind the other way on screen).
bool IsMirror(const glm::mat4& m) { return glm::determinant(glm::mat3(m)) < 0.0f; }

// A mesh whose group is this is wholly out of view and not drawn; one of kRayBody is a smooth
// body drawn by rays (round, or a cylinder cast as its facets).
constexpr std::uint16_t kCulled = 0xFFFF;
constexpr std::uint16_t kRayBody = 0xFFFE;
// The least radius on screen, in pixels, of a cylinder that is cast rather than drawn as its mesh.
constexpr float kMinCastPixels = 3.0f;

// Radius of the sphere about the origin that holds the unit mesh of each primitive (sizes in
// frame_packet.h): half the cube's diagonal, the round ones' 0.5, the tall ones' half height of 1.
float UnitBound(Primitive p) {
  switch (p) {
    case Primitive::Box: return 0.8661f;
    case Primitive::Sphere: return 0.5f;
    case Primitive::Quad: return 0.7072f;
    case Primitive::Cylinder:
    case Primitive::Cone:
    case Primitive::Capsule: return 1.1181f;
  }
  return 2.0f;
}

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Create() {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  if (!renderer->Init()) {
    return nullptr;
  }
  return renderer;
}

bool SceneRenderer::Init() {
  // A lit source: its version line and defines, the shared lighting, then its body.
  auto lit = [](const char* head, const char* body) {
    return std::string("#version 300 es\n") + head + shaders::kLighting + body;
  };
  const std::string mesh_vertex = lit("", shaders::kMeshVertexBody);
  const std::string ground_vertex = lit("#define SHADOWED\n", shaders::kMeshVertexBody);
  const std::string faceted_vertex = lit("#define FACETED\n", shaders::kMeshVertexBody);
  // A cast program's sources: the shared vertex head and fragment inputs, then its own bodies.
  auto cast_vertex = [](const char* body) { return std::string("#version 300 es\n") + shaders::kCastVertexHead + body; };
  auto cast_fragment = [&lit](const char* body) {
    return lit("precision highp float;\n", (std::string(shaders::kCastFragmentHead) + body).c_str());
  };
  const std::string round_vertex = cast_vertex(shaders::kRoundVertexBody);
  const std::string round_fragment = cast_fragment(shaders::kRoundFragmentBody);
  const std::string prism_vertex = cast_vertex(shaders::kPrismVertexBody);
  const std::string prism_fragment = cast_fragment(shaders::kPrismFragmentBody);
  const std::string mesh_fragment = std::string("#version 300 es\n") + shaders::kMeshFragmentBody;
  const std::string faceted_fragment = std::string("#version 300 es\n#define FACETED\n") + shaders::kMeshFragmentBody;
  meshProgram_ = ShaderProgram::Create("mesh", mesh_vertex.c_str(), mesh_fragment.c_str(), {},
                                        {"u_view_projection", "u_to_light", "u_light_color", "u_sky", "u_ground", "u_camera"});
  facetedProgram_ = ShaderProgram::Create("faceted", faceted_vertex.c_str(), faceted_fragment.c_str(), {},
                                           {"u_view_projection", "u_to_light", "u_light_color", "u_sky", "u_ground",
                                            "u_camera"});
  groundProgram_ = ShaderProgram::Create("ground", ground_vertex.c_str(), shaders::kGroundFragment, {},
                                          {"u_view_projection", "u_to_light", "u_light_color", "u_sky", "u_ground",
                                           "u_camera", "u_shadow_map_transform", "u_shadow_plane", "u_shadow_map",
                                           "u_shadow_color"});
  outlineProgram_ = ShaderProgram::Create("outline", shaders::kOutlineVertex, shaders::kOutlineFragment, {},
                                           {"u_view_projection", "u_viewport_size", "u_width", "u_color"});
  shadowProgram_ = ShaderProgram::Create("shadow", shaders::kShadowVertex, shaders::kShadowFragment, {},
                                          {"u_view_projection", "u_color"});
  billboardProgram_ = ShaderProgram::Create("billboard", shaders::kBillboardVertex, shaders::kBillboardFragment,
                                             {}, {"u_view", "u_projection", "u_sprites"});
  roundProgram_ = ShaderProgram::Create("round", round_vertex.c_str(), round_fragment.c_str(), {},
                                          {"u_view_projection", "u_to_light", "u_light_color", "u_sky", "u_ground",
                                           "u_camera", "u_inverse_view_projection", "u_min_coverage"});
  prismProgram_ = ShaderProgram::Create("prism", prism_vertex.c_str(), prism_fragment.c_str(), {},
                                          {"u_view_projection", "u_to_light", "u_light_color", "u_sky", "u_ground",
                                           "u_camera", "u_inverse_view_projection", "u_min_coverage"});
  if (!meshProgram_ || !facetedProgram_ || !groundProgram_ || !outlineProgram_ || !shadowProgram_ || !billboardProgram_ ||
      !roundProgram_ || !prismProgram_) {
    return false;
  }

  glGenBuffers(1, &instanceBuffer_);
  for (int p = 0; p < kPrimitiveCount; ++p) {
    for (int s = 0; s < 2; ++s) {
     for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
      const MeshId id{static_cast<Primitive>(p), static_cast<Shading>(s)};
      GpuMesh& mesh = meshes_[static_cast<std::size_t>(id.Index() * kMeshDetailLevels + detail)];
      // Faceted shapes share their corners and take each face's colour from its lead corner.
      mesh.faceted = Faceted(id);
      const MeshData data = mesh.faceted ? ShareFacetCorners(BuildMesh(id, detail)) : BuildMesh(id, detail);
      glGenVertexArrays(1, &mesh.vao);
      glBindVertexArray(mesh.vao);
      glGenBuffers(1, &mesh.vertices);
      glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
      glGenBuffers(1, &mesh.indices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                   data.indices.data(), GL_STATIC_DRAW);
      mesh.index_count = static_cast<GLsizei>(data.indices.size());
      const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
      glEnableVertexAttribArray(kPositionAttribute);
      glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(kNormalAttribute);
      glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(kOutlineAttribute);
      glVertexAttribPointer(kOutlineAttribute, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, outline)));
      for (GLuint a = kModelAttribute; a <= kColorAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      PointInstances(mesh.vao, 0);
     }
    }
  }

  // Shadows and billboards are instanced squares drawn as a strip.
  const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glGenBuffers(1, &cornerBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);

  shadowVao_ = MakeSquareVao(shadowBuffer_, sizeof(ShadowInstance),
                              {{4, offsetof(ShadowInstance, centre_radius)}, {1, offsetof(ShadowInstance, strength)}});
  billboardVao_ = MakeSquareVao(billboardBuffer_, sizeof(BillboardInstance),
                                 {{4, offsetof(BillboardInstance, centre_size)},
                                  {4, offsetof(BillboardInstance, color)},
                                  {1, offsetof(BillboardInstance, shape)}});
  for (CastBodies& cast : cast_) {
    cast.vao = MakeSquareVao(cast.buffer, sizeof(RayInstance),
                             {{4, offsetof(RayInstance, model)},
                              {4, offsetof(RayInstance, model) + sizeof(glm::vec4)},
                              {4, offsetof(RayInstance, model) + 2 * sizeof(glm::vec4)},
                              {4, offsetof(RayInstance, model) + 3 * sizeof(glm::vec4)},
                              {4, offsetof(RayInstance, color)},
                              {4, offsetof(RayInstance, shape)}});
  }
  glBindVertexArray(0);

  std::vector<std::uint8_t> layers;
  for (int shape = 0; shape < kSpriteShapeCount; ++shape) {
    const std::vector<std::uint8_t> alpha = BuildSpriteAlpha(static_cast<SpriteShape>(shape), kSpriteSize);
    layers.insert(layers.end(), alpha.begin(), alpha.end());
  }
  sprites_ = UploadTexture2DArray(GL_R8, GL_RED, kSpriteSize, kSpriteSize, kSpriteShapeCount, layers.data());

  // Sampled past its edges (the ground reaches far beyond the shadows), where it stays zero.
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kShadowMapSize) * kShadowMapSize, 0);
  glGenTextures(2, shadowMaps_);
  for (GLuint map : shadowMaps_) {
    glBindTexture(GL_TEXTURE_2D, map);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kShadowMapSize, kShadowMapSize, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  shadowLight_.reserve(zeros.size());
  shadowColumn_.resize(kShadowMapSize);
  shadowTexels_.reserve(zeros.size());
  return true;
}

SceneRenderer::~SceneRenderer() {
  for (GpuMesh& mesh : meshes_) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertices);
    glDeleteBuffers(1, &mesh.indices);
  }
  glDeleteVertexArrays(1, &shadowVao_);
  glDeleteVertexArrays(1, &billboardVao_);
  for (CastBodies& cast : cast_) {
    glDeleteVertexArrays(1, &cast.vao);
    glDeleteBuffers(1, &cast.buffer);
  }
  const GLuint buffers[] = {instanceBuffer_, cornerBuffer_, shadowBuffer_, billboardBuffer_};
  glDeleteBuffers(4, buffers);
  glDeleteTextures(1, &sprites_);
  glDeleteTextures(2, shadowMaps_);
}

bool SceneRenderer::Valid(MeshId id) {
  if (static_cast<int>(id.primitive) < kPrimitiveCount && static_cast<int>(id.shading) < 2) {
    return true;
  }
  if (!warnedBadMesh_) {
    warnedBadMesh_ = true;
    LogWarning("render", "mesh draw with an unknown mesh id " + std::to_string(static_cast<int>(id.primitive)) + "/" +
                             std::to_string(static_cast<int>(id.shading)) + " skipped");
  }
  return false;
}

float SceneRenderer::BoundRadius(const MeshDraw& draw) {
  const glm::mat4& m = draw.model;
  const float scale = std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                                          glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
  return UnitBound(draw.mesh.primitive) * scale;
}

bool SceneRenderer::InView(const MeshDraw& draw, float radius) const {
  const glm::vec4 centre(glm::vec3(draw.model[3]), 1.0f);
  for (const glm::vec4& plane : frustum_) {
    if (glm::dot(plane, centre) < -radius) return false;
  }
  return true;
}

float SceneRenderer::PixelRadius(const MeshDraw& draw) const {
  // The part's radius around its axis on screen, from its centre's distance.
  const glm::mat4& m = draw.model;
  float radius = std::max(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[2])));
  if (draw.mesh.primitive == Primitive::Sphere) {
    radius = std::max(radius, glm::length(glm::vec3(m[1])));
  }
  const float w = (viewProjection_ * m[3]).w;
  // Near or behind the camera, and with no perspective to go by, the full mesh is always right.
  return w > 1e-3f ? 0.5f * radius * pixelsPerUnit_ / w : 1e9f;
}

int SceneRenderer::DetailOf(const MeshDraw& draw) const { return DetailForPixelRadius(draw.mesh, PixelRadius(draw)); }

int SceneRenderer::GroupOf(const MeshDraw& draw) const {
  return ((draw.mesh.Index() * kMeshDetailLevels + DetailOf(draw)) * 2 + (IsMirror(draw.model) ? 1 : 0)) * 2;
}

GLuint SceneRenderer::MakeSquareVao(GLuint& instance_buffer, std::size_t stride,
                                    std::initializer_list<InstanceAttribute> attributes) const {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &instance_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
  GLuint location = 1;
  for (const InstanceAttribute& a : attributes) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), Offset(a.offset));
    glVertexAttribDivisor(location, 1);
    ++location;
  }
  return vao;
}

void SceneRenderer::PointInstances(GLuint vao, std::uint32_t first) const {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(kModelAttribute + column, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(base + offsetof(Instance, model) + column * sizeof(glm::vec4)));
  }
  glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(Instance, color)));
}

void SceneRenderer::Upload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
  }
  // Orphaning the old store lets the driver keep drawing from it while we fill the new one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

int SceneRenderer::DrawBatches(std::uint32_t first_batch, std::uint32_t count, bool pick_program) {
  int draws = 0;
  int program = -1;  // 0 mesh, 1 ground, 2 faceted
  for (std::uint32_t b = first_batch; b < first_batch + count; ++b) {
    const Batch& batch = batches_[b];
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(batch.mesh)];
    const int wanted = batch.shadowed ? 1 : mesh.faceted ? 2 : 0;
    if (pick_program && program != wanted) {
      program = wanted;
      if (wanted == 1) {
        UseGroundProgram();
      } else {
        UseLitProgram(wanted == 2 ? *facetedProgram_ : *meshProgram_);
      }
    }
    PointInstances(mesh.vao, batch.first);
    glFrontFace(batch.mirrored != viewMirrored_ ? GL_CW : GL_CCW);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++draws;
    // The outline's two passes over the same few parts are not worth a hand-over.
    if (pick_program) {
      trianglesRecorded_ += static_cast<std::size_t>(mesh.index_count / 3) * batch.count;
      if (trianglesRecorded_ >= handOverAt_) HandOver();
    }
  }
  return draws;
}

void SceneRenderer::HandOver() {
  glFlush();
  trianglesRecorded_ = 0;
}

int SceneRenderer::Draw(const CameraPass& pass, glm::vec2 viewport_size, float pixel_scale, PassTarget target) {
  BeginPass(pass, viewport_size);
  rayBodies_ = target.rayBodies && near_ > 0.0f;
  PlanShadows(pass);
  BatchMeshes(pass);
  BatchOutlines(pass, pixel_scale);
  if (!instances_.empty()) {
    Upload(instanceBuffer_, instanceCapacity_, instances_.data(), instances_.size() * sizeof(Instance));
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);

  int draws = 0;
  // The cast bodies first: they write their own depth, so nothing spares them the work behind
  // other things, while the meshes after them skip what the bodies hide.
  const int cast_draws = DrawRayBodies(target.multisampled);
  if (cast_draws > 0) HandOver();
  draws += cast_draws;
  if (opaqueBatches_ > 0) {
    draws += DrawBatches(0, opaqueBatches_, /*pick_program=*/true);
  }

  // Everything after the opaque meshes blends and leaves depth alone. Alpha accumulates as
  // coverage, so an icon's transparent background ends up with correct premultiplied edges.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  draws += DrawShadows(pass);
  draws += DrawOutlines(viewport_size);
  if (blendedBatches_ > 0) {
    draws += DrawBatches(blendedFirst_, blendedBatches_, /*pick_program=*/true);
  }
  draws += DrawBillboards(pass);

  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  return draws;
}

void SceneRenderer::BeginPass(const CameraPass& pass, glm::vec2 viewport_size) {
  trianglesRecorded_ = 0;
  instances_.clear();
  batches_.clear();
  outlines_.clear();
  for (CastBodies& cast : cast_) cast.instances.clear();

  viewMirrored_ = IsMirror(pass.view);
  viewProjection_ = pass.projection * pass.view;
  // The six clip planes (-w <= x, y, z <= w) as world-space planes.
  const glm::mat4 t = glm::transpose(viewProjection_);
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    const float length = glm::length(glm::vec3(planes[i]));
    // A degenerate projection has no plane to cull against: one that keeps everything.
    frustum_[i] = length > 1e-12f ? planes[i] / length : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
  }
  // Pixels per world unit at clip w of 1, along the sharper of the two screen axes.
  pixelsPerUnit_ = std::max(std::abs(pass.projection[0][0]) * viewport_size.x,
                              std::abs(pass.projection[1][1]) * viewport_size.y) * 0.5f;

  // A perspective projection's near distance (its -z row gives w = -z_view); 0 for any other.
  const glm::mat4& p = pass.projection;
  near_ = 0.0f;
  if (p[2][3] == -1.0f && p[3][3] == 0.0f && p[0][3] == 0.0f && p[1][3] == 0.0f && p[2][2] != 1.0f) {
    near_ = std::max(p[3][2] / (p[2][2] - 1.0f), 0.0f);
  }
  camera_ = glm::vec3(glm::inverse(pass.view)[3]);
  toLight_ = -pass.lights.sun.direction;
  toLight_ = glm::length(toLight_) > 1e-6f ? glm::normalize(toLight_) : glm::vec3(0.0f, 1.0f, 0.0f);
  lightColor_ = ToLinear(pass.lights.sun.color) * std::max(pass.lights.sun.intensity, 0.0f);
  sky_ = ToLinear(pass.lights.ambient.sky);
  ground_ = ToLinear(pass.lights.ambient.ground);
}

void SceneRenderer::BatchMeshes(const CameraPass& pass) {
  // Opaque meshes grouped by mesh id, level of detail and mirroring: one instanced draw per group.
  // They go near to far by the far side of their bounds, within a group and from group to group
  // (by each group's nearest), so the ground under everything comes last and most of it fails the
  // depth test instead of being coloured and then covered.
  constexpr int kGroups = kMeshCount * kMeshDetailLevels * 4;
  std::array<std::uint32_t, kGroups> counts{};
  order_.clear();        // blended ones: (view depth, index)
  opaqueOrder_.clear();  // (distance ahead of the camera to the far side, index)
  groups_.resize(pass.meshes.size());
  for (std::size_t i = 0; i < pass.meshes.size(); ++i) {
    const MeshDraw& draw = pass.meshes[i];
    groups_[i] = kCulled;
    if (!Valid(draw.mesh)) continue;
    const float radius = BoundRadius(draw);
    if (!InView(draw, radius)) continue;
    const float depth = (pass.view * draw.model[3]).z;
    if (draw.color.a < kOpaqueAlpha) {
      groups_[i] = static_cast<std::uint16_t>(GroupOf(draw) + shadowed_[i]);
      order_.emplace_back(depth, static_cast<std::uint32_t>(i));
    } else if (RayBody(draw, radius, depth)) {
      groups_[i] = kRayBody;
      opaqueOrder_.emplace_back(radius - depth, static_cast<std::uint32_t>(i));
    } else {
      groups_[i] = static_cast<std::uint16_t>(GroupOf(draw) + shadowed_[i]);
      opaqueOrder_.emplace_back(radius - depth, static_cast<std::uint32_t>(i));
      ++counts[groups_[i]];
    }
  }
  std::sort(opaqueOrder_.begin(), opaqueOrder_.end());
  std::array<std::uint32_t, kGroups> cursor{};
  std::uint32_t total = 0;
  std::size_t triangles = 0;
  for (int g = 0; g < kGroups; ++g) {
    cursor[static_cast<std::size_t>(g)] = total;
    if (counts[static_cast<std::size_t>(g)] > 0) {
      batches_.push_back({g / 4, (g / 2) % 2 == 1, g % 2 == 1, total, counts[static_cast<std::size_t>(g)]});
      triangles += static_cast<std::size_t>(meshes_[static_cast<std::size_t>(g / 4)].index_count / 3) *
                   counts[static_cast<std::size_t>(g)];
    }
    total += counts[static_cast<std::size_t>(g)];
  }
  opaqueBatches_ = static_cast<std::uint32_t>(batches_.size());
  handOverAt_ = std::max(triangles / 2, kLeastTrianglesPerHandOver);
  instances_.resize(total);
  std::array<float, kGroups> nearest{};
  nearest.fill(std::numeric_limits<float>::infinity());
  for (const auto& [far_side, index] : opaqueOrder_) {
    const MeshDraw& draw = pass.meshes[index];
    const std::uint16_t group = groups_[index];
    if (group == kRayBody) {
      const Primitive p = draw.mesh.primitive;
      if (p == Primitive::Sphere || p == Primitive::Capsule) {
        // Half-scale units: a capsule's end spheres are at y = +-1, a sphere's at its middle.
        const float half_length = p == Primitive::Capsule ? 1.0f : 0.0f;
        cast_[kRoundCast].instances.push_back({draw.model, LinearColor(draw.color), glm::vec4(half_length, 0.0f, 0.0f, 0.0f)});
      } else {
        // As many sides as the mesh it stands in for would have at its size.
        const auto sides = static_cast<float>(SidesAround(draw.mesh, DetailOf(draw)));
        cast_[kPrismCast].instances.push_back({draw.model, LinearColor(draw.color), glm::vec4(sides, 0.0f, 0.0f, 0.0f)});
      }
      continue;
    }
    nearest[group] = std::min(nearest[group], far_side);
    instances_[cursor[group]++] = {draw.model, LinearColor(draw.color)};
  }
  auto group_of = [](const Batch& batch) {
    return static_cast<std::size_t>((batch.mesh * 2 + (batch.mirrored ? 1 : 0)) * 2 + (batch.shadowed ? 1 : 0));
  };
  std::sort(batches_.begin(), batches_.end(), [&](const Batch& a, const Batch& b) {
    const float ka = nearest[group_of(a)];
    const float kb = nearest[group_of(b)];
    return ka != kb ? ka < kb : a.first < b.first;
  });

  // Blended meshes far to near (view space looks down -z, so the most negative z comes first),
  // in runs of one mesh id.
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  blendedFirst_ = static_cast<std::uint32_t>(batches_.size());
  for (const auto& [depth, index] : order_) {
    AppendToRun(blendedFirst_, groups_[index], pass.meshes[index]);
  }
  blendedBatches_ = static_cast<std::uint32_t>(batches_.size()) - blendedFirst_;
}

bool SceneRenderer::RayBody(const MeshDraw& draw, float radius, float depth) const {
  const Primitive p = draw.mesh.primitive;
  // Wholly ahead of the eye, with room to spare: the outline's rectangle needs the eye's plane
  // clear of the body.
  if (!rayBodies_ || draw.mesh.shading != Shading::Smooth || -depth - radius <= 1.5f * near_) return false;
  const glm::mat3 m(draw.model);
  const float det = glm::determinant(m);
  if (std::abs(det) <= 1e-12f) return false;
  if (p == Primitive::Sphere || p == Primitive::Capsule) return true;
  if (p != Primitive::Cylinder) return false;
  // A cylinder is cast only as a post or a leg at least a few pixels across, seen from well off
  // its axis: a disc, or a post seen down its length, shows the eye its sides nearly edge-on,
  // where how long a ray stays inside the prism (which smooths its edges) jumps from pixel to
  // pixel, and a thinner one would come out paler than its mesh's samples draw it.
  if (2.0f * glm::length(m[1]) < std::max(glm::length(m[0]), glm::length(m[2])) ||
      PixelRadius(draw) < kMinCastPixels) {
    return false;
  }
  const glm::vec3 eye = glm::inverse(m) * (camera_ - glm::vec3(draw.model[3]));
  return glm::length(glm::vec2(eye.x, eye.z)) >= 0.5f * std::abs(eye.y);
}

void SceneRenderer::AppendToRun(std::uint32_t run_start, int group, const MeshDraw& draw) {
  const int mesh = group / 4;
  const bool mirrored = (group / 2) % 2 == 1;
  if (batches_.size() > run_start && batches_.back().mesh == mesh && batches_.back().mirrored == mirrored) {
    ++batches_.back().count;
  } else {
    batches_.push_back({mesh, mirrored, false, static_cast<std::uint32_t>(instances_.size()), 1});
  }
  instances_.push_back({draw.model, LinearColor(draw.color)});
}

void SceneRenderer::BatchOutlines(const CameraPass& pass, float pixel_scale) {
  // Each object's parts grouped by mesh id.
  for (const OutlineDraw& outline : pass.outlines) {
    if (static_cast<std::size_t>(outline.firstPart) + outline.partCount > pass.outlineParts.size()) {
      if (!warnedBadOutline_) {
        warnedBadOutline_ = true;
        LogWarning("render", "outline refers past the end of its pass's outline parts; skipped");
      }
      continue;
    }
    const auto first_batch = static_cast<std::uint32_t>(batches_.size());
    // The parts pick their level of detail as the meshes do, so the shell hugs what was drawn.
    partOrder_.clear();
    for (std::uint32_t p = outline.firstPart; p < outline.firstPart + outline.partCount; ++p) {
      if (Valid(pass.outlineParts[p].mesh)) {
        partOrder_.emplace_back(static_cast<std::uint16_t>(GroupOf(pass.outlineParts[p])), p);
      }
    }
    std::sort(partOrder_.begin(), partOrder_.end());
    for (const auto& [group, p] : partOrder_) {
      AppendToRun(first_batch, group, pass.outlineParts[p]);
    }
    outlines_.push_back({first_batch, static_cast<std::uint32_t>(batches_.size()) - first_batch, outline.color,
                         outline.width * pixel_scale});
  }
}

// The ground's program is the mesh program with its shadow map, the faceted one takes each face's
// colour from its lead corner, the round one casts rays: all four light the same way.
void SceneRenderer::UseLitProgram(const ShaderProgram& program) const {
  program.Use();
  glUniformMatrix4fv(program.Location(kMeshViewProjection), 1, GL_FALSE, glm::value_ptr(viewProjection_));
  glUniform3fv(program.Location(kMeshToLight), 1, glm::value_ptr(toLight_));
  glUniform3fv(program.Location(kMeshLightColor), 1, glm::value_ptr(lightColor_));
  glUniform3fv(program.Location(kMeshSky), 1, glm::value_ptr(sky_));
  glUniform3fv(program.Location(kMeshGround), 1, glm::value_ptr(ground_));
  glUniform3fv(program.Location(kMeshCamera), 1, glm::value_ptr(camera_));
}

void SceneRenderer::UseGroundProgram() const {
  UseLitProgram(*groundProgram_);
  glUniform4fv(groundProgram_->Location(kGroundShadowMapTransform), 1, glm::value_ptr(shadowMapTransform_));
  glUniform1f(groundProgram_->Location(kGroundShadowPlane), shadowPlane_);
  glUniform3fv(groundProgram_->Location(kGroundShadowColor), 1, glm::value_ptr(kShadowColor));
  glUniform1i(groundProgram_->Location(kGroundShadowMap), static_cast<GLint>(kShadowMapUnit - GL_TEXTURE0));
  glActiveTexture(kShadowMapUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::PlanShadows(const CameraPass& pass) {
  receivers_.clear();
  mappedShadows_.clear();
  quadShadows_.clear();
  shadowed_.assign(pass.meshes.size(), 0);
  shadowMap_ = 0;
  if (pass.shadows.empty()) return;

  // Opaque boxes with a level top face are ground a shadow can lie on.
  for (std::size_t i = 0; i < pass.meshes.size(); ++i) {
    const MeshDraw& draw = pass.meshes[i];
    if (draw.mesh.primitive != Primitive::Box || static_cast<int>(draw.mesh.shading) >= 2 ||
        draw.color.a < kOpaqueAlpha) {
      continue;
    }
    const glm::mat3 m(draw.model);
    const float x = glm::length(m[0]), z = glm::length(m[2]);
    if (x < 1e-6f || z < 1e-6f || std::abs(m[0].y) > 1e-4f * x || std::abs(m[2].y) > 1e-4f * z ||
        std::abs(glm::determinant(m)) < 1e-12f) {
      continue;
    }
    const glm::vec3 centre(draw.model[3]);
    receivers_.push_back({static_cast<std::uint32_t>(i), glm::inverse(m), centre,
                          centre.y + 0.5f * std::abs(m[1].y), 0.5f * x, 0.5f * z, 0});
  }
  // Each shadow lies on the highest ground under the whole of its disc that its quad would lie on.
  auto ground_of = [&](const BlobShadow& s) -> int {
    int best = -1;
    const float r = std::abs(s.radius);
    for (std::size_t k = 0; k < receivers_.size(); ++k) {
      const Receiver& g = receivers_[k];
      if (g.top > s.position.y + kShadowLift + 1e-4f || g.top < s.position.y - kShadowReach) continue;
      const glm::vec3 local = g.toLocal * (glm::vec3(s.position.x, g.centre.y, s.position.z) - g.centre);
      if (std::abs(local.x) * 2.0f * g.halfX > g.halfX - r || std::abs(local.z) * 2.0f * g.halfZ > g.halfZ - r) continue;
      if (best < 0 || g.top > receivers_[static_cast<std::size_t>(best)].top) best = static_cast<int>(k);
    }
    return best;
  };
  // One map, drawn by one piece of ground: the one most shadows lie on. The others are quads.
  int chosen = -1;
  shadowGround_.resize(pass.shadows.size());
  for (std::size_t k = 0; k < pass.shadows.size(); ++k) {
    const int g = shadowGround_[k] = ground_of(pass.shadows[k]);
    if (g < 0) continue;
    const int votes = ++receivers_[static_cast<std::size_t>(g)].shadows;
    if (chosen < 0 || votes > receivers_[static_cast<std::size_t>(chosen)].shadows) chosen = g;
  }
  float plane = 0.0f;
  for (std::size_t k = 0; k < pass.shadows.size(); ++k) {
    const BlobShadow& s = pass.shadows[k];
    bool mapped = chosen >= 0 && std::abs(s.radius) > 1e-6f && shadowGround_[k] == chosen;
    if (mapped && !mappedShadows_.empty()) mapped = std::abs(s.position.y - plane) <= 1e-4f;
    if (mapped && mappedShadows_.empty()) plane = s.position.y;
    (mapped ? mappedShadows_ : quadShadows_).push_back(static_cast<std::uint32_t>(k));
  }
  if (mappedShadows_.empty()) return;
  FillShadowMap(pass);
  if (mappedShadows_.empty()) return;
  shadowed_[receivers_[static_cast<std::size_t>(chosen)].mesh] = 1;
  shadowPlane_ = plane + kShadowLift;
}

void SceneRenderer::FillShadowMap(const CameraPass& pass) {
  // The map spans the shadows' discs with a ring of empty texels around them, which the ground
  // beyond reads through the clamped edge.
  glm::vec2 low(std::numeric_limits<float>::infinity()), high(-std::numeric_limits<float>::infinity());
  float smallest = std::numeric_limits<float>::infinity();
  for (std::uint32_t k : mappedShadows_) {
    const BlobShadow& s = pass.shadows[k];
    const float r = std::abs(s.radius);
    low = glm::min(low, glm::vec2(s.position.x, s.position.z) - r);
    high = glm::max(high, glm::vec2(s.position.x, s.position.z) + r);
    smallest = std::min(smallest, r);
  }
  const glm::vec2 extent = high - low;
  const float texel = std::max(smallest / kShadowTexels, std::max(extent.x, extent.y) / (kShadowMapSize - 3));
  const glm::ivec2 size = glm::min(glm::ivec2(glm::ceil(extent / texel)) + 2, glm::ivec2(kShadowMapSize - 1));
  // Shadows too small for texels this coarse go back to quads.
  std::size_t kept = 0;
  for (std::uint32_t k : mappedShadows_) {
    if (std::abs(pass.shadows[k].radius) >= kShadowMinTexels * texel) {
      mappedShadows_[kept++] = k;
    } else {
      quadShadows_.push_back(k);
    }
  }
  mappedShadows_.resize(kept);
  if (mappedShadows_.empty()) return;

  const int slot = shadowMapNext_;
  shadowMapNext_ = 1 - shadowMapNext_;
  // Written up to the larger of this frame's corner and the last one, so what lies outside this
  // frame's is zero again.
  const glm::ivec2 upload = glm::max(size, shadowMapUsed_[slot]);
  shadowMapUsed_[slot] = size;
  const glm::vec2 origin = low - texel;  // texel 0's corner: the ring
  shadowLight_.assign(static_cast<std::size_t>(upload.x) * static_cast<std::size_t>(upload.y), 1.0f);
  for (std::uint32_t k : mappedShadows_) {
    const BlobShadow& s = pass.shadows[k];
    const float r = std::abs(s.radius);
    const float strength = std::clamp(s.strength, 0.0f, 1.0f);
    const glm::vec2 centre(s.position.x, s.position.z);
    // The quad's falloff, (1 - d^2)^2 times the strength, at each texel's centre.
    const glm::ivec2 first = glm::max(glm::ivec2(glm::floor((centre - r - origin) / texel - 0.5f)), glm::ivec2(0));
    const glm::ivec2 last = glm::min(glm::ivec2(glm::ceil((centre + r - origin) / texel - 0.5f)), size - 1);
    const float inverse_r2 = 1.0f / (r * r);
    // The disc's squared distances split into a part per column, worked out once, and one per
    // row; the loop is then free of branches, so the compiler does several texels at a time.
    const int columns = last.x - first.x + 1;
    for (int i = 0; i < columns; ++i) {
      const float dx = origin.x + (static_cast<float>(first.x + i) + 0.5f) * texel - centre.x;
      shadowColumn_[static_cast<std::size_t>(i)] = dx * dx * inverse_r2;
    }
    const float* column = shadowColumn_.data();
    for (int j = first.y; j <= last.y; ++j) {
      const float dz = origin.y + (static_cast<float>(j) + 0.5f) * texel - centre.y;
      const float row_d2 = dz * dz * inverse_r2;
      float* row = shadowLight_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(upload.x) + first.x;
      for (int i = 0; i < columns; ++i) {
        const float falloff = std::max(1.0f - (column[i] + row_d2), 0.0f);
        row[i] *= 1.0f - strength * falloff * falloff;
      }
    }
  }
  shadowTexels_.resize(shadowLight_.size());
  // Coverage lies in [0, 1], so adding a half and truncating rounds it, without a call per texel.
  for (std::size_t t = 0; t < shadowLight_.size(); ++t) {
    shadowTexels_[t] = static_cast<std::uint8_t>((1.0f - shadowLight_[t]) * 255.0f + 0.5f);
  }
  shadowMap_ = shadowMaps_[slot];
  glActiveTexture(kShadowMapUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, upload.x, upload.y, GL_RED, GL_UNSIGNED_BYTE, shadowTexels_.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glActiveTexture(GL_TEXTURE0);
  const float scale = 1.0f / (texel * static_cast<float>(kShadowMapSize));
  shadowMapTransform_ = {scale, -origin.x * scale, scale, -origin.y * scale};
}

int SceneRenderer::DrawShadows(const CameraPass& pass) {
  if (quadShadows_.empty()) return 0;
  shadowInstances_.clear();
  for (std::uint32_t k : quadShadows_) {
    const BlobShadow& s = pass.shadows[k];
    shadowInstances_.push_back({glm::vec4(s.position, s.radius), s.strength});
  }
  Upload(shadowBuffer_, shadowCapacity_, shadowInstances_.data(),
         shadowInstances_.size() * sizeof(ShadowInstance));
  shadowProgram_->Use();
  glUniformMatrix4fv(shadowProgram_->Location(kShadowViewProjection), 1, GL_FALSE, glm::value_ptr(viewProjection_));
  glUniform3fv(shadowProgram_->Location(kShadowTint), 1, glm::value_ptr(kShadowColor));
  DrawSquares(shadowVao_, shadowInstances_.size());
  return 1;
}

int SceneRenderer::DrawOutlines(glm::vec2 viewport_size) {
  if (outlines_.empty()) return 0;
  int draws = 0;
  outlineProgram_->Use();
  glUniformMatrix4fv(outlineProgram_->Location(kOutlineViewProjection), 1, GL_FALSE,
                     glm::value_ptr(viewProjection_));
  glUniform2f(outlineProgram_->Location(kOutlineViewportSize), viewport_size.x, viewport_size.y);
  glEnable(GL_STENCIL_TEST);
  int stencil = 0;
  for (const OutlineBatches& outline : outlines_) {
    if (++stencil > 255) {
      glStencilMask(0xFF);
      glClear(GL_STENCIL_BUFFER_BIT);
      stencil = 1;
    }
    // First mark where the object is, wherever it is hidden or not...
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, stencil, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glUniform1f(outlineProgram_->Location(kOutlineWidth), 0.0f);
    draws += DrawBatches(outline.first_batch, outline.batch_count);
    // ...then draw the grown shell only outside that mark, behind whatever is in front of it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glStencilMask(0x00);
    glStencilFunc(GL_NOTEQUAL, stencil, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUniform1f(outlineProgram_->Location(kOutlineWidth), outline.width);
    glUniform4fv(outlineProgram_->Location(kOutlineColor), 1, glm::value_ptr(outline.color));
    draws += DrawBatches(outline.first_batch, outline.batch_count);
  }
  glStencilMask(0xFF);
  glDisable(GL_STENCIL_TEST);
  return draws;
}

int SceneRenderer::DrawBillboards(const CameraPass& pass) {
  if (pass.billboards.empty()) return 0;
  order_.clear();
  for (std::size_t i = 0; i < pass.billboards.size(); ++i) {
    order_.emplace_back((pass.view * glm::vec4(pass.billboards[i].position, 1.0f)).z, static_cast<std::uint32_t>(i));
  }
  std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  billboardInstances_.clear();
  for (const auto& [depth, index] : order_) {
    const Billboard& b = pass.billboards[index];
    const int shape = std::clamp(static_cast<int>(b.shape), 0, kSpriteShapeCount - 1);
    // The corner square spans -1..1; halving the size makes `size` the sprite's full width.
    billboardInstances_.push_back({glm::vec4(b.position, b.size * 0.5f), b.color, static_cast<float>(shape)});
  }
  Upload(billboardBuffer_, billboardCapacity_, billboardInstances_.data(),
         billboardInstances_.size() * sizeof(BillboardInstance));
  billboardProgram_->Use();
  glUniformMatrix4fv(billboardProgram_->Location(kBillboardView), 1, GL_FALSE, glm::value_ptr(pass.view));
  glUniformMatrix4fv(billboardProgram_->Location(kBillboardProjection), 1, GL_FALSE,
                     glm::value_ptr(pass.projection));
  glUniform1i(billboardProgram_->Location(kBillboardSprites), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, sprites_);
  DrawSquares(billboardVao_, billboardInstances_.size());
  return 1;
}

int SceneRenderer::DrawRayBodies(bool multisampled) {
  if (cast_[kRoundCast].instances.empty() && cast_[kPrismCast].instances.empty()) return 0;
  int draws = 0;
  const glm::mat4 inverse_view_projection = glm::inverse(viewProjection_);
  // With samples, a partly covered pixel covers as many of them as its coverage says; without,
  // it is drawn when the surface covers its centre.
  if (multisampled) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  for (int kind = 0; kind < kCastKinds; ++kind) {
    CastBodies& cast = cast_[static_cast<std::size_t>(kind)];
    if (cast.instances.empty()) continue;
    const ShaderProgram& program = kind == kRoundCast ? *roundProgram_ : *prismProgram_;
    Upload(cast.buffer, cast.capacity, cast.instances.data(), cast.instances.size() * sizeof(RayInstance));
    UseLitProgram(program);
    glUniformMatrix4fv(program.Location(kRoundInverseViewProjection), 1, GL_FALSE,
                       glm::value_ptr(inverse_view_projection));
    glUniform1f(program.Location(kRoundMinCoverage), multisampled ? 0.0f : 0.5f);
    DrawSquares(cast.vao, cast.instances.size());
    ++draws;
  }
  if (multisampled) glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  return draws;
}

void SceneRenderer::DrawSquares(GLuint vao, std::size_t count) {
  // Flat squares have no back to cull.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  glEnable(GL_CULL_FACE);
}

}  // namespace engine::render
