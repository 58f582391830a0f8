#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::Quaternion;
using engine::Ray;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vector3;

constexpr std::uint32_t kAll = ~0u;

// Flat ground 20 wide (its edges at x and z of +-10) with its top at y 0, in a case's own scene.
void Ground(engine::Scene& scene) {
  GameObject* ground = scene.CreateObject("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
}

// A farm animal's body as the physics sees it: a box on its layer that never tips over.
GameObject* AnimalBody(engine::Scene& scene, int layer) {
  GameObject* animal = scene.CreateObject("animal");
  animal->SetLayer(layer);
  animal->AddComponent<Rigidbody>()->freezeRotation = true;
  auto* shape = animal->AddComponent<BoxCollider>();
  shape->size = {0.8f, 0.8f, 0.9f};
  shape->center = {0, 0.4f, 0};
  return animal;
}

class Physics : public testing_support::SceneTest {
 protected:
  engine::PhysicsWorld& world() { return scene().physics(); }

  GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = Vector3(1.0f), int layer = 0,
                  GameObject* parent = nullptr) {
    GameObject* o = scene().CreateObject(name, parent ? &parent->transform() : nullptr);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  GameObject* Ball(const std::string& name, Vector3 pos, float radius, int layer = 0) {
    GameObject* o = scene().CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>()->radius = radius;
    return o;
  }

  std::vector<std::string> HitNames(const Ray& ray, float distance, std::uint32_t mask) {
    world().RaycastAll(ray, distance, mask, hits);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.gameObject->name());
    return names;
  }
  static std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> names;
    for (Collider* c : cs) names.push_back(c->gameObject()->name());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<RaycastHit> hits;
  std::vector<Collider*> overlaps;
};

const Ray kAlongZ{Vector3(0.0f), Vector3(0, 0, 1)};

TEST_F(Physics, RaycastAllReturnsEveryHitNearestFirstWithinDistanceAndMask) {
  // Created out of order so sorting, not creation order, decides.
  Box("far", {0, 0, 8}, Vector3(1.0f), 2);
  Box("near", {0, 0, 2}, Vector3(1.0f), 0);
  Box("mid", {0, 0, 5}, Vector3(1.0f), 1);
  Box("aside", {3, 0, 5}, Vector3(1.0f), 0);

  struct Case {
    float distance;
    std::uint32_t mask;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {100.0f, kAll, {"near", "mid", "far"}},
      {100.0f, ~(1u << 1), {"near", "far"}},
      {100.0f, 1u << 2, {"far"}},
      {5.0f, kAll, {"near", "mid"}},  // the mid box's face is at 4.5
      {1.0f, kAll, {}},
      {100.0f, 1u << 7, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitNames(kAlongZ, c.distance, c.mask), c.expected) << c.distance << " mask " << c.mask;

  ASSERT_EQ(world().RaycastAll(kAlongZ, 100.0f, kAll, hits), 3);
  const float faces[] = {1.5f, 4.5f, 7.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(hits[i].distance, faces[i], 1e-3f);
    EXPECT_NEAR(hits[i].point.z, faces[i], 1e-3f);
    EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-3f);
  }

  RaycastHit hit;
  ASSERT_TRUE(world().Raycast(kAlongZ, 100.0f, ~1u, &hit));
  EXPECT_EQ(hit.gameObject->name(), "mid");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_FALSE(world().Raycast(kAlongZ, 1.0f, kAll, &hit));
}

TEST_F(Physics, ShapesFollowCentreScaleAndCapsuleAxis) {
  GameObject* box = scene().CreateObject("box");
  box->transform().SetLocalScale({2, 2, 2});
  auto* bc = box->AddComponent<BoxCollider>();
  bc->center = {0, 0, 1};  // scaled with the object: the box spans z 1..3

  GameObject* capsule = scene().CreateObject("capsule");
  capsule->transform().SetPosition({10, 0, 0});
  auto* cc = capsule->AddComponent<engine::CapsuleCollider>();
  cc->direction = 0;  // lies along x: spans x 8.5..11.5
  cc->radius = 0.5f;
  cc->height = 3.0f;

  GameObject* ball = scene().CreateObject("ball");
  ball->transform().SetPosition({-10, 0, 0});
  ball->transform().SetLocalScale({1, 3, 1});  // the largest axis sets the radius: 1.5
  ball->AddComponent<SphereCollider>()->radius = 0.5f;

  struct Case {
    Ray ray;
    const char* object;
    float distance;
  };
  const Case cases[] = {
      {{{0, 0, -5}, {0, 0, 1}}, "box", 6.0f},
      {{{0, 0, 10}, {0, 0, -1}}, "box", 7.0f},
      {{{0, 0, 5}, {0, 0, -1}}, "box", 2.0f},
      {{{0, 10, 2}, {0, -1, 0}}, "box", 9.0f},
      {{{0, 0, 0}, {1, 0, 0}}, "capsule", 8.5f},
      {{{20, 0, 0}, {-1, 0, 0}}, "capsule", 8.5f},
      {{{11, 5, 0}, {0, -1, 0}}, "capsule", 4.5f},
      {{{-10, 0, 5}, {0, 0, -1}}, "ball", 3.5f},
  };
  RaycastHit hit;
  for (const Case& c : cases) {
    ASSERT_TRUE(world().Raycast(c.ray, 50.0f, kAll, &hit)) << c.object << " from z " << c.ray.origin.z;
    EXPECT_EQ(hit.gameObject->name(), c.object);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.object;
  }
  // Beside the capsule's axis the cap is round: a ray past its tip misses.
  EXPECT_FALSE(world().Raycast({{11.9f, 5, 0.45f}, {0, -1, 0}}, 50.0f, kAll, &hit));
}

