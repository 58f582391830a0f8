#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/shape_overlap.h"

// The Bullet dynamics world simulates: one rigid body per Rigidbody (a compound of its solid
// colliders) and one fixed object per solid collider without a body. Queries do not go through
// Bullet: every collider, triggers included, keeps its own placed shape (its probe) and bounds, so
// ray casts and overlaps answer per collider with closed-form tests, without unpicking compound
// children. Each collider record owns its shape.
namespace engine {
namespace {

enum class Kind { Box, Sphere, Capsule };

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Shapes thinner than this misbehave in the narrow phase; degenerate sizes are clamped to it.
constexpr float kMinExtent = 1e-4f;
// Shapes whose surfaces are this close count as touching (float noise of the distance solver).
// How far a resting body's underside may sit from the top of what carries it (contact slop).
constexpr btScalar kRestSlack = 0.05f;
constexpr btScalar kTouchSlack = 1e-4f;
// A body slower than this (m/s, and rad/s turning) for kStillSteps steps in a row is standing still.
// Two steps: at the top of a hop a body is that slow for an instant, never for two steps.
constexpr btScalar kStillSpeed = 0.01f;
constexpr int kStillSteps = 2;
// How far around a slid body the carry check looks beyond its bounds, sideways: when that ring is
// clear too, the next slides within it are answered without a walk of the fixed colliders.
constexpr btScalar kCarryReach = 0.3f;
// How many fixed colliders that do not carry it a body remembers around it (Body::near).
constexpr int kNearKept = 4;
// An unbounded ray is cut here: beyond it float precision of the hit fraction is meaningless.
constexpr float kLongestRay = 1e5f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float MaxComponent(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

// What a collider's shape was built from; a rebuild happens when any of it changes.
struct ShapeKey {
  Vector3 size{0.0f};  // box size, or (radius, height, direction) for the round shapes
  Vector3 scale{1.0f};
  bool trigger = false;
  bool operator==(const ShapeKey& o) const { return size == o.size && scale == o.scale && trigger == o.trigger; }
};

std::unique_ptr<btCollisionShape> MakeBox(const Vector3& halfExtents) {
  const Vector3 half = glm::max(glm::abs(halfExtents), Vector3(kMinExtent));
  auto box = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet keeps the margin inside the box; a margin larger than a half extent would invert it.
  box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
  return box;
}

std::unique_ptr<btCollisionShape> MakeShape(Kind kind, const ShapeKey& key) {
  const Vector3 s = glm::abs(key.scale);
  switch (kind) {
    case Kind::Box:
      return MakeBox(key.size * 0.5f * s);
    case Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(std::abs(key.size.x) * MaxComponent(s), kMinExtent));
    case Kind::Capsule: {
      const int axis = static_cast<int>(key.size.z);
      float across = 0.0f;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
      const float radius = std::max(std::abs(key.size.x) * across, kMinExtent);
      const float cylinder = std::max(std::abs(key.size.y) * s[axis] - 2.0f * radius, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
  }
  return MakeBox(Vector3(0.5f));
}

btTransform ColliderPose(const Collider& c) {
  const Transform& t = c.transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(c.center)));
}

btTransform BodyPose(const Rigidbody& rb) {
  const Transform& t = rb.transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  constexpr btScalar eps = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
  const btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::abs(std::abs(qa.dot(qb)) - 1.0f) < eps;
}

// The step's walk over every pair the broadphase holds: a pair of two sleepers (a dozing animal on
// the ground) is passed over here, as the dispatcher's own check would pass it over one call later.
void NearPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!a->isActive() && !b->isActive()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's world with what it lacks: a sleeping body can be left out of the walks over bodies and
// objects it makes every step (damping, a predicted placement, activation, bounds, islands) while
// staying in the broadphase with its pairs, so leaving and coming back allocates nothing. A body
// left out has no place in the object list (index -1), which removing it from the world allows for.
class DozingWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void LeaveOut(btRigidBody* body) {
    m_nonStaticRigidBodies.remove(body);
    const int i = body->getWorldArrayIndex();
    const int last = m_collisionObjects.size() - 1;
    if (i < 0 || i > last || m_collisionObjects[i] != body) return;
    m_collisionObjects.swap(i, last);
    m_collisionObjects.pop_back();
    if (i < last) m_collisionObjects[i]->setWorldArrayIndex(i);
    body->setWorldArrayIndex(-1);
  }
  void TakeBack(btRigidBody* body) {
    body->setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(body);
    m_nonStaticRigidBodies.push_back(body);
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  struct Body;

  struct Col {
    Collider* collider = nullptr;
    Kind kind = Kind::Box;
    std::uint64_t serial = 0;  // breaks ties between equally distant hits, so order is repeatable
    std::size_t index = 0;     // position in cols
    Body* body = nullptr;      // null: a fixed collider
    std::unique_ptr<btCollisionShape> shape;
    ShapeKey key;
    btTransform probe = btTransform::getIdentity();  // where queries see the shape
    std::unique_ptr<btCollisionObject> fixed;  // in the dynamics world while it has no body
    bool fixedInWorld = false;
    btDbvtNode* fixedLeaf = nullptr;  // in fixedTree while fixedInWorld
    btTransform local = btTransform::getIdentity();  // relative to the body
    int child = -1;                                  // index in the body's compound, -1 for triggers
    std::uint32_t version = 0;                       // transform version last pushed to the simulation
    Vector3 scale{1.0f};
    Vector3 center{0.0f};  // Collider::center last pushed: it can change without a transform move
    // The same two for the probe. Queries bring only the probes up to date, so the simulation side
    // keeps its own record of what it has seen until the next step.
    std::uint32_t probeVersion = 0;
    Vector3 probeCenter{0.0f};
    bool moved = false;    // moved by code since the previous sync
    bool shifted = false;  // its centre changed since the previous sync
    int layer = -1;
    std::uint32_t layerBit = 0;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // world bounds of the probe, kept for queries
    std::size_t layerIndex = 0;          // position in onLayer[LayerSlot(layer)]
  };

  struct Body {
    Rigidbody* rb = nullptr;
    std::size_t index = 0;
    std::vector<Col*> cols;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> standIn;  // a body with no solid collider still falls
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dirty = true;  // rebuild before the next step or query
    // A body that cannot turn and has one solid collider is simulated as that collider's shape
    // placed at the collider: the same motion without a compound to walk in every contact test.
    // offset is where the simulated shape sits relative to the object's pivot.
    bool direct = false;
    btTransform offset = btTransform::getIdentity();
    // A direct body whose one solid collider is on its own object: where code moved it, the
    // simulated shape sits where that collider's probe was just placed, with the probe's bounds.
    Col* own = nullptr;
    std::uint32_t version = 0;
    bool staleBounds = false;  // asleep and slid without its broadphase bounds following
    int stillSteps = 0;        // steps in a row it ended standing still while awake
    // Asleep and left out of Bullet's walks over dynamic bodies while nothing could run into it (no
    // body it collides with exists): Bullet walks every one it holds on every step, asleep or not.
    bool parked = false;
    // Where a slide is known to leave it carried: bounds from clearLo to clearHi (y exactly,
    // x and z within) while fixedStamp is still clearStamp. Zero: nothing known.
    std::uint64_t clearStamp = 0;
    btVector3 clearLo{0, 0, 0}, clearHi{0, 0, 0};
    // Where a slide is known to leave it over ground that carries the whole ring nearLo..nearHi
    // (y exactly, x and z within) beside at most kNearKept fixed colliders that do not, while
    // fixedStamp is still nearStamp: only those few are asked (a body dozing by an egg). Zero:
    // nothing known.
    std::uint64_t nearStamp = 0;
    btVector3 nearLo{0, 0, 0}, nearHi{0, 0, 0};
    std::array<const Col*, kNearKept> near{};
    int nearCount = 0;
    Vector3 lastVelocity{0.0f};
    float mass = 0.0f;
    bool kinematic = false, gravity = true, freeze = false;
    int layer = 0;
  };

  struct RawHit {
    Col* col;
    float distance;
    Vector3 normal;
  };

  // Simulation pairs: Bullet's static-against-static rule, then the layer matrix. Each dynamics
  // object carries its layer in its user index.
  struct LayerFilter : btOverlapFilterCallback {
    const std::uint32_t* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      const int l0 = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex();
      const int l1 = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex();
      if (l0 < 0 || l1 < 0) return true;
      return (matrix[l0] >> l1) & 1u;
    }
  };

