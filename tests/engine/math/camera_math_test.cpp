/*
 * Checks that projecting a world point to the screen and casting a ray back through that pixel
 * agree, first with plain matrices and then through a Camera component. OffRay judges both round
 * trips: a tiny distance means the ray passes through the target, and a positive length along it
 * means the target lies ahead. Between them, the tests also pin down the screen's orientation, the
 * rejection of points behind the camera and the meaning of the depth value.
 */
#include "engine/math/camera_math.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/screen.h"
#include "tests/support/scene_fixture.h"

namespace {

using namespace engine::math;

// This is x, y, width and height in pixels, so the centre is (10 + 200 / 2, 20 + 100 / 2) = (110,
// 70). The offset from zero makes a forgotten viewport origin show up.
const glm::vec4 kViewport{10, 20, 200, 100};

// Distance from `point` to the ray, and how far along it the point lies.
std::pair<float, float> OffRay(const engine::Ray& ray, glm::vec3 point) {
  const glm::vec3 to = point - ray.origin;
  // The dot product is a length only if the direction has length 1. For a ray from the origin
  // along z and the point (3, 0, 4), along is 4 and the remaining distance is 3.
  const float along = glm::dot(to, ray.direction);
  return {glm::length(to - ray.direction * along), along};
}
TEST(CameraMath, CameraLooksAlongLocalZWithXToTheRight) {
  // A camera at (0, 1, -5) turned 90 degrees about y: forward is world +x, right is world -z.
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const glm::vec3 eye{0, 1, -5};
  // The view matrix applies first, then the projection. The aspect of 2 matches the 200 by 100
  // viewport.
  const glm::mat4 vp = MakePerspective(60.0f, 2.0f, 0.1f, 100.0f) * MakeViewMatrix(eye, turn);
  const glm::vec3 forward = turn * glm::vec3(0, 0, 1);
  const glm::vec3 right = turn * glm::vec3(1, 0, 0);
  const glm::vec3 up{0, 1, 0};

  const auto ahead = WorldToScreen(vp, kViewport, eye + forward * 10.0f);
  ASSERT_TRUE(ahead.has_value());
  EXPECT_NEAR(ahead->x, 110.0f, 1e-3f);  // the viewport's centre
  EXPECT_NEAR(ahead->y, 70.0f, 1e-3f);
  // Ten units ahead lies between the near plane at 0.1 and the far plane at 100, so the depth
  // falls strictly inside 0 to 1.
  EXPECT_GT(ahead->z, 0.0f);
  EXPECT_LT(ahead->z, 1.0f);

  const auto to_right = WorldToScreen(vp, kViewport, eye + forward * 10.0f + right);
  ASSERT_TRUE(to_right.has_value());
  EXPECT_GT(to_right->x, ahead->x) << "local +x must appear on the right, not mirrored";
  const auto above = WorldToScreen(vp, kViewport, eye + forward * 10.0f + up);
  ASSERT_TRUE(above.has_value());
  EXPECT_LT(above->y, ahead->y) << "up is towards the top (smaller pixel y)";

  // Dividing by the negative w of a point behind the eye would mirror it onto a plausible pixel,
  // so the result has to be empty instead.
  EXPECT_FALSE(WorldToScreen(vp, kViewport, eye - forward * 3.0f).has_value()) << "behind the camera";
}

TEST(CameraMath, AProjectedPointLiesOnItsScreenRay) {
  struct Case {
    glm::vec3 eye;
    glm::vec3 euler;
    float fov, aspect, nearPlane, farPlane;
    glm::vec3 target;
  };
  const Case cases[] = {
      {{0, 6, -8}, {35, 0, 0}, 45.0f, 2.0f, 0.3f, 50.0f, {1.5f, 0.0f, 2.0f}},
      {{3, 12, -14}, {40, -10, 0}, 60.0f, 0.5625f, 0.1f, 200.0f, {-4.0f, 0.5f, 9.0f}},   // the farm's
      {{0, 0, 0}, {0, 90, 0}, 30.0f, 1.0f, 0.05f, 1000.0f, {120.0f, 3.0f, -7.0f}},       // far away
      {{-2, 1, 5}, {89.5f, 0, 30}, 75.0f, 1.5f, 0.1f, 100.0f, {-2.2f, -20.0f, 5.1f}},   // looking down
  };
  for (const Case& c : cases) {
    const glm::mat4 view = MakeViewMatrix(c.eye, Euler(c.euler));
    const glm::mat4 projection = MakePerspective(c.fov, c.aspect, c.nearPlane, c.farPlane);
    // The aspect need not match the viewport's shape: the ray undoes the same mapping that the
    // projection applied, so the round trip holds even for the 0.5625 case.
    const auto screen = WorldToScreen(projection * view, kViewport, c.target);
    ASSERT_TRUE(screen.has_value());
    // Only the pixel is passed on and the depth is dropped, since a whole ray of points shares
    // that pixel.
    const engine::Ray ray = ScreenPointToRay(view, projection, kViewport, glm::vec2(*screen));
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    const auto [off, along] = OffRay(ray, c.target);
    EXPECT_GT(along, 0.0f);
    EXPECT_LT(off, 1e-4f) << "target " << c.target.x << ", " << c.target.y << ", " << c.target.z;
  }
}

// The scene's cameras go through the same maths: what a camera projects, its picking ray finds.
class CameraPicking : public testing_support::SceneTest {};

TEST_F(CameraPicking, WorldToScreenPointAndScreenPointToRayAgree) {
  engine::Screen::SetSize(540, 960);
  auto* camera = scene().CreateObject("camera")->AddComponent<engine::Camera>();
  camera->transform().SetPosition({0, 10, -12});
  camera->transform().SetRotation(Euler(38, 0, 0));
  // The viewport is in fractions of the screen: with 540 by 960 pixels it starts at x 135 and is
  // 270 wide and 768 high. The round trip therefore also covers a camera that fills only part of
  // the screen.
  camera->viewport = {0.25f, 0.1f, 0.5f, 0.8f};
  for (const glm::vec3 target : {glm::vec3(0, 0, 0), glm::vec3(3, 0.5f, 6), glm::vec3(-2, 1, -4)}) {
    const engine::Vector3 screen = camera->WorldToScreenPoint(target);
    const auto [off, along] = OffRay(camera->ScreenPointToRay({screen.x, screen.y}), target);
    EXPECT_GT(along, 0.0f);
    EXPECT_LT(off, 1e-4f);
    // Here z is the distance along the camera's forward axis in world units, not the 0 to 1 depth
    // of the matrix version. For the target at the origin it is 10 * sin 38 + 12 * cos 38, about
    // 15.6.
    EXPECT_NEAR(screen.z, glm::dot(target - camera->transform().position(), camera->transform().forward()), 1e-4f);
  }
  // The same numbers as the renderer gets from the pass matrices.
  EXPECT_EQ(camera->ViewMatrix(), MakeViewMatrix(camera->transform().position(), camera->transform().rotation()));
}

}  // namespace