TEST_F(Physics, RaysFollowALayerChangeAndReportTheSurfaceOfTurnedAndRoundShapes) {
  GameObject* turned = Box("turned", {0, 0, 5}, Vector3(1.0f), 3);
  turned->transform().SetRotation(engine::math::Euler(0.0f, 45.0f, 0.0f));  // its edge faces the ray
  Ball("ball", {2.3f, 0, 5}, 0.5f, 4);
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast(kAlongZ, 100.0f, 1u << 3, &hit));
  EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(0.5f), 1e-3f);
  // Off the ball's axis by 0.3: it enters 0.4 before the centre's depth, the normal tilted out.
  ASSERT_TRUE(world().Raycast({{2.0f, 0, 0}, {0, 0, 1}}, 100.0f, 1u << 4, &hit));
  EXPECT_NEAR(hit.distance, 4.6f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -0.6f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -0.8f, 1e-3f);

  // The object moves to another layer after joining: rays on the old mask stop seeing it at once.
  turned->SetLayer(6);
  EXPECT_FALSE(world().Raycast(kAlongZ, 100.0f, 1u << 3, &hit));
  ASSERT_TRUE(world().Raycast(kAlongZ, 100.0f, 1u << 6, &hit));
  EXPECT_EQ(hit.gameObject, turned);
  // A ray that starts inside a shape does not report it.
  EXPECT_FALSE(world().Raycast({{0, 0, 5}, {0, 0, 1}}, 100.0f, 1u << 6, &hit));
}

TEST_F(Physics, HitObjectIsTheBodysObjectForChildColliders) {
  GameObject* animal = scene().CreateObject("animal");
  GameObject* leg = Box("leg", {0, 0, 3}, Vector3(1.0f), 0, animal);
  // The body comes after its collider: the collider already in the world must join it.
  animal->AddComponent<Rigidbody>()->isKinematic = true;

  // No body anywhere: the collider's own object is the hit, not its parent.
  GameObject* fence = scene().CreateObject("fence");
  GameObject* post = Box("post", {0, 0, 6}, Vector3(1.0f), 0, fence);

  ASSERT_EQ(world().RaycastAll(kAlongZ, 100.0f, kAll, hits), 2);
  EXPECT_EQ(hits[0].gameObject, animal);
  EXPECT_EQ(hits[0].collider, leg->GetComponent<Collider>());
  EXPECT_EQ(hits[1].gameObject, post);

  // The child collider moves with its body.
  animal->transform().SetPosition({0, 0, 10});
  Frames(2);
  ASSERT_EQ(world().RaycastAll(kAlongZ, 100.0f, kAll, hits), 2);
  EXPECT_EQ(hits[0].gameObject, post);
  EXPECT_EQ(hits[1].gameObject, animal);
  EXPECT_NEAR(hits[1].distance, 12.5f, 1e-3f);
}