  // Declaration order is teardown order in reverse: worlds go before what they use.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DozingWorld> dynamics;
  btVector3 appliedGravity{0, 0, 0};
  std::uint32_t layerMatrix[32];
  LayerFilter layerFilter;

  Impl() {
    for (std::uint32_t& row : layerMatrix) row = ~0u;
    layerFilter.matrix = layerMatrix;
  }

  std::vector<std::unique_ptr<Col>> cols;
  std::vector<std::unique_ptr<Body>> bodies;
  // What a query reads of every collider, side by side and in the order of cols: an overlap walks
  // all of it, and the records themselves are large and scattered. Mirrors the Col fields.
  struct Slot {
    const GameObject* object = nullptr;  // its layer and its transform's version share a cache line
    const Collider* collider = nullptr;
    Col* col = nullptr;
    std::uint32_t probeVersion = 0;
    std::uint32_t layerBit = 0;
    int layer = -1;
    Kind kind = Kind::Box;
    bool trigger = false;
    Vector3 center{0.0f};
    Vector3 size{0.0f};
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  };
  std::vector<Slot> slots;
  void Mirror(const Col& c) {
    Slot& s = slots[c.index];
    s.object = c.collider->gameObject();
    s.collider = c.collider;
    s.col = const_cast<Col*>(&c);
    s.kind = c.kind;
    s.trigger = c.key.trigger;
    s.center = c.probeCenter;
    s.size = c.key.size;
    s.probeVersion = c.probeVersion;
    s.layerBit = c.layerBit;
    s.layer = c.layer;
    s.lo = c.lo;
    s.hi = c.hi;
  }
  // The fixed solid colliders by their bounds, apart from the bodies: whether a slid body is still
  // carried is a question about them, and a crowd of bodies that never touch one another would
  // otherwise be walked for every answer.
  btDbvt fixedTree;
  btNodeStack nodeStack;  // reused by every walk of a tree
  int bodiesOnLayer[33] = {};  // bodies in the simulation by layer; [32] counts those with a bad layer
  int meetingBySlot[33] = {};  // BodiesMeeting by layer slot, while meetingStale is false
  bool meetingStale = true;
  bool staleBounds = false;    // some body has Body::staleBounds set
  int parkedCount = 0;         // bodies with Body::parked set
  // Moves on whenever a fixed collider joins, leaves or moves, or the layer matrix changes: what a
  // body learnt about the fixed colliders around it holds while it stays the same.
  std::uint64_t fixedStamp = 1;
  bool recheckParked = false;  // a body joined or the layer matrix changed: a parked body may meet one now
  // Shapes of removed or rebuilt colliders live until the next sync has rebuilt the compounds
  // that may still point at them.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  std::uint64_t nextSerial = 0;

  // The colliders on each layer ([32]: those with a bad layer, which no query sees), so a ray on a
  // few layers (a shadow's, down onto the ground) looks at their colliders only, not at every
  // animal walking above.
  std::vector<Col*> onLayer[33];
  bool layersChanged = false;  // some object's layer was set since the lists were last sorted out

  // Reused by every query so a steady stream of them allocates nothing.
  std::vector<RawHit> rawHits;

  ~Impl() {
    for (auto& b : bodies) {
      if (!b->inWorld) continue;
      Unpark(*b);
      dynamics->removeRigidBody(b->body.get());
    }
    for (auto& c : cols)
      if (c->fixedInWorld) dynamics->removeCollisionObject(c->fixed.get());
    bodies.clear();
    cols.clear();
  }

  bool ready() const { return dynamics != nullptr; }

  // Bullet is only set up once something joins: most scenes in tests never touch physics.
  void Boot() {
    if (ready()) return;
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    dispatcher->setNearCallback(&NearPairs);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<DozingWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    appliedGravity = btVector3(0.0f, -9.81f, 0.0f);
    dynamics->setGravity(appliedGravity);
    // Fixed colliders only change when code moves them, and then we refresh them ourselves.
    dynamics->setForceUpdateAllAabbs(false);
    dynamics->getPairCache()->setOverlapFilterCallback(&layerFilter);
    rawHits.reserve(32);
  }

  static std::uint32_t LayerBit(const GameObject& o) {
    const int layer = o.layer();
    if (layer < 0 || layer > 31) {
      LogWarning("physics", "object '" + o.name() + "' has layer " + std::to_string(layer) +
                                " outside 0..31; queries skip its colliders");
      return 0;
    }
    return 1u << layer;
  }

  static Vector3 ShapeSize(Kind kind, const Collider* collider) {
    switch (kind) {
      case Kind::Box:
        return static_cast<const BoxCollider*>(collider)->size;
      case Kind::Sphere:
        return Vector3(static_cast<const SphereCollider*>(collider)->radius, 0.0f, 0.0f);
      case Kind::Capsule: {
        auto* cap = static_cast<const CapsuleCollider*>(collider);
        int dir = cap->direction;
        if (dir < 0 || dir > 2) dir = 1;  // logged when the collider joins
        return Vector3(cap->radius, cap->height, static_cast<float>(dir));
      }
    }
    return Vector3(0.0f);
  }

