/*
 * Checks that a toggle flips on a full click and reports real changes only. The fixture stores
 * each OnValueChanged value in changes, so tests can compare the whole sequence as well as the
 * final state.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

namespace {

class ToggleTest : public ui_testing::UiTest {
 protected:
  ToggleTest() {
    toggle = Box(root(), {540, 960}, {160, 80})->gameObject()->AddComponent<engine::Toggle>();
    toggle->OnValueChanged.Subscribe([this](bool on) { changes.push_back(on); });
    Frames(1);
  }
  engine::Toggle* toggle = nullptr;
  std::vector<bool> changes;
};

TEST_F(ToggleTest, ClickFlipsAndNotifies) {
  Press({540, 960});
  Release({540, 960});
  Press({540, 960});
  Release({540, 960});
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, QuietSetAndNoOpSetDoNotNotify) {
  // The second argument turns the notification off. The next call would notify, but the toggle is
  // already on, so nothing changes.
  toggle->SetIsOn(true, false);
  toggle->SetIsOn(true);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(changes.empty());
}

TEST_F(ToggleTest, NotInteractableOrReleasedOutsideDoesNotFlip) {
  Press({540, 960});
  Release({100, 100});
  toggle->SetInteractable(false);
  Press({540, 960});
  Release({540, 960});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_TRUE(changes.empty());
}

}  // namespace