TEST_F(Physics, SphereAndOrientedBoxOverlapsHonourMasksAndFindTriggers) {
  Ball("axis", {2, 0, 0}, 0.25f);
  Ball("diagonal", {1.5f, 0, 1.5f}, 0.25f)->GetComponent<Collider>()->isTrigger = true;
  Ball("diagonal-other-layer", {1.5f, 0, 1.5f}, 0.25f, 3);
  Ball("far", {8, 0, 0}, 0.25f);

  const Vector3 half{3.0f, 0.5f, 0.5f};
  const Quaternion none{1, 0, 0, 0};
  // Turning the long box by -45 degrees about y points it along (1, 0, 1).
  const Quaternion diagonal = engine::math::AngleAxis(-45.0f, {0, 1, 0});
  ASSERT_NEAR((diagonal * Vector3(1, 0, 0)).z, 0.7071f, 1e-3f);

  struct Case {
    Quaternion rotation;
    std::uint32_t mask;
    std::vector<std::string> expected;
  };
  const Case boxes[] = {
      {none, kAll, {"axis"}},
      {diagonal, kAll, {"diagonal", "diagonal-other-layer"}},
      {diagonal, ~(1u << 3), {"diagonal"}},
      {diagonal, 1u << 5, {}},
  };
  for (const Case& c : boxes) {
    world().OverlapBox(Vector3(0.0f), half, c.rotation, c.mask, overlaps);
    EXPECT_EQ(Names(overlaps), c.expected) << "mask " << c.mask;
  }

  EXPECT_EQ(world().OverlapSphere({2, 0, 0.6f}, 0.4f, kAll, overlaps), 1);  // 1 apart, radii sum 0.65
  EXPECT_EQ(Names(overlaps), std::vector<std::string>{"axis"});
  EXPECT_EQ(world().OverlapSphere({2, 0, 0.7f}, 0.4f, kAll, overlaps), 0);
  world().OverlapSphere({1.5f, 0, 1.5f}, 1.0f, 1u << 3, overlaps);
  EXPECT_EQ(Names(overlaps), std::vector<std::string>{"diagonal-other-layer"});
}

TEST_F(Physics, LastOverlapBoxIsTheLastAcceptedColliderOverlapBoxReports) {
  for (const char* name : {"a", "b", "c", "d"}) Box(name, {0, 0, 0});
  Box("away", {5, 0, 0});
  const Vector3 half(0.5f);
  const Quaternion straight{1, 0, 0, 0};
  ASSERT_EQ(world().OverlapBox({0, 0, 0}, half, straight, kAll, overlaps), 4);
  const std::vector<Collider*> reported = overlaps;
  int tried = 0;
  auto all = [&](Collider*) { ++tried; return true; };
  EXPECT_EQ(world().LastOverlapBox({0, 0, 0}, half, straight, kAll, all), reported.back());
  EXPECT_EQ(tried, 1);  // the rest are never tried
  auto notLast = [&](Collider* c) { return c != reported.back(); };
  EXPECT_EQ(world().LastOverlapBox({0, 0, 0}, half, straight, kAll, notLast), reported[2]);
  auto none = [](Collider*) { return false; };
  EXPECT_EQ(world().LastOverlapBox({0, 0, 0}, half, straight, kAll, none), nullptr);
}

TEST_F(Physics, OverlapsAreExactForProbesDeepInsideAndForScaledTurnedShapes) {
  // The farm's crowding probe sits well inside the animal's own body box.
  GameObject* animal = scene().CreateObject("animal");
  animal->transform().SetPosition({3, 0, 0});
  animal->AddComponent<Rigidbody>()->freezeRotation = true;
  auto* body = animal->AddComponent<BoxCollider>();
  body->size = {0.8f, 0.8f, 0.9f};
  body->center = {0, 0.4f, 0};
  world().OverlapBox({3, 0.4f, 0}, {0.1f, 0.1f, 0.1f}, Quaternion(1, 0, 0, 0), kAll, overlaps);
  ASSERT_EQ(overlaps.size(), 1u);
  EXPECT_EQ(overlaps[0]->hitObject(), animal);

  // A capsule along x, stretched to reach 1 from its centre, 0.25 thick.
  GameObject* log = scene().CreateObject("log");
  log->transform().SetPosition({0, 0, 10});
  log->transform().SetLocalScale({2, 1, 1});
  auto* cc = log->AddComponent<engine::CapsuleCollider>();
  cc->radius = 0.25f;
  cc->height = 1.0f;
  cc->direction = 0;
  const Quaternion none{1, 0, 0, 0};
  const Quaternion onCorner = engine::math::AngleAxis(45.0f, {0, 0, 1});
  struct Case {
    const char* what;
    bool box;
    Vector3 center;
    float size;  // half extent or radius
    Quaternion rotation;
    std::size_t found;
  };
  const Case cases[] = {
      {"sphere past the end", false, {1.2f, 0, 10}, 0.15f, none, 0},
      {"sphere at the end", false, {1.2f, 0, 10}, 0.25f, none, 1},
      {"flat box above", true, {0, 0.4f, 10}, 0.12f, none, 0},
      {"box on its corner above", true, {0, 0.4f, 10}, 0.12f, onCorner, 1},
  };
  for (const Case& c : cases) {
    if (c.box)
      world().OverlapBox(c.center, Vector3(c.size), c.rotation, kAll, overlaps);
    else
      world().OverlapSphere(c.center, c.size, kAll, overlaps);
    EXPECT_EQ(overlaps.size(), c.found) << c.what;
  }
}