  static ShapeKey KeyOf(const Col& c) {
    ShapeKey k;
    k.scale = c.scale;
    k.trigger = c.collider->isTrigger;
    k.size = ShapeSize(c.kind, c.collider);
    return k;
  }

  void AddFixed(Col& c) {
    if (c.fixedInWorld || c.collider->isTrigger) return;
    if (!c.fixed) c.fixed = std::make_unique<btCollisionObject>();
    c.fixed->setCollisionShape(c.shape.get());
    c.fixed->setWorldTransform(ColliderPose(*c.collider));
    c.fixed->setUserPointer(&c);
    c.fixed->setUserIndex(c.layerBit ? c.layer : -1);
    // As Bullet does with its own static bodies: a fixed object never counts as awake, so a pair of
    // it and a sleeping body is not tested each step, and its bounds are only refreshed when code
    // moves it (below).
    c.fixed->setActivationState(ISLAND_SLEEPING);
    dynamics->addCollisionObject(c.fixed.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    c.fixedLeaf = fixedTree.insert(FixedBounds(c), &c);
    ++fixedStamp;
    c.fixedInWorld = true;
  }

  static btDbvtVolume FixedBounds(const Col& c) {
    btVector3 lo, hi;
    c.shape->getAabb(c.fixed->getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
  }

  void RemoveFixed(Col& c) {
    if (!c.fixedInWorld) return;
    dynamics->removeCollisionObject(c.fixed.get());
    fixedTree.remove(c.fixedLeaf);
    ++fixedStamp;
    c.fixedLeaf = nullptr;
    c.fixedInWorld = false;
  }

  void DetachBody(Body& b) {
    if (b.inWorld) {
      Unpark(b);  // back in Bullet's lists, so it leaves them the ordinary way
      dynamics->removeRigidBody(b.body.get());
      --bodiesOnLayer[LayerSlot(b.layer)];
      meetingStale = true;
    }
    b.inWorld = false;
    b.dirty = true;
    b.own = nullptr;  // its colliders may change before the rebuild
  }

  void Reshape(Col& c, const ShapeKey& key) {
    if (c.body) DetachBody(*c.body);
    RemoveFixed(c);
    retired.push_back(std::move(c.shape));
    c.key = key;
    c.shape = MakeShape(c.kind, key);
    c.probe = ColliderPose(*c.collider);
    Bound(c);
    if (!c.body) AddFixed(c);
  }

  void PlaceProbe(Col& c, const btTransform& pose) {
    c.probe = pose;
    Bound(c);
  }

  static void Bound(Col& c) { c.shape->getAabb(c.probe, c.lo, c.hi); }

  void Enlist(Col& c) {
    std::vector<Col*>& list = onLayer[LayerSlot(c.layer)];
    c.layerIndex = list.size();
    list.push_back(&c);
  }
  void Delist(Col& c) {
    std::vector<Col*>& list = onLayer[LayerSlot(c.layer)];
    list[c.layerIndex] = list.back();
    list[c.layerIndex]->layerIndex = c.layerIndex;
    list.pop_back();
  }

  void Rebuild(Body& b) {
    DetachBody(b);
    Rigidbody& rb = *b.rb;
    const btTransform pose = BodyPose(rb);
    const btTransform toBody = pose.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.cols.size()));
    for (Col* c : b.cols) {
      c->local = toBody * ColliderPose(*c->collider);
      c->child = -1;
      if (c->collider->isTrigger) continue;  // triggers are found by queries but push nothing
      compound->addChildShape(c->local, c->shape.get());
      c->child = compound->getNumChildShapes() - 1;
    }
    b.body.reset();
    b.compound = std::move(compound);
    const bool solid = b.compound->getNumChildShapes() > 0;
    if (!solid && !b.standIn) b.standIn = std::make_unique<btSphereShape>(0.05f);
    btCollisionShape* shape = solid ? static_cast<btCollisionShape*>(b.compound.get()) : b.standIn.get();
    b.direct = rb.freezeRotation && !rb.isKinematic && b.compound->getNumChildShapes() == 1;
    b.offset = btTransform::getIdentity();
    b.own = nullptr;
    if (b.direct) {
      for (Col* c : b.cols)
        if (c->child == 0) {
          b.offset = c->local;
          if (c->collider->gameObject() == rb.gameObject()) b.own = c;
        }
      shape = b.compound->getChildShape(0);
    }

    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.freeze = rb.freezeRotation;
    b.layer = rb.gameObject()->layer();
    float mass = 0.0f;
    if (!b.kinematic) {
      mass = rb.mass;
      if (!(mass > 0.0f) || !std::isfinite(mass)) {
        LogWarning("physics", "body '" + rb.gameObject()->name() + "' has mass " + std::to_string(rb.mass) +
                                  "; simulating it with mass 1");
        mass = 1.0f;
      }
    }
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f && !b.freeze) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose * b.offset;
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    body.setUserIndex(b.layer >= 0 && b.layer <= 31 ? b.layer : -1);
    if (b.kinematic) {
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setActivationState(DISABLE_DEACTIVATION);
    }
    if (!solid) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.freeze) body.setAngularFactor(0.0f);
    if (!b.gravity) {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    if (!b.kinematic) body.setLinearVelocity(ToBt(rb.velocity));
    b.lastVelocity = rb.velocity;
    RefreshStaleBounds();
    dynamics->addRigidBody(&body);
    ++bodiesOnLayer[LayerSlot(b.layer)];
    meetingStale = true;
    recheckParked = true;
    b.clearStamp = b.nearStamp = 0;  // its layer, and with it what blocks it, may be new
    b.staleBounds = false;
    b.inWorld = true;
    b.dirty = false;
    b.version = rb.transform().version();
  }

  void SyncLayer(Col& c) {
    const GameObject& go = *c.collider->gameObject();
    if (go.layer() == c.layer) return;
    Delist(c);
    c.layer = go.layer();
    c.layerBit = LayerBit(go);
    Enlist(c);
    if (c.fixedInWorld) {  // back in with its new layer, so its pairs are judged again
      RemoveFixed(c);
      AddFixed(c);
    }
    Mirror(c);
  }

  // The query side of one collider: its probe follows what code moved and reshaped.
  void SyncProbe(Col& c) {
    const Transform& t = c.collider->transform();
    const bool moved = t.version() != c.probeVersion || c.collider->center != c.probeCenter;
    if (moved) {
      c.probeVersion = t.version();
      c.probeCenter = c.collider->center;
      c.scale = t.lossyScale();
    }
    const ShapeKey key = KeyOf(c);
    if (!(key == c.key))
      Reshape(c, key);
    else if (moved)
      PlaceProbe(c, ColliderPose(*c.collider));
    else
      return;
    Mirror(c);
  }

  // Brings the probe of slot s up to date for a query on mask; false when the query cannot see it.
  bool SyncForQuery(Slot& s, std::uint32_t mask) {
    const GameObject& go = *s.object;
    if (go.layer() != s.layer) SyncLayer(*s.col);
    if (!(s.layerBit & mask)) return false;
    SyncShape(s);
    return true;
  }

