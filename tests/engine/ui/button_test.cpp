/*
 * Drives one button with simulated pointer input and checks its clicks, its pressed flag and the
 * tint it gives the Image on the same object. The fixture counts OnClick calls in clicks, and the
 * tests press, move and release at a point inside or outside the 200x100 rect. A click needs the
 * press and the release to land on the button, and the button to be interactable from the press
 * on.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::Vector2;

class ButtonTest : public ui_testing::UiTest {
 protected:
  ButtonTest() {
    auto* rt = Box(root(), {540, 960}, {200, 100});  // 440..640 x 910..1010
    image = rt->gameObject()->AddComponent<engine::Image>();
    button = rt->gameObject()->AddComponent<engine::Button>();
    button->OnClick.Subscribe([this] { ++clicks; });
    Frames(1);
  }
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
  const Vector2 inside{540, 960};
  const Vector2 outside{100, 100};
};

TEST_F(ButtonTest, ClickFiresOnReleaseInsideNotOnPress) {
  Press(inside);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(button->isPressed());
  Release(inside);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonTest, TapWithinOneFrameClicks) {
  // Both events are queued before a single frame runs, so a button that only compared the pointer
  // state between frames would miss this tap.
  engine::Input::FeedPointerDown(inside);
  engine::Input::FeedPointerUp(inside);
  Frames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NoClickWhenReleasedOutside) {
  Press(inside);
  Move(outside);
  EXPECT_FALSE(button->isPressed());
  Release(outside);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, NoClickWhenThePressBeganElsewhere) {
  Press(outside);
  Move(inside);
  Release(inside);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, DisabledButtonNeverClicksButStillTakesThePress) {
  button->SetInteractable(false);
  Press(inside);
  // A disabled button still covers what lies behind it, unlike the hidden one in the last test.
  EXPECT_TRUE(scene().pointerOverUi());
  Release(inside);
  EXPECT_EQ(clicks, 0);
  // Becoming interactable mid-press does not turn that press into a click either.
  Press(inside);
  button->SetInteractable(true);
  Release(inside);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TintShowsTheState) {
  EXPECT_EQ(image->tint(), button->normalColor);
  Press(inside);
  EXPECT_EQ(image->tint(), button->pressedColor);
  Release(inside);
  EXPECT_EQ(image->tint(), button->normalColor);
  button->SetInteractable(false);
  // No frame runs after SetInteractable, so the tint must follow the state at once.
  EXPECT_EQ(image->tint(), button->disabledColor);
}

TEST_F(ButtonTest, HiddenButtonDoesNotClick) {
  button->gameObject()->SetActive(false);
  Press(inside);
  EXPECT_FALSE(scene().pointerOverUi());
  Release(inside);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