TEST_F(Physics, GravityAndVelocityAreWrittenBeforeAStepAndReadBackAfter) {
  GameObject* falling = Ball("falling", {0, 100, 0}, 0.5f);
  auto* fb = falling->AddComponent<Rigidbody>();
  GameObject* gliding = Ball("gliding", {50, 100, 0}, 0.5f);
  auto* gb = gliding->AddComponent<Rigidbody>();
  gb->useGravity = false;
  gb->velocity = {3, 0, 0};

  for (int i = 0; i < 10; ++i) world().Step(0.02f);
  EXPECT_NEAR(fb->velocity.y, -9.81f * 0.2f, 1e-3f);
  EXPECT_LT(falling->transform().position().y, 100.0f - 0.15f);
  EXPECT_NEAR(gb->velocity.x, 3.0f, 1e-4f);
  EXPECT_NEAR(gliding->transform().position().x, 50.6f, 1e-3f);
  EXPECT_NEAR(gliding->transform().position().y, 100.0f, 1e-5f);

  // A velocity set by code between steps is what the next step uses.
  fb->velocity = Vector3(0.0f);
  world().Step(0.02f);
  EXPECT_NEAR(fb->velocity.y, -9.81f * 0.02f, 1e-3f);
}

TEST_F(Physics, DynamicBodyFallsOntoStaticGroundAndRests) {
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* crate = Box("crate", {0, 3, 0});
  auto* body = crate->AddComponent<Rigidbody>();
  // Its only collider hangs one unit below on a child, and the body is added after it.
  GameObject* cart = scene().CreateObject("cart");
  cart->transform().SetPosition({5, 3, 0});
  Box("wheel", {5, 2, 0}, Vector3(1.0f), 0, cart);
  cart->AddComponent<Rigidbody>();

  Frames(30);  // half a second of frames: still in the air, falling
  EXPECT_LT(crate->transform().position().y, 3.0f);
  EXPECT_LT(body->velocity.y, -3.0f);

  Frames(150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(body->velocity.y, 0.0f, 0.05f);
  EXPECT_NEAR(cart->transform().position().y, 1.5f, 0.05f);
  // Queries see where the simulation put it.
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({{0, 10, 0}, {0, -1, 0}}, 20.0f, kAll, &hit));
  EXPECT_EQ(hit.gameObject, crate);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
}

TEST_F(Physics, TurnLockedBodyRestsOnItsOneOffsetColliderAndFollowsItsMoves) {
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* animal = scene().CreateObject("animal");
  animal->transform().SetPositionAndRotation({0, 2, 0}, engine::math::AngleAxis(30.0f, {0, 1, 0}));
  animal->AddComponent<Rigidbody>()->freezeRotation = true;
  GameObject* shell = Box("shell", {0, 2.5f, 0}, Vector3(1.0f), 0, animal);  // spans pivot .. pivot + 1
  const Quaternion heading = animal->transform().rotation();

  Frames(100);
  EXPECT_NEAR(animal->transform().position().y, 0.0f, 0.05f);
  EXPECT_NEAR(engine::math::Angle(animal->transform().rotation(), heading), 0.0f, 0.1f);  // degrees

  shell->transform().SetLocalPosition({0, 1.5f, 0});  // the shell now sits a unit higher on the body
  Frames(100);
  EXPECT_NEAR(animal->transform().position().y, -1.0f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({{0, 10, 0}, {0, -1, 0}}, 20.0f, kAll, &hit));
  EXPECT_EQ(hit.gameObject, animal);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
}