  // Brings the probe of slot s up to date with what code moved and reshaped.
  void SyncShape(Slot& s) {
    const Collider& c = *s.collider;
    if (s.object->transform().version() != s.probeVersion || c.center != s.center || c.isTrigger != s.trigger ||
        ShapeSize(s.kind, &c) != s.size)
      SyncProbe(*s.col);
  }

  // Every collider in the list of the layer it is on now.
  void SortLayers() {
    if (!layersChanged) return;
    layersChanged = false;
    for (auto& c : cols) SyncLayer(*c);
  }

  // Whether a dynamic body slid by code to `pose` is still carried where it is, so the slide need
  // not wake it: every fixed collider it could touch there is an upright box whose top is right
  // under its underside and reaches past it on every side, and no other body it could touch is
  // near. A body that walks on flat ground then sleeps through its walk; one that walks off an
  // edge, into a wall or up to another body it collides with wakes and falls or is pushed as before.
  struct CarryCheck : btDbvt::ICollide {
    const LayerFilter* filter = nullptr;
    btBroadphaseProxy* self = nullptr;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // the body's bounds at its new place
    btVector3 reachLo{0, 0, 0}, reachHi{0, 0, 0};  // the sideways extent a carrier must reach past
    bool carried = false;
    bool blocked = false;
    // When set, a fixed collider that does not carry the body blocks it only if its shape comes
    // within kRestSlack of the body's: bounds meet well before shapes do (a box turned about y, a
    // round egg), and a body clear of every surface is left asleep as it would lie untouched.
    bool exact = false;
    OrientedBox shape;
    // What does not carry the body, kept while it fits (a walk of the ring collects them).
    std::array<const Col*, kNearKept> others{};
    int otherCount = 0;
    bool othersLost = false;

    bool Carries(const Col& c) const {
      if (c.kind != Kind::Box) return false;
      const btTransform& pose = c.fixed->getWorldTransform();
      const btMatrix3x3& basis = pose.getBasis();
      const btVector3 half = static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin();
      int up = -1;
      for (int i = 0; i < 3; ++i)
        if (std::abs(basis.getColumn(i).y()) > 1.0f - 1e-5f) up = i;
      if (up < 0) return false;
      const btScalar top = pose.getOrigin().y() + half[up];
      if (std::abs(top - lo.y()) > kRestSlack) return false;
      const int a = (up + 1) % 3, b = (up + 2) % 3;
      const btVector3 axisA = basis.getColumn(a), axisB = basis.getColumn(b);
      for (const btScalar x : {reachLo.x(), reachHi.x()})
        for (const btScalar z : {reachLo.z(), reachHi.z()}) {
          const btVector3 d(x - pose.getOrigin().x(), 0.0f, z - pose.getOrigin().z());
          if (std::abs(d.dot(axisA)) > half[a] || std::abs(d.dot(axisB)) > half[b]) return false;
        }
      return true;
    }
    void Process(const btDbvtNode* leaf) override {
      const Col& c = *static_cast<const Col*>(leaf->data);
      if (!filter->needBroadphaseCollision(self, c.fixed->getBroadphaseHandle())) return;
      Judge(c);
    }
    void Judge(const Col& c) {
      if (Carries(c)) {
        carried = true;
        return;
      }
      if (otherCount < kNearKept)
        others[otherCount++] = &c;
      else
        othersLost = true;
      if (!exact || Reaches(c)) blocked = true;
    }
    bool Reaches(const Col& c) const {
      return WithShapeAt(c, c.fixed->getWorldTransform(),
                         [this](const auto& other) { return ShapesTouch(shape, other, kRestSlack); });
    }
  };

