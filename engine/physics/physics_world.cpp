#include "engine/physics/physics_world.h"

// Placeholder until the Bullet-backed world lands: nothing collides yet.
namespace engine {
struct PhysicsWorld::Impl {};
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) {}
bool PhysicsWorld::Raycast(const Ray&, float, std::uint32_t, RaycastHit*) { return false; }
int PhysicsWorld::RaycastAll(const Ray&, float, std::uint32_t, std::vector<RaycastHit>& hits) {
  hits.clear();
  return 0;
}
int PhysicsWorld::OverlapSphere(const Vector3&, float, std::uint32_t, std::vector<Collider*>& out) {
  out.clear();
  return 0;
}
int PhysicsWorld::OverlapBox(const Vector3&, const Vector3&, const Quaternion&, std::uint32_t,
                             std::vector<Collider*>& out) {
  out.clear();
  return 0;
}
}  // namespace engine
