#pragma once
// The physics world of one scene: bodies, colliders, ray casts and overlap queries.
//
// Colliders and bodies join and leave on their own (their OnEnabled / OnDisabled). Before each step
// and each query, transforms moved by code since the last look (Transform::version) are pushed in,
// so a query right after a move already sees it; after a step, dynamic bodies' placements and
// velocities are written back. Layers are the collider object's layer as a bit of a 32-bit mask.
// Queries reuse the world's buffers and the caller's output vector: in steady state they allocate
// nothing. docs/engine/physics.md has the details.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class GameObject;
class Collider;
class Rigidbody;

struct RaycastHit {
  GameObject* gameObject = nullptr;  // the body's object when the collider has a body, else the collider's
  Collider* collider = nullptr;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step: push transforms moved by code, step, pull dynamic bodies back.
  void Step(float dt);
  // Nearest hit within maxDistance on the layers in mask.
  bool Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit* hit);
  // Every hit within maxDistance, nearest first; returns the count.
  int RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask, std::vector<RaycastHit>& hits);
  // Colliders on the layers in mask touching the sphere / the oriented box, in no particular order;
  // returns the count. Triggers are found like any other collider.
  int OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask, std::vector<Collider*>& out);
  int OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                 std::uint32_t layerMask, std::vector<Collider*>& out);
  // The last collider OverlapBox would report that `accept` takes, or null: the colliders are tried
  // from the end of that order, and the search stops at the first one taken, so a caller that only
  // wants the last match does not pay for testing every collider in a crowd.
  Collider* LastOverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                           std::uint32_t layerMask, const std::function<bool(Collider*)>& accept);

  // The object a hit on a collider in a world reports: its body's object when it joined with a body,
  // else its own. Null for a collider in no world.
  static GameObject* JoinedHitObject(const Collider& collider);

  // Joining and leaving, called by the components' OnEnabled / OnDisabled.
  void AddCollider(Collider* collider);
  void RemoveCollider(Collider* collider);
  void AddBody(Rigidbody* body);
  void RemoveBody(Rigidbody* body);

  // Some object's layer was set: the world sorts its colliders by layer again before the next ray.
  void LayerChanged();

  // Whether bodies and colliders on layers a and b push each other in the simulation (they do
  // unless told otherwise). Queries ignore this: they only look at their mask. Symmetric.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayerCollision(int a, int b) const;

  Vector3 gravity{0.0f, -9.81f, 0.0f};

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