  // Any other body the one being slid could collide with, among the simulation's proxies.
  struct BodyCheck : btDbvt::ICollide {
    const LayerFilter* filter = nullptr;
    btBroadphaseProxy* self = nullptr;
    bool blocked = false;
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      if (proxy == self) return;
      auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (obj->getInternalType() != btCollisionObject::CO_RIGID_BODY) return;  // fixed: asked above
      if (filter->needBroadphaseCollision(self, proxy)) blocked = true;
    }
  };

  static int LayerSlot(int layer) { return layer >= 0 && layer <= 31 ? layer : 32; }

  // How many bodies other than b the simulation could let b collide with. It depends on b's layer
  // alone: worked out for every layer at once, again only after a body joins or leaves or the
  // layer matrix changes (every slid body asks, every step).
  int BodiesMeeting(const Body& b) {
    if (meetingStale) {
      meetingStale = false;
      int total = 0;
      for (int n : bodiesOnLayer) total += n;
      meetingBySlot[32] = total - 1;  // a body with a bad layer meets everything
      for (int slot = 0; slot < 32; ++slot) {
        int n = bodiesOnLayer[32];
        const std::uint32_t row = layerMatrix[slot];
        for (int l = 0; l < 32; ++l)
          if ((row >> l) & 1u) n += bodiesOnLayer[l];
        meetingBySlot[slot] = ((row >> slot) & 1u) ? n - 1 : n;
      }
    }
    return meetingBySlot[LayerSlot(b.layer)];
  }

  // `bounds`, when given, already holds the body's shape's bounds at `pose` (its own collider's probe).
  bool Carried(Body& b, const btTransform& pose, int meeting, const Col* bounds = nullptr) {
    btRigidBody& body = *b.body;
    btBroadphaseProxy* self = body.getBroadphaseHandle();
    if (!self) return false;
    btVector3 lo, hi;
    if (bounds) {
      lo = bounds->lo;
      hi = bounds->hi;
    } else {
      body.getCollisionShape()->getAabb(pose, lo, hi);
    }
    // Most slides stay within the clear ground the body saw last: answered before any walk is set up.
    if (!KnownClear(b, lo, hi) && !(KnownNear(b, lo, hi) ? NearCarry(b, pose, lo, hi) : FixedCarry(b, self, pose, lo, hi)))
      return false;
    if (meeting == 0) return true;
    const btVector3 slack(kRestSlack, kRestSlack, kRestSlack);
    const btDbvtVolume around = btDbvtVolume::FromMM(lo - slack, hi + slack);
    BodyCheck bodies;
    bodies.filter = &layerFilter;
    bodies.self = self;
    for (btDbvt& set : broadphase->m_sets) set.collideTVNoStackAlloc(set.m_root, around, nodeStack, bodies);
    return !bodies.blocked;
  }

  // Bounds at the height of the clear ring the body last saw, and within it, while no fixed
  // collider changed since.
  bool KnownClear(const Body& b, const btVector3& lo, const btVector3& hi) const {
    return b.clearStamp == fixedStamp && lo.y() == b.clearLo.y() && hi.y() == b.clearHi.y() &&
           lo.x() >= b.clearLo.x() && lo.z() >= b.clearLo.z() && hi.x() <= b.clearHi.x() && hi.z() <= b.clearHi.z();
  }

  // Bounds at the height of the ring the body last saw carried beside a few colliders that do not
  // carry it, and within that ring, while no fixed collider changed since.
  bool KnownNear(const Body& b, const btVector3& lo, const btVector3& hi) const {
    return b.nearStamp == fixedStamp && lo.y() == b.nearLo.y() && hi.y() == b.nearHi.y() &&
           lo.x() >= b.nearLo.x() && lo.z() >= b.nearLo.z() && hi.x() <= b.nearHi.x() && hi.z() <= b.nearHi.z();
  }

  // The shape a box body's question is asked with, exactly; false for any other body (its bounds stand in).
  static bool ExactShape(const Body& b, const btTransform& pose, CarryCheck& carry) {
    const btCollisionShape& own = *b.body->getCollisionShape();
    if (own.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    carry.exact = true;
    carry.shape.center = FromBt(pose.getOrigin());
    for (int i = 0; i < 3; ++i) carry.shape.axes[i] = FromBt(pose.getBasis().getColumn(i));
    carry.shape.half = FromBt(static_cast<const btBoxShape&>(own).getHalfExtentsWithMargin());
    return true;
  }

  // The walk of the bounds (FixedCarry's second) answered from the colliders remembered in the ring:
  // every collider the bounds could meet lies in the ring, so it is among them or is what carries
  // the whole ring (and so the bounds too).
  bool NearCarry(const Body& b, const btTransform& pose, const btVector3& lo, const btVector3& hi) {
    CarryCheck carry;
    carry.lo = carry.reachLo = lo;
    carry.hi = carry.reachHi = hi;
    ExactShape(b, pose, carry);
    carry.carried = true;
    for (int i = 0; i < b.nearCount && !carry.blocked; ++i) carry.Judge(*b.near[i]);
    return !carry.blocked;
  }

  // The fixed colliders' side of Carried: true when every one the bounds could touch carries them.
  // The walk looks a ring of kCarryReach wider first; when that is clear, the body remembers it, and
  // bounds at the same height within it are answered from memory (KnownClear) until a fixed
  // collider changes (every collider the bounds could touch then carries the whole ring: the same
  // answer).
  bool FixedCarry(Body& b, btBroadphaseProxy* self, const btTransform& pose, const btVector3& lo, const btVector3& hi) {
    CarryCheck carry;
    carry.filter = &layerFilter;
    carry.self = self;
    carry.lo = lo;
    carry.hi = hi;
    const btVector3 slack(kRestSlack, kRestSlack, kRestSlack);
    const btVector3 ring(kCarryReach, 0.0f, kCarryReach);
    carry.reachLo = lo - ring;
    carry.reachHi = hi + ring;
    fixedTree.collideTVNoStackAlloc(fixedTree.m_root, btDbvtVolume::FromMM(carry.reachLo - slack, carry.reachHi + slack),
                                    nodeStack, carry);
    if (carry.carried && !carry.blocked) {
      b.clearStamp = fixedStamp;
      b.clearLo = carry.reachLo;
      b.clearHi = carry.reachHi;
      return true;
    }
    // Something near: the question for the bounds themselves, and for a box body whether the
    // shapes near it actually reach its own. Over ground that carries the whole ring beside a few
    // others, the body remembers them, and its next slides within the ring ask only them.
    b.clearStamp = 0;
    b.nearStamp = 0;
    if (carry.carried && !carry.othersLost && ExactShape(b, pose, carry)) {
      b.nearStamp = fixedStamp;
      b.nearLo = carry.reachLo;
      b.nearHi = carry.reachHi;
      b.near = carry.others;
      b.nearCount = carry.otherCount;
      return NearCarry(b, pose, lo, hi);
    }
    carry.carried = carry.blocked = false;
    carry.reachLo = lo;
    carry.reachHi = hi;
    ExactShape(b, pose, carry);
    fixedTree.collideTVNoStackAlloc(fixedTree.m_root, btDbvtVolume::FromMM(lo - slack, hi + slack), nodeStack, carry);
    return carry.carried && !carry.blocked;
  }

  // Bodies asleep with no other body about to run into them may keep old bounds in the simulation's
  // broadphase while code slides them; a body that joins, and so might run into them, brings those
  // bounds up to date first.
  void RefreshStaleBounds() {
    if (!staleBounds) return;
    staleBounds = false;
    for (auto& bp : bodies)
      if (bp->staleBounds) {
        bp->staleBounds = false;
        if (bp->inWorld) dynamics->updateSingleAabb(bp->body.get());
      }
  }

  // Left out of Bullet's walks over dynamic bodies while asleep with no body around that it
  // collides with (it stays in the broadphase, with bounds kept as for any sleeper). It keeps its
  // sleep: code that moves it off the flat ground, sets its velocity or reshapes it brings it back
  // (Unpark) and wakes it, and a body that joins, or a layer matrix that changes, brings back every
  // parked body it could meet before the next step, asleep, as Bullet would have kept it.
  void Park(Body& b) {
    dynamics->LeaveOut(b.body.get());
    b.parked = true;
    ++parkedCount;
  }
  void Unpark(Body& b) {
    if (!b.parked) return;
    b.parked = false;
    --parkedCount;
    dynamics->TakeBack(b.body.get());
  }
  void UnparkMeeting() {
    if (!recheckParked) return;
    recheckParked = false;
    if (parkedCount == 0) return;
    for (auto& bp : bodies)
      if (bp->parked && BodiesMeeting(*bp) > 0) Unpark(*bp);
  }

  // Brings Bullet up to date with what code changed since the last look.
  void Sync() {
    for (auto& cp : cols) {
      Col& c = *cp;
      SyncLayer(c);
      SyncProbe(c);
      const Transform& t = c.collider->transform();
      c.shifted = c.collider->center != c.center;
      c.moved = t.version() != c.version || c.shifted;
      if (!c.moved) continue;
      c.version = t.version();
      c.center = c.collider->center;
      if (c.fixedInWorld) {
        c.fixed->setWorldTransform(ColliderPose(*c.collider));
        dynamics->updateSingleAabb(c.fixed.get());
        btDbvtVolume bounds = FixedBounds(c);
        fixedTree.update(c.fixedLeaf, bounds);
        ++fixedStamp;
      }
    }
    for (auto& bp : bodies) {
      Body& b = *bp;
      Rigidbody& rb = *b.rb;
      if (rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.gravity ||
          rb.freezeRotation != b.freeze || rb.gameObject()->layer() != b.layer)
        DetachBody(b);
      if (b.dirty) {
        Rebuild(b);
        continue;
      }
      if (!b.kinematic && rb.velocity != b.lastVelocity) {
        Unpark(b);
        b.body->setLinearVelocity(ToBt(rb.velocity));
        b.body->activate(true);
        b.lastVelocity = rb.velocity;
      }
      const Transform& t = rb.transform();
      const bool bodyMoved = t.version() != b.version;
      bool childMoved = false;
      // A collider on the body's own object moves with it unless its centre changed (a new scale
      // rebuilds the body anyway): only the others can have moved within the body.
      for (Col* c : b.cols)
        childMoved = childMoved || (c->moved && c->child >= 0 &&
                                    (c->shifted || c->collider->gameObject() != rb.gameObject()));
      // Most bodies in most queries have not been touched by code: leave them alone.
      if (!bodyMoved && !childMoved) continue;
      btRigidBody& body = *b.body;
      // Its own collider's probe is brought up to date above (same transform, same centre): the
      // same placement as the body's pose times its offset, to rounding, and its bounds come with it.
      const Col* own = b.own && !b.own->shifted ? b.own : nullptr;
      if (bodyMoved) {
        b.version = t.version();
        // A kinematic body's velocity comes from how far it was moved over the step.
        const btTransform placed = own ? own->probe : BodyPose(rb) * b.offset;
        body.setWorldTransform(placed);
        if (!b.kinematic) {
          body.setInterpolationWorldTransform(placed);
          const int meeting = BodiesMeeting(b);
          if (!Carried(b, placed, meeting, own)) {
            Unpark(b);
            body.activate(true);
          } else if (!body.isActive()) {
            // Asleep: the step will not refresh its bounds. Only another body could need them now.
            if (meeting > 0)
              dynamics->updateSingleAabb(&body);
            else
              b.staleBounds = staleBounds = true;
          }
        }
      }
      if (!childMoved) continue;
      bool reshaped = false;
      const btTransform pose = BodyPose(rb);
      const btTransform toBody = pose.inverse();
      for (Col* c : b.cols) {
        if (!c->moved || c->child < 0) continue;
        const btTransform local = toBody * ColliderPose(*c->collider);
        if (SameTransform(local, c->local)) continue;  // moved along with the body
        c->local = local;
        b.compound->updateChildTransform(c->child, local, false);
        if (b.direct) {
          b.offset = local;
          body.setWorldTransform(pose * local);
          body.setInterpolationWorldTransform(pose * local);
        }
        reshaped = true;
      }
      if (reshaped) {
        Unpark(b);
        if (!b.direct) b.compound->recalculateLocalAabb();
        dynamics->updateSingleAabb(&body);
        body.activate(true);
      }
    }
    UnparkMeeting();
    retired.clear();
  }

  void WriteBack() {
    for (auto& bp : bodies) {
      Body& b = *bp;
      if (b.kinematic || !b.inWorld || b.parked) continue;
      if (!b.body->isActive()) {
        ParkIfAlone(b);
        continue;
      }
      const btTransform pose = b.direct ? b.body->getWorldTransform() * b.offset.inverse() : b.body->getWorldTransform();
      Transform& t = b.rb->transform();
      t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      b.version = t.version();
      b.rb->velocity = b.lastVelocity = FromBt(b.body->getLinearVelocity());
      // Our own write moved the colliders too; that is not a move by code.
      for (Col* c : b.cols) {
        PlaceProbe(*c, pose * c->local);
        c->version = c->probeVersion = c->collider->transform().version();
        Mirror(*c);
      }
      DozeIfStanding(b);
      ParkIfAlone(b);
    }
  }

  void ParkIfAlone(Body& b) {
    if (b.body->getActivationState() == ISLAND_SLEEPING && BodiesMeeting(b) == 0) Park(b);
  }

  // Bullet lets an awake body rest two seconds before it sleeps, and steps it against everything it
  // touches all that time. A body standing still where a slide would leave it asleep (on flat fixed
  // ground, nothing else it collides with near: Carried) would stay exactly where it is, so it
  // sleeps now, as Bullet would have it sleep later. Anything that comes to push it wakes it as
  // before; a body still against a wall, an egg or another body keeps Bullet's own timing.
  void DozeIfStanding(Body& b) {
    btRigidBody& body = *b.body;
    if (body.getActivationState() == DISABLE_DEACTIVATION) return;
    const btScalar still = kStillSpeed * kStillSpeed;
    if (body.getLinearVelocity().length2() > still || body.getAngularVelocity().length2() > still) {
      b.stillSteps = 0;
      return;
    }
    if (++b.stillSteps < kStillSteps) return;
    b.stillSteps = 0;
    if (!Carried(b, body.getWorldTransform(), BodiesMeeting(b))) return;
    body.setActivationState(ISLAND_SLEEPING);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    b.rb->velocity = b.lastVelocity = Vector3(0.0f);
  }

  // The probe of an overlap query.
  struct QueryShape {
    bool isBox = true;
    OrientedBox box;
    SphereShape sphere;
  };

  // The collider's shape where its probe puts it in the world, handed to f as an OrientedBox, a
  // SphereShape or a CapsuleShape: the overlap and the ray tests share one way to place it.
  template <class F>
  static bool WithWorldShape(const Col& c, F&& f) {
    return WithShapeAt(c, c.probe, std::forward<F>(f));
  }
  // The same for the collider's shape placed at `pose`.
  template <class F>
  static bool WithShapeAt(const Col& c, const btTransform& pose, F&& f) {
    const btMatrix3x3& basis = pose.getBasis();
    const Vector3 at = FromBt(pose.getOrigin());
    switch (c.kind) {
      case Kind::Box: {
        OrientedBox box;
        box.center = at;
        for (int i = 0; i < 3; ++i) box.axes[i] = FromBt(basis.getColumn(i));
        box.half = FromBt(static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin());
        return f(box);
      }
      case Kind::Sphere:
        return f(SphereShape{at, static_cast<const btSphereShape&>(*c.shape).getRadius()});
      case Kind::Capsule: {
        const auto& shape = static_cast<const btCapsuleShape&>(*c.shape);
        const Vector3 along = FromBt(basis.getColumn(shape.getUpAxis())) * shape.getHalfHeight();
        return f(CapsuleShape{at - along, at + along, shape.getRadius()});
      }
    }
    return false;
  }

  static bool Touches(const QueryShape& q, const Col& c) {
    return WithWorldShape(c, [&q](const auto& shape) {
      if (q.isBox) return ShapesTouch(q.box, shape, kTouchSlack);
      // The sphere tests take a box first.
      if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, OrientedBox>)
        return ShapesTouch(shape, q.sphere, kTouchSlack);
      else
        return ShapesTouch(q.sphere, shape, kTouchSlack);
    });
  }

  static void QueryBounds(const QueryShape& q, btVector3& lo, btVector3& hi) {
    Vector3 reach;
    Vector3 middle;
    if (q.isBox) {
      middle = q.box.center;
      reach = glm::abs(q.box.axes[0]) * q.box.half.x + glm::abs(q.box.axes[1]) * q.box.half.y +
              glm::abs(q.box.axes[2]) * q.box.half.z;
    } else {
      middle = q.sphere.center;
      reach = Vector3(q.sphere.radius);
    }
    reach += Vector3(kTouchSlack);
    lo = ToBt(middle - reach);
    hi = ToBt(middle + reach);
  }

  // Colliders whose bounds meet the probe's get an exact test.
  int Overlap(const QueryShape& q, std::uint32_t mask, std::vector<Collider*>& out) {
    btVector3 lo, hi;
    QueryBounds(q, lo, hi);
    // A flat pass over the kept bounds: a few dozen colliders are quicker to scan than a tree is
    // to keep up to date as every animal moves.
    for (Slot& s : slots) {
      if (!SyncForQuery(s, mask)) continue;  // what code moved since the last look, in the same pass
      if (TestAabbAgainstAabb2(lo, hi, s.lo, s.hi) && Touches(q, *s.col)) out.push_back(s.col->collider);
    }
    return static_cast<int>(out.size());
  }

  // A box query's shape, or false (logged) when its numbers are unusable or there is nothing to find.
  bool BoxQuery(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, QueryShape& q) {
    if (!ready() || cols.empty()) return false;
    const float qn = glm::length(Vector4(orientation.x, orientation.y, orientation.z, orientation.w));
    if (!Finite(center) || !Finite(halfExtents) || !std::isfinite(qn) || qn < 1e-6f) {
      LogWarning("physics", "box overlap with a bad centre, size or orientation ignored");
      return false;
    }
    q.box.center = center;
    q.box.axes = glm::mat3_cast(glm::normalize(orientation));
    q.box.half = glm::max(glm::abs(halfExtents), Vector3(kMinExtent));
    return true;
  }

  // Overlap's pass backwards, stopping at the first collider accepted.
  Collider* LastOverlap(const QueryShape& q, std::uint32_t mask, const std::function<bool(Collider*)>& accept) {
    btVector3 lo, hi;
    QueryBounds(q, lo, hi);
    for (std::size_t i = slots.size(); i-- > 0;) {
      Slot& s = slots[i];
      if (!SyncForQuery(s, mask)) continue;
      if (TestAabbAgainstAabb2(lo, hi, s.lo, s.hi) && Touches(q, *s.col) && accept(s.col->collider))
        return s.col->collider;
    }
    return nullptr;
  }

  // Where the ray enters the collider's shape, if it does within length.
  static bool Enters(const Col& c, const Vector3& origin, const Vector3& dir, float length, float& t, Vector3& n) {
    return WithWorldShape(c, [&](const auto& shape) { return RayEnters(origin, dir, length, shape, t, n); });
  }

  // Every collider on the mask the ray enters within length, into rawHits (all) or best (nearest;
  // equal distances go to the collider that joined first). Only the mask's layers are looked at,
  // and only their probes brought up to date: the simulation catches up at the next step.
  void Cast(const Vector3& origin, const Vector3& dir, float length, std::uint32_t mask, bool all, RawHit& best) {
    SortLayers();
    const btVector3 from = ToBt(origin);
    btVector3 inverse;
    unsigned sign[3];
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
      sign[i] = inverse[i] < 0.0f;
    }
    best = {nullptr, length, Vector3(0.0f)};
    for (std::uint32_t layers = mask; layers != 0; layers &= layers - 1) {  // the mask's layers alone
      const int layer = std::countr_zero(layers);
      for (Col* c : onLayer[layer]) {
        SyncShape(slots[c->index]);
        const btVector3 bounds[2] = {c->lo, c->hi};
        btScalar enter = 0.0f;
        if (!btRayAabb2(from, inverse, sign, bounds, enter, 0.0f, length)) continue;
        float t;
        Vector3 n;
        if (!Enters(*c, origin, dir, length, t, n)) continue;
        if (all) {
          rawHits.push_back({c, t, n});
        } else if (!best.col || t < best.distance || (t == best.distance && c->serial < best.col->serial)) {
          best = {c, t, n};
        }
      }
    }
  }
};

