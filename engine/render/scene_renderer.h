#pragma once

// Draws the 3D content of one CameraPass into the bound framebuffer: instanced meshes, blob shadows,
// outlines, blended meshes and billboards. Owned by the GL device; everything here assumes its
// context is current.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/frame/frame_packet.h"
#include "engine/render/gl.h"
#include "engine/frame/mesh_data.h"
#include "engine/render/shader_program.h"

namespace engine::render {

// How a pass may draw its smooth bodies (spheres, capsules, cylinders). With `rayBodies`,
// those wholly ahead of the eye in a perspective view are drawn as the rectangles their outlines
// fit in, each pixel finding the surface (kCastVertexHead in shader_sources.h), and `multisampled`
// says the target has samples for their edges. Without it (icons, whose alpha is their coverage)
// every body is a mesh.
struct PassTarget {
  bool rayBodies = false;
  bool multisampled = false;
};

class SceneRenderer {
 public:
  // Null (logged) if a shader does not build.
  static std::unique_ptr<SceneRenderer> Create();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws `pass` into the viewport already set up by the caller (`viewport_size` in pixels).
  // `pixel_scale` turns the packet's pixels (outline widths) into drawable pixels. Returns the
  // number of draw calls issued.
  int Draw(const CameraPass& pass, glm::vec2 viewport_size, float pixel_scale, PassTarget target = {});

