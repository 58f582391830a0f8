/*
 * Checks that a popup taken from a pool shows its text at the requested position and returns to
 * the pool one second after its latest showing. The fixture builds a two-entry pool on a test
 * scene, and the tests move time in quarter-second frames.
 */
#include "game/services/popup_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/time/time.h"
#include "game/services/text_pool.h"
#include "tests/game/services/pool_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

class PopupTextTest : public testing_support::SceneTest {
 protected:
  PopupTextTest() {
    engine::GameObject* o = scene().CreateObject("TextPool");
    {
      engine::Scene::Batch batch(scene());
      pool = o->AddComponent<game::TextPool>();
      pool->Count = 2;
      pool->Prefab = prefab.get();
    }
    scene().RunPendingStarts();
    engine::MutableTime().delta = 0.25f;
  }
  std::unique_ptr<engine::Prefab> prefab = services_test::TextTemplate();
  game::TextPool* pool = nullptr;
};

TEST_F(PopupTextTest, ShowsTheTextWhereAskedAndIsBackAfterOneSecond) {
  game::PopupText* popup = pool->Pop();
  ASSERT_NE(popup, nullptr);
  popup->Show("+25", engine::Vector3(4, 1, -2));
  EXPECT_EQ(popup->Text->text, "+25");
  EXPECT_EQ(popup->transform().position(), engine::Vector3(4, 1, -2));
  // Three frames make 0.75 s, so one of the two entries is still out; the fourth reaches 1.0 s.
  Frames(3, 0.25f);
  EXPECT_TRUE(popup->gameObject()->activeSelf());
  EXPECT_EQ(pool->FreeCount(), 1u);
  Frames(1, 0.25f);
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  EXPECT_EQ(pool->Pop(), popup);
}

TEST_F(PopupTextTest, ShowingAgainRestartsTheSecondAndReturnsOnce) {
  game::PopupText* popup = pool->Pop();
  popup->Show("+1", engine::Vector3(0));
  Frames(2, 0.25f);
  popup->Show("+2", engine::Vector3(0));
  // This is 1.25 s after the first showing but 0.75 s after the second, so staying active proves
  // the restart.
  Frames(3, 0.25f);
  EXPECT_TRUE(popup->gameObject()->activeSelf());
  Frames(1, 0.25f);
  EXPECT_EQ(pool->FreeCount(), 2u);
  EXPECT_EQ(popup->Text->text, "+2");
}

}  // namespace