namespace {
bool ValidRay(const Ray& ray, float maxDistance) {
  if (Finite(ray.origin) && Finite(ray.direction) && glm::length(ray.direction) > 1e-6f && maxDistance >= 0.0f &&
      !std::isnan(maxDistance))
    return true;
  LogWarning("physics", "ray cast with a bad ray or distance ignored");
  return false;
}
}  // namespace

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
  Impl& w = *impl_;
  if (!w.ready() || (w.cols.empty() && w.bodies.empty())) return;
  if (!(dt > 0.0f) || !std::isfinite(dt)) {
    LogWarning("physics", "step of " + std::to_string(dt) + " s ignored");
    return;
  }
  if (ToBt(gravity) != w.appliedGravity) {
    w.appliedGravity = ToBt(gravity);
    w.dynamics->setGravity(w.appliedGravity);
  }
  w.Sync();
  // No sub-stepping: the scene's accumulator already hands us fixed steps.
  w.dynamics->stepSimulation(dt, 0, dt);
  w.WriteBack();
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit* hit) {
  Impl& w = *impl_;
  if (!w.ready() || w.cols.empty() || !ValidRay(ray, maxDistance) || maxDistance == 0.0f) return false;
  const Vector3 dir = glm::normalize(ray.direction);
  Impl::RawHit best;
  w.Cast(ray.origin, dir, std::min(maxDistance, kLongestRay), layerMask, false, best);
  if (!best.col) return false;
  if (hit) {
    hit->collider = best.col->collider;
    hit->gameObject = hit->collider->hitObject();
    hit->distance = best.distance;
    hit->point = ray.origin + dir * best.distance;
    hit->normal = best.normal;
  }
  return true;
}

int PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                             std::vector<RaycastHit>& hits) {
  hits.clear();
  Impl& w = *impl_;
  if (!w.ready() || w.cols.empty() || !ValidRay(ray, maxDistance) || maxDistance == 0.0f) return 0;
  w.rawHits.clear();
  const Vector3 dir = glm::normalize(ray.direction);
  Impl::RawHit best;
  w.Cast(ray.origin, dir, std::min(maxDistance, kLongestRay), layerMask, true, best);
  std::sort(w.rawHits.begin(), w.rawHits.end(), [](const Impl::RawHit& a, const Impl::RawHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.col->serial < b.col->serial;
  });
  for (const Impl::RawHit& h : w.rawHits) {
    RaycastHit out;
    out.collider = h.col->collider;
    out.gameObject = out.collider->hitObject();
    out.distance = h.distance;
    out.point = ray.origin + dir * out.distance;
    out.normal = h.normal;
    hits.push_back(out);
  }
  return static_cast<int>(hits.size());
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::uint32_t layerMask,
                                std::vector<Collider*>& out) {
  out.clear();
  Impl& w = *impl_;
  if (!w.ready() || w.cols.empty()) return 0;
  if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) {
    LogWarning("physics", "sphere overlap with a bad centre or radius ignored");
    return 0;
  }
  Impl::QueryShape q;
  q.isBox = false;
  q.sphere = {center, std::max(radius, kMinExtent)};
  return w.Overlap(q, layerMask, out);
}

int PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                             std::uint32_t layerMask, std::vector<Collider*>& out) {
  out.clear();
  Impl& w = *impl_;
  Impl::QueryShape q;
  if (!w.BoxQuery(center, halfExtents, orientation, q)) return 0;
  return w.Overlap(q, layerMask, out);
}

Collider* PhysicsWorld::LastOverlapBox(const Vector3& center, const Vector3& halfExtents,
                                       const Quaternion& orientation, std::uint32_t layerMask,
                                       const std::function<bool(Collider*)>& accept) {
  Impl& w = *impl_;
  Impl::QueryShape q;
  if (!w.BoxQuery(center, halfExtents, orientation, q)) return nullptr;
  return w.LastOverlap(q, layerMask, accept);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    LogWarning("physics", "layer collision for " + std::to_string(a) + " and " + std::to_string(b) +
                              " ignored: layers are 0..31");
    return;
  }
  Impl& w = *impl_;
  if (LayerCollision(a, b) == collide) return;
  // Parked bodies come back first: their pairs are judged again below with everyone else's (they
  // park again, asleep, after the next step).
  for (auto& bp : w.bodies) w.Unpark(*bp);
  const std::uint32_t ba = 1u << a, bb = 1u << b;
  w.layerMatrix[a] = collide ? (w.layerMatrix[a] | bb) : (w.layerMatrix[a] & ~bb);
  w.layerMatrix[b] = collide ? (w.layerMatrix[b] | ba) : (w.layerMatrix[b] & ~ba);
  w.meetingStale = true;
  if (!w.ready()) return;
  w.recheckParked = true;
  ++w.fixedStamp;  // what the fixed colliders carry or block is judged by the matrix
  // Pairs already found were judged by the old matrix.
  btCollisionObjectArray& objects = w.dynamics->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) w.dynamics->refreshBroadphaseProxy(objects[i]);
}

void PhysicsWorld::LayerChanged() { impl_->layersChanged = true; }

GameObject* PhysicsWorld::JoinedHitObject(const Collider& collider) {
  const auto* c = static_cast<const Impl::Col*>(collider.backend);
  if (!c) return nullptr;
  return c->body ? c->body->rb->gameObject() : collider.gameObject();
}

bool PhysicsWorld::LayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerMatrix[a] >> b) & 1u;
}

void PhysicsWorld::AddCollider(Collider* collider) {
  if (!collider || collider->backend) return;
  Impl& w = *impl_;
  Kind kind;
  if (dynamic_cast<BoxCollider*>(collider)) {
    kind = Kind::Box;
  } else if (dynamic_cast<SphereCollider*>(collider)) {
    kind = Kind::Sphere;
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(collider)) {
    kind = Kind::Capsule;
    if (cap->direction < 0 || cap->direction > 2)
      LogWarning("physics", "capsule on '" + collider->gameObject()->name() + "' has direction " +
                                std::to_string(cap->direction) + "; using y");
  } else {
    LogWarning("physics", "collider on '" + collider->gameObject()->name() + "' has no known shape; ignored");
    return;
  }
  w.Boot();
  auto rec = std::make_unique<Impl::Col>();
  Impl::Col& c = *rec;
  c.collider = collider;
  c.kind = kind;
  c.serial = ++w.nextSerial;
  const Transform& t = collider->transform();
  c.version = c.probeVersion = t.version();
  c.scale = t.lossyScale();
  c.center = c.probeCenter = collider->center;
  c.layer = collider->gameObject()->layer();
  c.layerBit = Impl::LayerBit(*collider->gameObject());
  c.key = Impl::KeyOf(c);
  c.shape = MakeShape(kind, c.key);
  c.probe = ColliderPose(*collider);
  Impl::Bound(c);
  w.Enlist(c);
  collider->backend = &c;

  Rigidbody* rb = collider->attachedRigidbody();
  if (rb && rb->backend) {
    auto* b = static_cast<Impl::Body*>(rb->backend);
    w.DetachBody(*b);
    b->cols.push_back(&c);
    c.body = b;
  } else {
    w.AddFixed(c);
  }
  c.index = w.cols.size();
  w.cols.push_back(std::move(rec));
  w.slots.emplace_back();
  w.Mirror(c);
}

void PhysicsWorld::RemoveCollider(Collider* collider) {
  if (!collider || !collider->backend) return;
  Impl& w = *impl_;
  auto* c = static_cast<Impl::Col*>(collider->backend);
  collider->backend = nullptr;
  w.Delist(*c);
  w.RemoveFixed(*c);
  if (c->body) {
    w.DetachBody(*c->body);
    std::erase(c->body->cols, c);
  }
  w.retired.push_back(std::move(c->shape));
  const std::size_t i = c->index;
  std::swap(w.cols[i], w.cols.back());
  std::swap(w.slots[i], w.slots.back());
  w.cols[i]->index = i;
  w.cols.pop_back();
  w.slots.pop_back();
}

void PhysicsWorld::AddBody(Rigidbody* body) {
  if (!body || body->backend) return;
  Impl& w = *impl_;
  w.Boot();
  auto rec = std::make_unique<Impl::Body>();
  Impl::Body& b = *rec;
  b.rb = body;
  body->backend = &b;
  // Colliders already in the world that move with this body from now on.
  const Transform& root = body->transform();
  for (auto& cp : w.cols) {
    Impl::Col& c = *cp;
    if (c.body == &b || !c.collider->transform().IsChildOf(&root) || c.collider->attachedRigidbody() != body) continue;
    if (c.body) {
      w.DetachBody(*c.body);
      std::erase(c.body->cols, &c);
    } else {
      w.RemoveFixed(c);
    }
    c.body = &b;
    b.cols.push_back(&c);
  }
  b.index = w.bodies.size();
  w.bodies.push_back(std::move(rec));
}

void PhysicsWorld::RemoveBody(Rigidbody* body) {
  if (!body || !body->backend) return;
  Impl& w = *impl_;
  auto* b = static_cast<Impl::Body*>(body->backend);
  body->backend = nullptr;
  w.DetachBody(*b);
  // Its colliders stay where they are, as fixed ones, until they leave too.
  for (Impl::Col* c : b->cols) {
    c->body = nullptr;
    c->child = -1;
    w.AddFixed(*c);
  }
  const std::size_t i = b->index;
  std::swap(w.bodies[i], w.bodies.back());
  w.bodies[i]->index = i;
  w.bodies.pop_back();
}

}  // namespace engine