 private:
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;
  };
  // A ray-cast body. Round: `shape.x` is its axis's half length in half-scale units (0 for a
  // sphere). Prism (a cylinder): `shape.x` its sides.
  struct RayInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 shape;
  };
  // One program's cast bodies: their instances this pass (near to far) and where they go.
  struct CastBodies {
    std::vector<RayInstance> instances;
    GLuint vao = 0;
    GLuint buffer = 0;
    std::size_t capacity = 0;
  };
  enum CastKind { kRoundCast, kPrismCast, kCastKinds };
  struct ShadowInstance {
    glm::vec4 centre_radius;
    float strength;
  };
  struct BillboardInstance {
    glm::vec4 centre_size;
    glm::vec4 color;
    float shape;
  };
  // A run of instances of one mesh in instances_. Mirrored models (negative determinant, e.g. a
  // left ear made from a right one by scaling x by -1) wind the other way and get their own runs.
  struct Batch {
    int mesh;  // index into meshes_: MeshId::Index() * kMeshDetailLevels + detail
    bool mirrored;
    bool shadowed;  // ground that blob shadows lie on: drawn by the ground program
    std::uint32_t first;
    std::uint32_t count;
  };
  struct OutlineBatches {
    std::uint32_t first_batch;
    std::uint32_t batch_count;
    glm::vec4 color;
    float width;
  };
  // A box whose top face is level: ground a blob shadow can lie on.
  struct Receiver {
    std::uint32_t mesh;  // index into the pass's meshes
    glm::mat3 toLocal;   // world offsets from the box's centre into its unit space
    glm::vec3 centre;
    float top;  // world y of its top face
    float halfX, halfZ;  // half its width along its own x and z, world units
    int shadows;         // how many shadows lie on it
  };
  struct GpuMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei index_count = 0;
    bool faceted = false;  // drawn by the faceted program
  };

  SceneRenderer() = default;
  bool Init();
  // False for a MeshId outside the enums (logged once per device).
  bool Valid(MeshId id);
  // The radius of the draw's bounding sphere about its origin.
  static float BoundRadius(const MeshDraw& draw);
  // Whether any of the draw can be on screen: its bounding sphere (of `radius`) meets the view.
  bool InView(const MeshDraw& draw, float radius) const;
  // The batch group of a draw: its mesh, the level of detail its size on screen needs, mirroring
  // (and whether it is shadowed ground, the lowest bit, left 0 here).
  int GroupOf(const MeshDraw& draw) const;
  // The draw's radius about its axis on screen, in pixels (huge when that cannot be told), and the
  // level of detail its mesh needs at that size.
  float PixelRadius(const MeshDraw& draw) const;
  int DetailOf(const MeshDraw& draw) const;
  void PointInstances(GLuint vao, std::uint32_t first) const;
  // Uploads `bytes` to `buffer`, growing its store when needed.
  static void Upload(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes);
  // With `pick_program`, each batch is drawn by the mesh, faceted or ground program as it needs
  // (and the meshes are handed over to the rasterizer when half of them are recorded); otherwise by
  // whichever program is in use.
  int DrawBatches(std::uint32_t first_batch, std::uint32_t count, bool pick_program = false);
  // Flushes what is recorded so far to the driver's rasterizer.
  void HandOver();
  // One float attribute of an instanced square: how many floats, and where in the instance.
  struct InstanceAttribute {
    GLint components;
    std::size_t offset;
  };
  // A vertex array of the unit square (attribute 0) with per-instance `attributes` (1, 2, ...) read
  // from a new buffer, stored in `instance_buffer`.
  GLuint MakeSquareVao(GLuint& instance_buffer, std::size_t stride,
                       std::initializer_list<InstanceAttribute> attributes) const;

  // The steps of Draw, in order: the pass's matrices and lighting, then the instance lists (opaque
  // groups, blended runs far to near, outline runs), then one draw step per kind of thing.
  void BeginPass(const CameraPass& pass, glm::vec2 viewport_size);
  // Whether `draw` (of bounding `radius`, its centre `depth` along the view's z) is drawn as a
  // ray-cast body this pass.
  bool RayBody(const MeshDraw& draw, float radius, float depth) const;
  // Sorts the pass's blob shadows into those the ground draws (filling the shadow map and marking
  // the ground's meshes in shadowed_) and those drawn as quads (quadShadows_).
  void PlanShadows(const CameraPass& pass);
  void FillShadowMap(const CameraPass& pass);
  void BatchMeshes(const CameraPass& pass);
  void BatchOutlines(const CameraPass& pass, float pixel_scale);
  // Adds `draw` to the last batch if it is of `group` and begun at or after `run_start`, else starts one.
  void AppendToRun(std::uint32_t run_start, int group, const MeshDraw& draw);
  void UseLitProgram(const ShaderProgram& program) const;
  void UseGroundProgram() const;
  int DrawShadows(const CameraPass& pass);
  int DrawOutlines(glm::vec2 viewport_size);
  int DrawBillboards(const CameraPass& pass);
  // The cast bodies, round ones then prisms; returns the draw calls.
  int DrawRayBodies(bool multisampled);
  static void DrawSquares(GLuint vao, std::size_t count);

  std::unique_ptr<ShaderProgram> meshProgram_;
  std::unique_ptr<ShaderProgram> facetedProgram_;
  std::unique_ptr<ShaderProgram> groundProgram_;
  std::unique_ptr<ShaderProgram> outlineProgram_;
  std::unique_ptr<ShaderProgram> shadowProgram_;
  std::unique_ptr<ShaderProgram> billboardProgram_;
  std::unique_ptr<ShaderProgram> roundProgram_;
  std::unique_ptr<ShaderProgram> prismProgram_;
  std::array<GpuMesh, kMeshCount * kMeshDetailLevels> meshes_{};
  GLuint instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;
  GLuint cornerBuffer_ = 0;  // a unit square for shadows and billboards
  GLuint shadowVao_ = 0;
  GLuint shadowBuffer_ = 0;
  std::size_t shadowCapacity_ = 0;
  GLuint billboardVao_ = 0;
  GLuint billboardBuffer_ = 0;
  std::size_t billboardCapacity_ = 0;
  std::array<CastBodies, kCastKinds> cast_{};
  GLuint sprites_ = 0;  // one layer per SpriteShape
  // The top-down shadow maps, two taken in turn so a frame never writes the one the frame before
  // may still be reading. Each has stayed zero outside the corner it last used.
  GLuint shadowMaps_[2] = {0, 0};
  glm::ivec2 shadowMapUsed_[2] = {};
  int shadowMapNext_ = 0;
  GLuint shadowMap_ = 0;                    // the current pass's, 0 when no shadow lies on ground
  glm::vec4 shadowMapTransform_{0.0f};      // world x, z to its u, v (see the ground shader)
  float shadowPlane_ = 0.0f;                // world y the shadow quads would float at
  bool viewMirrored_ = false;  // the pass's view matrix flips handedness
  glm::mat4 viewProjection_{1.0f};
  float pixelsPerUnit_ = 0.0f;  // at clip w of 1, for the level-of-detail choice
  glm::vec4 frustum_[6]{};         // the view's planes in world space, normals inwards and unit length
  bool rayBodies_ = false;         // this pass draws its smooth bodies by rays
  float near_ = 0.0f;              // the perspective view's near distance, 0 for another projection
  // Lighting of the current pass, linear.
  glm::vec3 camera_{0.0f};
  glm::vec3 toLight_{0.0f, 1.0f, 0.0f};
  glm::vec3 lightColor_{1.0f};
  glm::vec3 sky_{0.0f};
  glm::vec3 ground_{0.0f};
  // The current pass's batches_: opaque ones first, then the blended runs, then the outlines'.
  std::uint32_t opaqueBatches_ = 0;
  std::uint32_t blendedFirst_ = 0;
  std::uint32_t blendedBatches_ = 0;
  bool warnedBadMesh_ = false;
  bool warnedBadOutline_ = false;

  // Scratch, kept between frames.
  std::vector<Instance> instances_;
  std::size_t trianglesRecorded_ = 0;      // mesh triangles drawn since the last hand-over
  std::size_t handOverAt_ = 0;             // and how many make the next one (half the pass's)
  std::vector<std::uint16_t> groups_;  // GroupOf each of the pass's meshes, kCulled when out of view
  std::vector<Batch> batches_;
  std::vector<OutlineBatches> outlines_;
  std::vector<std::pair<float, std::uint32_t>> order_;
  std::vector<std::pair<float, std::uint32_t>> opaqueOrder_;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> partOrder_;  // an outline's (group, part)
  std::vector<ShadowInstance> shadowInstances_;
  std::vector<Receiver> receivers_;
  std::vector<int> shadowGround_;  // per shadow of the pass: its receiver, or -1
  std::vector<std::uint8_t> shadowed_;         // per pass mesh: 1 for the shadowed ground
  std::vector<std::uint32_t> mappedShadows_;   // the pass's shadows the map holds
  std::vector<std::uint32_t> quadShadows_;     // and those drawn as quads
  std::vector<float> shadowLight_;             // per texel, the light the shadows leave: product of 1 - alpha
  std::vector<std::uint8_t> shadowTexels_;
  std::vector<float> shadowColumn_;  // a disc's squared distance across, per column of its square
  std::vector<BillboardInstance> billboardInstances_;
};

}  // namespace engine::render
