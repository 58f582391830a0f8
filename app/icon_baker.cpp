#include "app/icon_baker.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/math/camera_math.h"
#include "engine/render/device.h"
#include "engine/view/scene_packet.h"
#include "engine/ui/icon_registry.h"
#include "game/core/animal_body.h"
#include "game/core/animal_data.h"
#include "game/core/catalogue.h"
#include "game/core/part_template.h"

namespace app {
namespace {

using engine::render::CameraPass;
using engine::render::MeshDraw;
using engine::render::Primitive;
using engine::render::TextureId;

// Where the camera sits, seen from the model: in front of it (animals face +z), turned towards the
// model's right and raised a little, so faces, one flank and the backs all show.
constexpr float kYawDegrees = 32.0f;
constexpr float kPitchDegrees = 20.0f;
// Camera distance in model radii: far enough that the perspective stays gentle, as in a portrait.
constexpr float kDistanceInRadii = 5.0f;
// The model's projected bounds fill this much of the picture's longer side; the rest is margin, so
// rims and soft edges are never cut.
constexpr float kFill = 0.86f;

// The corners of a primitive's unit shape (see Primitive): boxes and spheres span 1 on every axis,
// the tall round shapes 2 along y, the quad is flat.
std::array<glm::vec3, 8> LocalCorners(Primitive primitive) {
  glm::vec3 h{0.5f};
  if (primitive == Primitive::Cylinder || primitive == Primitive::Cone || primitive == Primitive::Capsule) h.y = 1.0f;
  if (primitive == Primitive::Quad) h.z = 0.0f;
  std::array<glm::vec3, 8> out;
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = {i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
  return out;
}

}  // namespace

IconBaker::IconBaker(engine::render::RenderDevice* device, int size)
    : device_(device), size_(size), scratch_(std::make_unique<engine::Scene>("IconStudio")) {
  // BuildScenePacket makes one pass per camera of the scene; the matrices are FramePass's own.
  engine::GameObject* camera = scratch_->CreateObject("IconCamera");
  camera->AddComponent<engine::Camera>()->clearColor.reset();
}

IconBaker::~IconBaker() = default;

bool IconBaker::FramePass(CameraPass& pass) {
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  std::vector<glm::vec3> corners;
  corners.reserve(pass.meshes.size() * 8);
  for (const MeshDraw& draw : pass.meshes) {
    for (const glm::vec3& c : LocalCorners(draw.mesh.primitive)) {
      const glm::vec3 world = glm::vec3(draw.model * glm::vec4(c, 1.0f));
      if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z)) continue;
      corners.push_back(world);
      lo = glm::min(lo, world);
      hi = glm::max(hi, world);
    }
  }
  if (corners.empty()) return false;
  const glm::vec3 centre = (lo + hi) * 0.5f;
  const float radius = std::max(glm::length(hi - lo) * 0.5f, 1e-3f);

