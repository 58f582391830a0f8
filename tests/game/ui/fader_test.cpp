/*
 * Checks the full-screen fader, which drives the alpha of a set of images towards 1 or 0 over
 * several frames and then runs a callback. The fixture puts two images with different colours on
 * one object that starts hidden, so a fade has to activate the object itself. The tests count
 * frames up to the callback and then check the final alpha and whether the object is still shown.
 */
#include "game/ui/fader.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "tests/support/scene_fixture.h"

namespace {

class FaderTest : public testing_support::SceneTest {
 protected:
  FaderTest() {
    engine::GameObject* o = scene().CreateObject("Fader");
    first = o->AddComponent<engine::Image>();
    second = o->AddComponent<engine::Image>();
    first->color = engine::Color(0.2f, 0.1f, 0.3f, 0.0f);
    second->color = engine::Color(1.0f, 1.0f, 1.0f, 0.4f);
    {
      engine::Scene::Batch batch(scene());
      fader = o->AddComponent<game::Fader>();
      fader->images = {first, second};
    }
    o->SetActive(false);
  }
  bool Shown() const { return fader->gameObject()->activeSelf(); }
  // Runs frames of 1/60 s until the callback has run; returns the frame it ran in (0: inside the
  // call), or -1 after 200 frames without it.
  int FramesUntil(const bool& called) {
    // Checking before running a frame lets a callback made inside the call count as frame 0.
    for (int frame = 0; frame <= 200; ++frame) {
      if (called) return frame;
      Frames(1);
    }
    return -1;
  }

  engine::Image* first = nullptr;
  engine::Image* second = nullptr;
  game::Fader* fader = nullptr;
};

TEST_F(FaderTest, CallbackFrameFollowsTheSpeedAndTheFadeLandsExactly) {
  // The rows run in order on one fader and alternate in and out, so each starts where the last one
  // ended. Speed 10 takes 18 frames and speed 8 takes 22, while 60 and 600 both end in frame 2.
  struct Case {
    bool in;
    float speed;
    int frame;  // the frame, counted from the call, in which the callback runs
  } cases[] = {{true, 10, 18}, {false, 10, 18}, {true, 8, 22}, {false, 8, 22}, {true, 60, 2}, {false, 600, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.in ? "in" : "out") << " at " << c.speed);
    bool called = false;
    bool fadingInCallback = true;
    // Reading IsFading inside the callback shows that the fade is already marked as finished
    // there, which lets a callback start another one.
    auto cb = [&] { called = true; fadingInCallback = fader->IsFading(); };
    if (c.in) fader->FadeIn(cb, c.speed); else fader->FadeOut(cb, c.speed);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(fader->IsFading());
    EXPECT_EQ(FramesUntil(called), c.frame);
    EXPECT_FALSE(fadingInCallback);
    const float goal = c.in ? 1.0f : 0.0f;
    EXPECT_EQ(first->color.a, goal);
    EXPECT_EQ(second->color.a, goal);
    // Colours keep their own hue; only the transparency is the fader's.
    EXPECT_FLOAT_EQ(first->color.b, 0.3f);
    EXPECT_EQ(Shown(), c.in);
  }
}

TEST_F(FaderTest, AFadeStartedFromAFadeOutsCallbackIsNotHidden) {
  bool covered = false;
  fader->FadeOut([&] { fader->FadeIn([&] { covered = true; }, 10); });
  const int frames = FramesUntil(covered);
  // The default fade-out takes 22 frames, as at speed 8, although the images start at alpha 0 and
  // 0.4. The fade-in from its callback adds 18, and hiding the object after that callback would
  // cover up the new fade.
  EXPECT_EQ(frames, 22 + 18);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(first->color.a, 1.0f);

  // A fade-out without a callback ends hidden and transparent.
  fader->FadeOut(nullptr, 8);
  Frames(30);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(fader->IsFading());
  EXPECT_EQ(second->color.a, 0.0f);
}

TEST_F(FaderTest, ActivateCoversAtOnceAndAFaderWithoutImagesFinishesAtOnce) {
  fader->gameObject()->SetActive(true);
  fader->Activate();
  EXPECT_EQ(first->color.a, 1.0f);
  EXPECT_EQ(second->color.a, 1.0f);
  EXPECT_EQ(fader->alphaColors.size(), 2u);

  fader->images.clear();
  bool called = false;
  fader->FadeOut([&] { called = true; }, 8);
  // No frame has run since the call, so the callback ran inside FadeOut.
  EXPECT_TRUE(called);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(fader->IsFading());
}

}  // namespace
