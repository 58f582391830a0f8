#include "game/services/ray_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::GameObject;
using engine::RaycastHit;
using engine::Vector3;

class Marker : public engine::Component {};
class Other : public engine::Component {};

class RayUtilsTest : public testing_support::SceneTest {
 protected:
  GameObject* Marked(const char* name) {
    GameObject* o = scene().CreateObject(name);
    o->AddComponent<Marker>();
    return o;
  }
  static RaycastHit Hit(GameObject* o, Vector3 point) {
    RaycastHit h;
    h.gameObject = o;
    h.point = point;
    return h;
  }
};

TEST_F(RayUtilsTest, PickTakesTheNearestMatchWhilePointTakesTheFirstReported) {
  GameObject* far = Marked("far");
  GameObject* near = Marked("near");
  GameObject* plain = scene().CreateObject("plain");
  plain->AddComponent<Other>();
  // Listed far first, as a list that is not sorted by distance would be; the nearest hit of all
  // carries no marker.
  const std::vector<RaycastHit> hits = {Hit(plain, {0, 0, 1}), Hit(far, {0, 0, 50}), Hit(near, {0, 0, 20}),
                                        Hit(nullptr, {0, 0, 2})};
  EXPECT_EQ(game::RayUtils::NearestOf<Marker>(hits, Vector3(0.0f)), near->GetComponent<Marker>());
  EXPECT_EQ(game::RayUtils::FirstPointOn<Marker>(hits), Vector3(0, 0, 50));
  EXPECT_EQ(game::RayUtils::NearestOf<Other>(hits, Vector3(0.0f)), plain->GetComponent<Other>());

  // Equal distances keep the earlier hit.
  const std::vector<RaycastHit> tie = {Hit(far, {0, 3, 0}), Hit(near, {3, 0, 0})};
  EXPECT_EQ(game::RayUtils::NearestOf<Marker>(tie, Vector3(0.0f)), far->GetComponent<Marker>());

  EXPECT_EQ(game::RayUtils::NearestOf<Marker>({}, Vector3(0.0f)), nullptr);
  EXPECT_EQ(game::RayUtils::FirstPointOn<Marker>({}), Vector3(0.0f));
}

TEST_F(RayUtilsTest, PickReachStopsJustUnderSquaredDistance9999) {
  GameObject* egg = Marked("egg");
  struct Case {
    float sqr;
    bool picked;
  } cases[] = {{9998.9f, true}, {9999.0f, false}, {9999.5f, false}, {10000.0f, false}, {12000.0f, false}};
  const Vector3 eye(5, 1, -2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sqr);
    // A point whose squared distance, computed in floats as the pick does, is exactly c.sqr.
    // 99 along x keeps the big square exact; the fine tuning is on y.
    Vector3 point = eye + Vector3(99.0f, std::sqrt(c.sqr - 99.0f * 99.0f), 0);
    auto sqr = [&] { const Vector3 d = point - eye; return d.x * d.x + d.y * d.y + d.z * d.z; };
    for (int i = 0; i < 256 && sqr() != c.sqr; ++i)
      point.y = std::nextafter(point.y, sqr() < c.sqr ? 1e9f : -1e9f);
    ASSERT_EQ(sqr(), c.sqr) << "the fixture needs a point at exactly this squared distance";
    const std::vector<RaycastHit> hits = {Hit(egg, point)};
    EXPECT_EQ(game::RayUtils::NearestOf<Marker>(hits, eye) != nullptr, c.picked);
    // Points have no reach of their own besides the ray's.
    EXPECT_EQ(game::RayUtils::FirstPointOn<Marker>(hits), point);
  }
}

TEST_F(RayUtilsTest, PointerRayFindsTheBodysMarkerThroughAChildCollider) {
  engine::Screen::SetSize(800, 600);
  GameObject* eye = scene().CreateObject("camera");
  eye->transform().SetPosition({0, 0, -10});
  eye->AddComponent<engine::Camera>()->isMain = true;

  // The marker sits on the body's object; the collider the ray meets is on a child.
  GameObject* animal = Marked("animal");
  animal->AddComponent<engine::Rigidbody>()->isKinematic = true;
  GameObject* shape = scene().CreateObject("shape", &animal->transform());
  shape->AddComponent<engine::BoxCollider>()->size = Vector3(2.0f);
  Frames(1);

  engine::Input::FeedPointerDown({400, 300});
  Marker* part = nullptr;
  EXPECT_TRUE(game::RayUtils::GetObjectByRay(scene(), part));
  EXPECT_EQ(part, animal->GetComponent<Marker>());
  const Vector3 p = game::RayUtils::GetPointOnObject<Marker>(scene());
  EXPECT_NEAR(p.z, -1.0f, 1e-3f);

  // An offset that moves the ray off the box finds nothing.
  EXPECT_FALSE(game::RayUtils::GetObjectByRay(scene(), part, Vector3(300, 0, 0)));
  EXPECT_EQ(part, nullptr);

  // Beyond the pick's reach (about 100 units) the object is not picked, though points still are.
  animal->transform().SetPosition({0, 0, 140});
  EXPECT_FALSE(game::RayUtils::GetObjectByRay(scene(), part));
  EXPECT_NEAR(game::RayUtils::GetPointOnObject<Marker>(scene()).z, 139.0f, 1e-2f);

  // Without a main camera nothing is under the pointer.
  animal->transform().SetPosition({0, 0, 0});
  eye->SetActive(false);
  EXPECT_FALSE(game::RayUtils::GetObjectByRay(scene(), part));
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(game::RayUtils::GetPointOnObject<Marker>(scene()), Vector3(0.0f));
}

}  // namespace
