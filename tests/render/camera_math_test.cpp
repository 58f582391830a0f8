/*
 * Checks the camera helpers against each other: view and projection matrices feed WorldToScreen,
 * whose pixel result is compared with hand-worked values or sent back through ScreenPointToRay to
 * recover the world point.
 */
#include "engine/render/camera_math.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using namespace engine::render;

// Laid out as x, y, width, height; 200 by 100 matches the aspect of 2.0 given to both projections.
const glm::ivec4 kViewport{10, 20, 200, 100};

TEST(CameraMath, CameraLooksAlongLocalZWithXToTheRight) {
  // A camera at (0, 1, -5) turned 90 degrees about y: forward is world +x, right is world -z.
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const glm::vec3 eye{0, 1, -5};
  const glm::mat4 vp = MakePerspective(60.0f, 2.0f, 0.1f, 100.0f) * MakeViewMatrix(eye, turn);
  const glm::vec3 forward = turn * glm::vec3(0, 0, 1);
  const glm::vec3 right = turn * glm::vec3(1, 0, 0);
  const glm::vec3 up{0, 1, 0};

  // Straight ahead must land at 10 + 200/2 = 110 and 20 + 100/2 = 70, so the viewport's offset
  // counts too.
  const auto ahead = WorldToScreen(vp, kViewport, eye + forward * 10.0f);
  ASSERT_TRUE(ahead.has_value());
  EXPECT_NEAR(ahead->x, 110.0f, 1e-3f);  // the viewport's centre
  EXPECT_NEAR(ahead->y, 70.0f, 1e-3f);
  EXPECT_GT(ahead->z, 0.0f);
  EXPECT_LT(ahead->z, 1.0f);

  const auto to_right = WorldToScreen(vp, kViewport, eye + forward * 10.0f + right);
  ASSERT_TRUE(to_right.has_value());
  EXPECT_GT(to_right->x, ahead->x) << "local +x must appear on the right, not mirrored";
  const auto above = WorldToScreen(vp, kViewport, eye + forward * 10.0f + up);
  ASSERT_TRUE(above.has_value());
  EXPECT_LT(above->y, ahead->y) << "up is towards the top (smaller pixel y)";

  EXPECT_FALSE(WorldToScreen(vp, kViewport, eye - forward * 3.0f).has_value()) << "behind the camera";
}

TEST(CameraMath, ScreenRayPassesThroughTheProjectedPoint) {
  const glm::quat rot = glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0, 0));
  const glm::mat4 view = MakeViewMatrix({0, 6, -8}, rot);
  const glm::mat4 projection = MakePerspective(45.0f, 2.0f, 0.3f, 50.0f);
  const glm::vec3 target{1.5f, 0.0f, 2.0f};
  const auto screen = WorldToScreen(projection * view, kViewport, target);
  ASSERT_TRUE(screen.has_value());

  // The conversion to vec2 drops the depth, so the ray can only fix a line through the target, not
  // its distance.
  const ScreenRay ray = ScreenPointToRay(view, projection, kViewport, glm::vec2(*screen));
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  const glm::vec3 to_target = target - ray.origin;
  const float along = glm::dot(to_target, ray.direction);
  // The perpendicular check below would also pass for a ray pointing the opposite way; this sign
  // rules that out.
  EXPECT_GT(along, 0.0f);
  EXPECT_NEAR(glm::length(to_target - ray.direction * along), 0.0f, 1e-3f);
}

}  // namespace