// A resting animal walked about by code: it sleeps through a walk on flat ground, and whatever the
// walk runs into still acts on it.
TEST_F(Physics, BodiesWalkedByCodeStayOnTheGroundAndStillFallAndGetPushed) {
  constexpr int kAnimals = 9;
  world().SetLayerCollision(kAnimals, kAnimals, false);
  struct Case {
    const char* what;
    float walkTo;     // x the animal is walked to, from 0, at 1.5 units a second
    bool wall;        // a wall (fixed box on the ground) spans x 2.5 .. 3.5
    bool neighbour;   // a crate (a body on a layer that collides) rests at x 3.5
    bool dropAfter;   // once the walk is over, a crate falls onto the animal from above
    float restX, nearX, restY;  // x within nearX of restX
  };
  const Case cases[] = {
      {"across the ground", 4.0f, false, false, false, 4.0f, 0.01f, 0.0f},
      {"off the edge", 12.0f, false, false, false, 12.0f, 0.01f, -3.0f},  // restY: below the ground top
      {"into a wall", 3.0f, true, false, false, 1.9f, 0.2f, 0.0f},  // back out of it,
      {"into a crate", 3.0f, false, true, false, 3.0f, 0.1f, 0.0f},
      {"under a falling crate", 4.0f, false, false, true, 4.0f, 0.01f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    scene.physics().SetLayerCollision(kAnimals, kAnimals, false);
    Ground(scene);
    GameObject* animal = AnimalBody(scene, kAnimals);
    auto crate = [&](Vector3 at) {
      GameObject* o = scene.CreateObject("crate");
      o->transform().SetPosition(at);
      o->AddComponent<BoxCollider>()->size = Vector3(1.0f);
      return o->AddComponent<Rigidbody>();
    };
    if (c.wall) {
      GameObject* wall = scene.CreateObject("wall");
      wall->transform().SetPosition({3, 1, 0});
      wall->AddComponent<BoxCollider>()->size = {1, 2, 4};
    }
    Rigidbody* neighbour = c.neighbour ? crate({3.5f, 0.5f, 0}) : nullptr;
    for (int i = 0; i < 240; ++i) scene.Frame(1.0f / 60.0f);  // four seconds of rest: long enough to doze off

    engine::Transform& t = animal->transform();
    const Quaternion turn = engine::math::AngleAxis(1.0f, {0, 1, 0});
    for (int i = 0; i < 600 && t.position().x < c.walkTo; ++i) {
      const Vector3 p = t.position();
      t.SetPositionAndRotation({std::min(p.x + 0.025f, c.walkTo), p.y, p.z}, turn * t.rotation());
      scene.Frame(1.0f / 60.0f);
    }
    Rigidbody* dropped = c.dropAfter ? crate({c.walkTo, 3.0f, 0}) : nullptr;
    for (int i = 0; i < 60; ++i) scene.Frame(1.0f / 60.0f);

    EXPECT_NEAR(t.position().x, c.restX, c.nearX);
    if (c.restY < 0.0f)
      EXPECT_LT(t.position().y, c.restY);
    else
      EXPECT_NEAR(t.position().y, c.restY, 0.05f);
    if (neighbour) {
      EXPECT_GT(neighbour->transform().position().x, 3.75f);  // pushed along by the walk
    }
    if (dropped) {
      EXPECT_NEAR(dropped->transform().position().y, 1.3f, 0.05f);  // landed on the animal
    }
    if (c.restY >= 0.0f) {  // queries see the animal where it ended up
      RaycastHit hit;
      ASSERT_TRUE(scene.physics().Raycast({{t.position().x, 5, 0}, {0, -1, 0}}, 20.0f, 1u << kAnimals, &hit));
      EXPECT_EQ(hit.gameObject, animal);
      EXPECT_NEAR(hit.point.y, 0.8f, 0.05f);
    }
    engine::Scene::SetActive(&this->scene());
  }
}

// A body that comes to stand still on flat ground alone sleeps at once (it is no longer written
// back: its transform's version stops moving) instead of after Bullet's two seconds of rest; one at
// rest against a wall keeps Bullet's timing, one still for an instant at the top of a hop lands, and
// a sleeper is still woken by what falls on it.
TEST_F(Physics, BodyStandingStillOnFlatGroundSleepsAtOnce) {
  struct Case {
    const char* what;
    bool wall;        // a fixed wall touches the body's side
    float hop;        // upward speed given once it stands
    bool dropOnto;    // a crate falls onto it once it sleeps
    bool asleep;      // no longer written back a second after it stood
  };
  const Case cases[] = {
      {"on flat ground", false, 0.0f, false, true},
      {"against a wall", true, 0.0f, false, false},
      // Still for one step at the top (0.789 m/s is four steps of gravity and a little): no stop there.
      {"at the top of a hop", false, 0.789f, false, true},
      {"under a falling crate", false, 0.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    Ground(scene);
    if (c.wall) {
      GameObject* wall = scene.CreateObject("wall");
      wall->transform().SetPosition({1.0f, 1, 0});
      wall->AddComponent<BoxCollider>()->size = {1, 2, 4};
    }
    GameObject* box = scene.CreateObject("box");
    box->transform().SetPosition({0, 0.52f, 0});
    box->AddComponent<BoxCollider>()->size = Vector3(1.0f);
    auto* body = box->AddComponent<Rigidbody>();
    for (int i = 0; i < 10; ++i) scene.Frame(0.02f);  // landed
    body->velocity = {0, c.hop, 0};
    for (int i = 0; i < 40; ++i) scene.Frame(0.02f);
    engine::Transform& t = box->transform();
    const std::uint32_t seen = t.version();
    for (int i = 0; i < 5; ++i) scene.Frame(0.02f);
    EXPECT_EQ(t.version() == seen, c.asleep);
    EXPECT_NEAR(t.position().y, 0.5f, 0.01f);
    if (c.dropOnto) {
      GameObject* crate = scene.CreateObject("crate");
      crate->transform().SetPosition({0.3f, 2.0f, 0});
      crate->AddComponent<BoxCollider>()->size = Vector3(1.0f);
      crate->AddComponent<Rigidbody>();
      for (int i = 0; i < 50; ++i) scene.Frame(0.02f);
      EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.05f);  // landed on the box, not through it
      EXPECT_NE(t.version(), seen);  // woken by the landing
      EXPECT_NEAR(t.position().y, 0.5f, 0.01f);
    }
    engine::Scene::SetActive(&this->scene());
  }
}

// A turn-locked body (the farm's animals) beside a round fixed collider (an egg in its nest) whose
// bounds meet its own but whose surface is out of reach sleeps at once as on open ground; one the
// ball touches keeps Bullet's timing. The sleeper remembers the ball beside it: slid on until the
// ball is within reach, or nudged once a second ball has been put into its other corner, it wakes
// and is pushed off.
TEST_F(Physics, RoundColliderWakesATurnLockedBodyOnlyWithinReachOfItsSurface) {
  constexpr int kAnimals = 9;
  enum class Then { Nothing, SlideIntoIt, PutAnotherIn };
  struct Case {
    const char* what;
    Vector3 ball;  // centre of a fixed ball of radius 0.32; the body spans x +-0.4, z +-0.45
    bool asleep;   // no longer written back a second after it stood
    Then then;
  };
  const Vector3 corner{0.7f, 0.38f, 0.75f};  // 0.1 beyond the body's corner
  const Case cases[] = {
      {"ball across its corner, slid into", corner, true, Then::SlideIntoIt},
      {"ball across its corner, another put into it", corner, true, Then::PutAnotherIn},
      {"ball against its side", {0.72f, 0.38f, 0.0f}, false, Then::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    Ground(scene);
    GameObject* ball = scene.CreateObject("ball");
    ball->transform().SetPosition(c.ball);
    ball->AddComponent<SphereCollider>()->radius = 0.32f;
    GameObject* animal = AnimalBody(scene, kAnimals);
    for (int i = 0; i < 50; ++i) scene.Frame(0.02f);
    engine::Transform& t = animal->transform();
    const std::uint32_t seen = t.version();
    for (int i = 0; i < 5; ++i) scene.Frame(0.02f);
    EXPECT_EQ(t.version() == seen, c.asleep);
    EXPECT_NEAR(t.position().y, 0.0f, 0.01f);
    if (c.then == Then::Nothing) {
      engine::Scene::SetActive(&this->scene());
      continue;
    }
    auto slide = [&](float dx, int frames) {
      for (int i = 0; i < frames; ++i) {
        t.SetPosition(t.position() + Vector3(dx, 0, 0));
        scene.Frame(0.02f);
      }
    };
    slide(0.01f, 2);  // along beside the ball, still out of its reach: asleep, the ball remembered
    EXPECT_EQ(t.version(), seen + 2);  // only its own two moves
    if (c.then == Then::SlideIntoIt) {
      slide(0.025f, 10);  // its corner 0.02 inside the ball
    } else {
      ball = scene.CreateObject("other ball");
      ball->transform().SetPosition({0.6f, 0.38f, -0.6f});  // 0.09 into its other corner
      ball->AddComponent<SphereCollider>()->radius = 0.32f;
      slide(0.001f, 3);
    }
    const std::uint32_t slid = t.version();
    for (int i = 0; i < 30; ++i) scene.Frame(0.02f);
    EXPECT_NE(t.version(), slid);  // woken, and written back as it is pushed
    const Vector3 p = t.position(), b = ball->transform().position();
    const float gapX = std::max(0.0f, b.x - (p.x + 0.4f)), gapZ = std::max(0.0f, std::abs(b.z - p.z) - 0.45f);
    EXPECT_GT(std::sqrt(gapX * gapX + gapZ * gapZ), 0.3f);  // off the ball's surface
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    engine::Scene::SetActive(&this->scene());
  }
}

// A body that slid asleep over flat ground remembers the clear ground around it for its next slides;
// a wall put up against it while it stands must still wake it on its next nudge, and push it out.
TEST_F(Physics, WallPutUpAgainstADozingBodyPushesItOnItsNextSlide) {
  constexpr int kAnimals = 9;
  world().SetLayerCollision(kAnimals, kAnimals, false);
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* animal = AnimalBody(scene(), kAnimals);
  for (int i = 0; i < 240; ++i) scene().Frame(1.0f / 60.0f);  // dozes off
  engine::Transform& t = animal->transform();
  auto slide = [&](float dx, int frames) {
    for (int i = 0; i < frames; ++i) {
      t.SetPosition(t.position() + Vector3(dx, 0, 0));
      scene().Frame(1.0f / 60.0f);
    }
  };
  slide(0.025f, 80);  // to x 2, asleep all the way
  scene().Frame(1.0f / 60.0f);
  Box("wall", {2.8f, 1, 0}, {1, 2, 4});  // its face at x 2.3: a tenth into the animal's front
  slide(0.001f, 3);
  for (int i = 0; i < 60; ++i) scene().Frame(1.0f / 60.0f);
  EXPECT_LT(t.position().x, 1.95f);  // out of the wall, its front at most at the face
  EXPECT_NEAR(t.position().y, 0.0f, 0.05f);
}

TEST_F(Physics, LayersThatDoNotCollidePassThroughButStillStandOnOthers) {
  struct Case {
    bool collide;
    float topRestsAt;
  };
  for (const Case c : {Case{true, 1.5f}, Case{false, 0.5f}}) {
    SCOPED_TRACE(c.collide);
    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    scene.physics().SetLayerCollision(4, 4, c.collide);
    EXPECT_EQ(scene.physics().LayerCollision(4, 4), c.collide);
    auto add = [&](const char* name, float y, bool body) {
      GameObject* o = scene.CreateObject(name);
      o->SetLayer(body ? 4 : 0);
      o->transform().SetPosition({0, y, 0});
      o->AddComponent<BoxCollider>()->size = body ? Vector3(1.0f) : Vector3(20, 1, 20);
      if (body) o->AddComponent<Rigidbody>();
      return o;
    };
    add("ground", -0.5f, false);
    add("bottom", 0.5f, true);
    GameObject* top = add("top", 2.0f, true);
    for (int i = 0; i < 150; ++i) scene.Frame(0.02f);
    EXPECT_NEAR(top->transform().position().y, c.topRestsAt, 0.05f);
    engine::Scene::SetActive(&this->scene());
  }
}

TEST_F(Physics, KinematicBodyMovedByCodeIsSeenAtOnceAndPushesDynamicOnes) {
  GameObject* paddle = Box("paddle", {0, 0, 0});
  paddle->AddComponent<Rigidbody>()->isKinematic = true;
  Frames(1);

  paddle->transform().SetPosition({0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast(kAlongZ, 100.0f, kAll, &hit));  // no step in between
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  world().OverlapSphere(Vector3(0.0f), 0.2f, kAll, overlaps);
  EXPECT_TRUE(overlaps.empty());

  GameObject* ball = Ball("ball", {0, 0, 12}, 0.5f);
  auto* bb = ball->AddComponent<Rigidbody>();
  bb->useGravity = false;
  for (int i = 0; i < 30; ++i) {
    paddle->transform().Translate({0, 0, 0.05f});  // 2.5 units/s at 50 steps per second
    scene().Frame(0.02f);
  }
  EXPECT_NEAR(paddle->transform().position().z, 11.5f, 1e-4f);  // never moved by the simulation
  EXPECT_GT(ball->transform().position().z, 12.4f);
  EXPECT_GT(bb->velocity.z, 1.0f);
}

TEST_F(Physics, DisabledAndRemovedObjectsAreNoLongerHit) {
  GameObject* gate = Box("gate", {0, 0, 2});
  GameObject* animal = scene().CreateObject("animal");
  animal->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* leg = Box("leg", {0, 0, 4}, Vector3(1.0f), 0, animal);
  Box("wall", {0, 0, 6});
  ASSERT_EQ(HitNames(kAlongZ, 100.0f, kAll), (std::vector<std::string>{"gate", "animal", "wall"}));

  gate->SetActive(false);
  EXPECT_EQ(HitNames(kAlongZ, 100.0f, kAll), (std::vector<std::string>{"animal", "wall"}));
  gate->SetActive(true);
  EXPECT_EQ(HitNames(kAlongZ, 100.0f, kAll), (std::vector<std::string>{"gate", "animal", "wall"}));

  scene().Destroy(leg->GetComponent<Collider>());
  scene().Destroy(gate);
  Frames(1);
  EXPECT_EQ(HitNames(kAlongZ, 100.0f, kAll), (std::vector<std::string>{"wall"}));

  scene().Destroy(animal);
  Frames(3);  // the body leaves too: stepping on without it must be fine
  world().OverlapBox({0, 0, 4}, Vector3(1.0f), Quaternion(1, 0, 0, 0), kAll, overlaps);
  EXPECT_TRUE(overlaps.empty());
}

TEST_F(Physics, QueriesAllocateNothingInSteadyState) {
  for (int i = 0; i < 20; ++i) Box("b" + std::to_string(i), {static_cast<float>(i % 5), 0, static_cast<float>(i / 5) + 2});
  GameObject* mover = Box("mover", {0, 0, 1});
  mover->AddComponent<Rigidbody>()->isKinematic = true;
  RaycastHit hit;
  auto round = [&](float z) {
    mover->transform().SetPosition({0, 0, z});
    world().OverlapBox({1, 0, 3}, {1.5f, 0.5f, 1.5f}, engine::math::AngleAxis(30.0f, {0, 1, 0}), kAll, overlaps);
    world().OverlapSphere({2, 0, 4}, 1.2f, kAll, overlaps);
    world().RaycastAll(kAlongZ, 100.0f, kAll, hits);
    world().Raycast(kAlongZ, 100.0f, kAll, &hit);
    scene().Frame(0.02f);
  };
  for (int i = 0; i < 5; ++i) round(1.0f + 0.01f * static_cast<float>(i));
  const auto before = testing_support::AllocationCount();
  for (int i = 0; i < 50; ++i) round(1.0f + 0.01f * static_cast<float>(i % 5));
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
}

// The pointer press reaches the components of the nearest object the main camera sees under it.
class PressProbe : public engine::Component {
 public:
  void OnPointerPress() override { ++presses; }
  int presses = 0;
};

// An animal walked up to a wall wakes, walked back onto the open grass dozes off again and leaves
// the step's walks; round after round, none of that allocates.
TEST_F(Physics, BodiesWakingAndDozingOffAllocateNothingInSteadyState) {
  constexpr int kAnimals = 9;
  world().SetLayerCollision(kAnimals, kAnimals, false);
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Box("wall", {3, 1, 0}, {1, 2, 4});  // its face at x 2.5
  GameObject* animal = AnimalBody(scene(), kAnimals);
  engine::Transform& t = animal->transform();
  auto slideTo = [&](float x) {
    for (int i = 0; i < 20; ++i) {
      const Vector3 p = t.position();
      t.SetPosition({p.x + (x - p.x) * 0.2f, p.y, p.z});
      scene().Frame(1.0f / 60.0f);
    }
  };
  auto round = [&] {
    slideTo(2.15f);  // its front up against the wall: awake and pushed
    slideTo(0.0f);
    for (int i = 0; i < 30; ++i) scene().Frame(1.0f / 60.0f);  // dozes off
  };
  for (int i = 0; i < 3; ++i) round();
  const std::uint32_t still = t.version();
  scene().Frame(1.0f / 60.0f);
  EXPECT_EQ(t.version(), still);  // asleep between rounds
  const auto before = testing_support::AllocationCount();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
}

TEST_F(Physics, PointerPressReachesTheObjectUnderThePointer) {
  engine::Screen::SetSize(800, 600);
  GameObject* eye = scene().CreateObject("camera");
  eye->transform().SetPosition({0, 0, -10});
  eye->AddComponent<engine::Camera>()->isMain = true;

  GameObject* animal = scene().CreateObject("animal");
  auto* pressed = animal->AddComponent<PressProbe>();
  animal->AddComponent<Rigidbody>()->isKinematic = true;
  Box("body", {0, 0, 0}, Vector3(1.0f), 0, animal);
  GameObject* behind = Box("behind", {0, 0, 5});
  auto* missed = behind->AddComponent<PressProbe>();
  Frames(1);

  engine::Input::FeedPointerDown({400, 300});
  Frames(1);
  EXPECT_EQ(pressed->presses, 1);
  EXPECT_EQ(missed->presses, 0);

  engine::Input::FeedPointerUp({400, 300});
  Frames(1);
  engine::Input::FeedPointerDown({5, 5});  // the corner: nothing there
  Frames(1);
  EXPECT_EQ(pressed->presses, 1);
}

}  // namespace
