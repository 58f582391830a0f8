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
enum MeshUniform { kMeshViewProjection, kMeshToLight, kMeshLightColor, kMeshSky, kMeshGround, kMeshCamera };
enum OutlineUniform { kOutlineViewProjection, kOutlineViewportSize, kOutlineWidth, kOutlineColor };
enum ShadowUniform { kShadowViewProjection, kShadowTint };
enum BillboardUniform { kBillboardView, kBillboardProjection, kBillboardSprites };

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

glm::vec3 ToLinear(glm::vec3 srgb) { return glm::pow(glm::max(srgb, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// An instance's colour as the mesh shader lights it: linear, alpha as given. Once per draw here
// rather than once per vertex in the shader.
glm::vec4 LinearColor(const glm::vec4& srgb) { return glm::vec4(ToLinear(glm::vec3(srgb)), srgb.a); }

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// True if `m` turns right-handed into left-handed (so front faces wind the other way on screen).
bool IsMirror(const glm::mat4& m) { return glm::determinant(glm::mat3(m)) < 0.0f; }

// A mesh whose group is this is wholly out of view and not drawn.
constexpr std::uint16_t kCulled = 0xFFFF;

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
  meshProgram_ = ShaderProgram::Create("mesh", shaders::kMeshVertex, shaders::kMeshFragment, {},
                                        {"u_view_projection", "u_to_light", "u_light_color", "u_sky", "u_ground", "u_camera"});
  outlineProgram_ = ShaderProgram::Create("outline", shaders::kOutlineVertex, shaders::kOutlineFragment, {},
                                           {"u_view_projection", "u_viewport_size", "u_width", "u_color"});
  shadowProgram_ = ShaderProgram::Create("shadow", shaders::kShadowVertex, shaders::kShadowFragment, {},
                                          {"u_view_projection", "u_color"});
  billboardProgram_ = ShaderProgram::Create("billboard", shaders::kBillboardVertex, shaders::kBillboardFragment,
                                             {}, {"u_view", "u_projection", "u_sprites"});
  if (!meshProgram_ || !outlineProgram_ || !shadowProgram_ || !billboardProgram_) {
    return false;
  }

  glGenBuffers(1, &instanceBuffer_);
  for (int p = 0; p < kPrimitiveCount; ++p) {
    for (int s = 0; s < 2; ++s) {
     for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
      const MeshId id{static_cast<Primitive>(p), static_cast<Shading>(s)};
      const MeshData data = BuildMesh(id, detail);
      GpuMesh& mesh = meshes_[static_cast<std::size_t>(id.Index() * kMeshDetailLevels + detail)];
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
  glBindVertexArray(0);

  std::vector<std::uint8_t> layers;
  for (int shape = 0; shape < kSpriteShapeCount; ++shape) {
    const std::vector<std::uint8_t> alpha = BuildSpriteAlpha(static_cast<SpriteShape>(shape), kSpriteSize);
    layers.insert(layers.end(), alpha.begin(), alpha.end());
  }
  sprites_ = UploadTexture2DArray(GL_R8, GL_RED, kSpriteSize, kSpriteSize, kSpriteShapeCount, layers.data());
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
  const GLuint buffers[] = {instanceBuffer_, cornerBuffer_, shadowBuffer_, billboardBuffer_};
  glDeleteBuffers(4, buffers);
  glDeleteTextures(1, &sprites_);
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

int SceneRenderer::GroupOf(const MeshDraw& draw) const {
  // The part's radius around its axis on screen, from its centre's distance.
  const glm::mat4& m = draw.model;
  float radius = std::max(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[2])));
  if (draw.mesh.primitive == Primitive::Sphere) {
    radius = std::max(radius, glm::length(glm::vec3(m[1])));
  }
  const float w = (viewProjection_ * m[3]).w;
  // Near or behind the camera, and with no perspective to go by, the full mesh is always right.
  const float pixels = w > 1e-3f ? 0.5f * radius * pixelsPerUnit_ / w : 1e9f;
  const int detail = DetailForPixelRadius(draw.mesh, pixels);
  return (draw.mesh.Index() * kMeshDetailLevels + detail) * 2 + (IsMirror(m) ? 1 : 0);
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

int SceneRenderer::DrawBatches(std::uint32_t first_batch, std::uint32_t count) {
  int draws = 0;
  for (std::uint32_t b = first_batch; b < first_batch + count; ++b) {
    const Batch& batch = batches_[b];
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(batch.mesh)];
    PointInstances(mesh.vao, batch.first);
    glFrontFace(batch.mirrored != viewMirrored_ ? GL_CW : GL_CCW);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(batch.count));
    ++draws;
  }
  return draws;
}

int SceneRenderer::Draw(const CameraPass& pass, glm::vec2 viewport_size, float pixel_scale) {
  BeginPass(pass, viewport_size);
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
  if (opaqueBatches_ > 0) {
    UseMeshProgram();
    draws += DrawBatches(0, opaqueBatches_);
  }

  // Everything after the opaque meshes blends and leaves depth alone. Alpha accumulates as
  // coverage, so an icon's transparent background ends up with correct premultiplied edges.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  draws += DrawShadows(pass);
  draws += DrawOutlines(viewport_size);
  if (blendedBatches_ > 0) {
    UseMeshProgram();
    draws += DrawBatches(blendedFirst_, blendedBatches_);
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
  instances_.clear();
  batches_.clear();
  outlines_.clear();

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
  constexpr int kGroups = kMeshCount * kMeshDetailLevels * 2;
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
    groups_[i] = static_cast<std::uint16_t>(GroupOf(draw));
    const float depth = (pass.view * draw.model[3]).z;
    if (draw.color.a < kOpaqueAlpha) {
      order_.emplace_back(depth, static_cast<std::uint32_t>(i));
    } else {
      opaqueOrder_.emplace_back(radius - depth, static_cast<std::uint32_t>(i));
      ++counts[groups_[i]];
    }
  }
  std::sort(opaqueOrder_.begin(), opaqueOrder_.end());
  std::array<std::uint32_t, kGroups> cursor{};
  std::uint32_t total = 0;
  for (int g = 0; g < kGroups; ++g) {
    cursor[static_cast<std::size_t>(g)] = total;
    if (counts[static_cast<std::size_t>(g)] > 0) {
      batches_.push_back({g / 2, g % 2 == 1, total, counts[static_cast<std::size_t>(g)]});
    }
    total += counts[static_cast<std::size_t>(g)];
  }
  opaqueBatches_ = static_cast<std::uint32_t>(batches_.size());
  instances_.resize(total);
  std::array<float, kGroups> nearest{};
  nearest.fill(std::numeric_limits<float>::infinity());
  for (const auto& [far_side, index] : opaqueOrder_) {
    const MeshDraw& draw = pass.meshes[index];
    const std::uint16_t group = groups_[index];
    nearest[group] = std::min(nearest[group], far_side);
    instances_[cursor[group]++] = {draw.model, LinearColor(draw.color)};
  }
  std::sort(batches_.begin(), batches_.end(), [&](const Batch& a, const Batch& b) {
    const float ka = nearest[static_cast<std::size_t>(a.mesh * 2 + (a.mirrored ? 1 : 0))];
    const float kb = nearest[static_cast<std::size_t>(b.mesh * 2 + (b.mirrored ? 1 : 0))];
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

void SceneRenderer::AppendToRun(std::uint32_t run_start, int group, const MeshDraw& draw) {
  const int mesh = group / 2;
  const bool mirrored = group % 2 == 1;
  if (batches_.size() > run_start && batches_.back().mesh == mesh && batches_.back().mirrored == mirrored) {
    ++batches_.back().count;
  } else {
    batches_.push_back({mesh, mirrored, static_cast<std::uint32_t>(instances_.size()), 1});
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

void SceneRenderer::UseMeshProgram() const {
  meshProgram_->Use();
  glUniformMatrix4fv(meshProgram_->Location(kMeshViewProjection), 1, GL_FALSE, glm::value_ptr(viewProjection_));
  glUniform3fv(meshProgram_->Location(kMeshToLight), 1, glm::value_ptr(toLight_));
  glUniform3fv(meshProgram_->Location(kMeshLightColor), 1, glm::value_ptr(lightColor_));
  glUniform3fv(meshProgram_->Location(kMeshSky), 1, glm::value_ptr(sky_));
  glUniform3fv(meshProgram_->Location(kMeshGround), 1, glm::value_ptr(ground_));
  glUniform3fv(meshProgram_->Location(kMeshCamera), 1, glm::value_ptr(camera_));
}

int SceneRenderer::DrawShadows(const CameraPass& pass) {
  if (pass.shadows.empty()) return 0;
  shadowInstances_.clear();
  for (const BlobShadow& s : pass.shadows) {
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

void SceneRenderer::DrawSquares(GLuint vao, std::size_t count) {
  // Flat squares have no back to cull.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  glEnable(GL_CULL_FACE);
}

}  // namespace engine::render
