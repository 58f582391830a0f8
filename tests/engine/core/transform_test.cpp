#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Transform;
using engine::Vector3;

class TransformChain : public testing_support::SceneTest {
 protected:
  // root -> mid -> leaf, each one unit further along x.
  void SetUp() override {
    testing_support::SceneTest::SetUp();
    root = &scene().CreateObject("root")->transform();
    mid = &scene().CreateObject("mid", root)->transform();
    leaf = &scene().CreateObject("leaf", mid)->transform();
    mid->SetLocalPosition({1, 0, 0});
    leaf->SetLocalPosition({1, 0, 0});
  }
  Transform* root = nullptr;
  Transform* mid = nullptr;
  Transform* leaf = nullptr;
};

// A write marks only the transform written; readers below find out on their own when they read,
// whichever of them is read first and however many writes came in between.
TEST_F(TransformChain, AMoveAboveReachesEveryReaderBelowAndMovesItsVersion) {
  EXPECT_EQ(leaf->position(), Vector3(2, 0, 0));
  const auto leafVersion = leaf->version();
  const auto rootVersion = root->version();
  EXPECT_EQ(leaf->version(), leafVersion) << "reading does not move the version";

  root->SetPosition({0, 0, 5});
  root->SetPosition({0, 0, 10});
  EXPECT_EQ(mid->position(), Vector3(1, 0, 10));  // the middle is read first: the leaf still sees it
  EXPECT_EQ(leaf->position(), Vector3(2, 0, 10));
  EXPECT_NE(leaf->version(), leafVersion);
  EXPECT_NE(root->version(), rootVersion);

  // Turning the middle swings the leaf and leaves the root alone.
  const auto before = leaf->version();
  const auto rootBefore = root->version();
  mid->SetLocalEulerAngles({0, 90, 0});
  EXPECT_NEAR(leaf->position().z, 9.0f, 1e-5f);
  EXPECT_NE(leaf->version(), before);
  EXPECT_EQ(root->version(), rootBefore);

  // A leaf turned on its own moves only its own version.
  const auto midBefore = mid->version();
  leaf->SetLocalEulerAngles({0, 0, 30});
  EXPECT_NEAR(leaf->position().z, 9.0f, 1e-5f);
  EXPECT_EQ(mid->version(), midBefore);

  // Reparenting elsewhere keeps the world placement and counts as a move.
  const auto reparented = leaf->version();
  const Vector3 world = leaf->position();
  leaf->SetParent(root);
  EXPECT_NEAR(glm::distance(leaf->position(), world), 0.0f, 1e-5f);
  EXPECT_NE(leaf->version(), reparented);
  root->SetPosition({0, 0, 0});
  EXPECT_NEAR(leaf->position().z, world.z - 10.0f, 1e-5f);
}

}  // namespace