  const float yaw = glm::radians(kYawDegrees), pitch = glm::radians(kPitchDegrees);
  const glm::vec3 towardsCamera{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
  const glm::vec3 eye = centre + towardsCamera * radius * kDistanceInRadii;
  pass.view = engine::math::MakeViewMatrix(eye, engine::math::LookRotation(-towardsCamera));

  // Every corner lies within `radius` of the centre, so its depth is positive and bounded.
  const float distance = radius * kDistanceInRadii;
  const float nearPlane = std::max(distance - radius * 1.05f, 1e-3f);
  const float farPlane = distance + radius * 1.05f;
  const glm::mat4 projection = engine::math::MakePerspective(30.0f, 1.0f, nearPlane, farPlane);

  // Scale and shift the picture plane so the projected bounds are centred and fill kFill of the
  // longer side: a tall penguin and a long dragon come out the same size.
  glm::vec2 ndcLo(std::numeric_limits<float>::max()), ndcHi(-std::numeric_limits<float>::max());
  const glm::mat4 viewProjection = projection * pass.view;
  for (const glm::vec3& c : corners) {
    const glm::vec4 clip = viewProjection * glm::vec4(c, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    ndcLo = glm::min(ndcLo, ndc);
    ndcHi = glm::max(ndcHi, ndc);
  }
  const glm::vec2 middle = (ndcLo + ndcHi) * 0.5f;
  const float half = std::max({(ndcHi.x - ndcLo.x) * 0.5f, (ndcHi.y - ndcLo.y) * 0.5f, 1e-4f});
  const float scale = kFill / half;
  glm::mat4 fit(1.0f);
  fit[0][0] = scale;
  fit[1][1] = scale;
  // Clip x' = s * (x - cx * w): a shift in the picture plane, whatever the depth.
  fit[3][0] = -scale * middle.x;
  fit[3][1] = -scale * middle.y;
  pass.projection = fit * projection;

  // Soft studio light: a gentle key from the camera's upper left and a bright, even fill, so pale
  // coats keep their colour and dark ones still show their shape.
  const glm::mat3 cameraAxes = glm::mat3_cast(engine::math::LookRotation(-towardsCamera));
  const glm::vec3 right = cameraAxes[0], up = cameraAxes[1], forward = cameraAxes[2];
  pass.lights.sun.direction = glm::normalize(right * 0.55f - up * 0.9f + forward * 0.6f);
  pass.lights.sun.color = {1.0f, 0.97f, 0.92f};
  pass.lights.sun.intensity = 0.7f;
  pass.lights.ambient.sky = {0.66f, 0.68f, 0.74f};
  pass.lights.ambient.ground = {0.50f, 0.47f, 0.44f};
  return true;
}

template <class Build>
TextureId IconBaker::RenderModel(const std::string& what, TextureId into, Build&& build) {
  if (!device_) return engine::render::kNoTexture;
  engine::GameObject* root = nullptr;
  {
    std::optional<game::Catalogue::PlainBodies> plain;
    if (catalogue_) plain.emplace(*catalogue_);
    root = build(*scratch_);
  }
  if (!root) {
    engine::LogWarning("icons", "the model of " + what + " could not be built; it has no picture");
    return engine::render::kNoTexture;
  }
  engine::render::BuildScenePacket(*scratch_, packet_);
  TextureId texture = engine::render::kNoTexture;
  if (!packet_.passes.empty()) {
    CameraPass& pass = packet_.passes.front();
    // Only the model itself: no floor shadow to cut off at the margin, no courting hearts or labels.
    pass.shadows.clear();
    pass.billboards.clear();
    pass.texts.clear();
    if (FramePass(pass)) {
      texture = device_->RenderIcon(pass, size_, into);
    } else {
      engine::LogWarning("icons", "the model of " + what + " draws nothing; it has no picture");
    }
  }
  packet_.Reset();
  scratch_->Destroy(root);
  scratch_->FlushDestroyed();
  return texture;
}

TextureId IconBaker::RenderSpecies(const game::AnimalData& species, TextureId into) {
  if (!species.BodyPrefab) return engine::render::kNoTexture;
  return RenderModel("species \"" + species.AnimalName + "\"", into, [&](engine::Scene& scene) {
    engine::GameObject* root = scene.Instantiate(*species.BodyPrefab);
    if (root) {
      if (auto* body = root->GetComponent<game::AnimalBody>()) body->Initialize(species);
    }
    return root;
  });
}

TextureId IconBaker::RenderPart(const game::PartTemplate& part, TextureId into) {
  return RenderPrefab(part, "part \"" + part.name() + "\"", into);
}

TextureId IconBaker::RenderPrefab(const engine::Prefab& prefab, const std::string& what, TextureId into) {
  return RenderModel(what, into, [&](engine::Scene& scene) { return scene.Instantiate(prefab); });
}

template <class Visit>
void IconBaker::ForEachPicture(const game::Catalogue& catalogue, Visit&& visit) {
  std::set<std::string> done;
  auto picture = [&](const std::string& id, const std::string& what, const game::AnimalData* species,
                     const game::PartTemplate* part) {
    if (id.empty()) {
      engine::LogWarning("icons", what + " has no icon id; it has no picture");
      return;
    }
    if (done.insert(id).second) visit(id, species, part);
  };
  const auto& animals = catalogue.Animals();
  for (const auto& species : animals) {
    if (species) picture(species->AnimalSprite, "species \"" + species->AnimalName + "\"", species.get(), nullptr);
  }
  auto part = [&](const game::PartTemplate* t) {
    if (t) picture(t->PartSprite, "part \"" + t->name() + "\"", nullptr, t);
  };
  for (const auto& species : animals) {
    if (!species) continue;
    part(species->HeadPrefab);
    part(species->BodyPrefab);
    // The right leg of a pair is the left one mirrored and shares its picture.
    part(species->LeftForwardLeg());
    if (species->HasBackLegs()) part(species->BackLegsPrefabs->front());
  }
}

IconBakeResult IconBaker::BakeCatalogue(const game::Catalogue& catalogue) {
  QueueCatalogue(catalogue);
  BakeQueued(static_cast<int>(queue_.size()));
  return result_;
}

IconBakeResult IconBaker::QueueCatalogue(const game::Catalogue& catalogue) {
  catalogue_ = &catalogue;
  ForEachPicture(catalogue, [&](const std::string& id, const game::AnimalData* species, const game::PartTemplate* part) {
    Enqueue(id, {engine::render::kNoTexture, species, part, part ? "part \"" + part->name() + "\"" : std::string()});
  });
  std::reverse(queue_.begin(), queue_.end());
  return result_;
}

void IconBaker::QueuePicture(const std::string& id, const engine::Prefab& prefab, const std::string& what) {
  if (id.empty()) {
    engine::LogWarning("icons", what + " has no icon id; it has no picture");
    return;
  }
  // The queue is drawn from its back: the catalogue's pictures keep going first.
  if (Enqueue(id, {engine::render::kNoTexture, nullptr, &prefab, what}))
    std::rotate(queue_.rbegin(), queue_.rbegin() + 1, queue_.rend());
}

bool IconBaker::Enqueue(const std::string& id, Queued entry) {
  // One transparent texel: nothing shows until the picture is drawn over it.
  const std::uint8_t blank[4] = {0, 0, 0, 0};
  const TextureId texture = device_ ? device_->CreateTexture(1, 1, blank) : engine::render::kNoTexture;
  engine::IconRegistry::Register(id, texture);
  ++result_.registered;
  if (texture == engine::render::kNoTexture) return false;
  entry.texture = texture;
  queue_.push_back(std::move(entry));
  if (queuedIds_.size() <= texture) queuedIds_.resize(texture + 1, 0);
  queuedIds_[texture] = 1;
  return true;
}

void IconBaker::Bake(const Queued& entry) {
  const auto start = std::chrono::steady_clock::now();
  queuedIds_[entry.texture] = 0;
  const TextureId drawn = entry.species ? RenderSpecies(*entry.species, entry.texture)
                                        : RenderPrefab(*entry.prefab, entry.what, entry.texture);
  if (drawn == entry.texture) ++result_.rendered;
  bakeMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void IconBaker::BakeQueued(int count) {
  while (count > 0 && !queue_.empty()) {
    const Queued entry = queue_.back();
    queue_.pop_back();
    if (!queuedIds_[entry.texture]) continue;  // drawn early by BakeShown
    Bake(entry);
    --count;
  }
  // The queue ends with a picture still to draw, or is empty.
  while (!queue_.empty() && !queuedIds_[queue_.back().texture]) queue_.pop_back();
}

void IconBaker::BakeShown(const engine::render::FramePacket& packet) {
  if (queue_.empty()) return;
  for (const engine::render::UiItem& item : packet.ui) {
    const auto* quad = std::get_if<engine::render::UiQuad>(&item);
    if (!quad || quad->texture >= queuedIds_.size() || !queuedIds_[quad->texture]) continue;
    for (const Queued& entry : queue_) {
      if (entry.texture == quad->texture) {
        Bake(entry);
        break;
      }
    }
  }
  BakeQueued(0);
}

}  // namespace app
