/*
 * Feeds pointer presses through whole frames and checks who receives them: a widget, a button, or
 * world code reading the pointer-over-UI mark. Each case builds rects under the fixture's canvas,
 * runs a frame, then presses and releases at canvas points. World presses are counted by a probe
 * component, button clicks by counters captured in the handlers. The last cases look at the system
 * object itself, its canvas list and the pressed widget it remembers.
 */
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::Vector2;

// World code without a collider (a camera drag, a tap on the ground) tells a world press from a HUD
// press by the pointer-over-UI mark, read in its frame hook.
struct WorldProbe : engine::Component {
  int presses = 0;
  void OnFrame() override {
    // Both conditions are read in the same frame, so the count is right only if the mark is
    // already up to date when this hook runs. A press with the mark set is dropped, not deferred.
    if (engine::Input::PointerPressed() && !scene().pointerOverUi()) ++presses;
  }
};

class UiSystemTest : public ui_testing::UiTest {
 protected:
  UiSystemTest() { probe = scene().CreateObject("World")->AddComponent<WorldProbe>(); }
  WorldProbe* probe = nullptr;
};

TEST_F(UiSystemTest, PressOnAWidgetIsMarkedAndSkipsTheWorld) {
  Box(root(), {540, 960}, {300, 300})->gameObject()->AddComponent<engine::Image>();
  Frames(1);
  Press({540, 960});
  EXPECT_TRUE(scene().pointerOverUi());
  EXPECT_EQ(probe->presses, 0);
  // The pointer has to come up before the next Press, so that the second one counts as a new
  // press.
  Release({540, 960});

  Press({100, 100});  // off the widget: the world gets it
  EXPECT_FALSE(scene().pointerOverUi());
  EXPECT_EQ(probe->presses, 1);
}

TEST_F(UiSystemTest, WidgetsThatAreNotRaycastTargetsLetThePressThrough) {
  // The text's raycastTarget is left at its default, while the image below has to switch it off
  // explicitly.
  auto* text = Box(root(), {540, 960}, {300, 300})->gameObject()->AddComponent<engine::Text>();
  text->text = "label";
  auto* image = Box(root(), {540, 300}, {300, 300})->gameObject()->AddComponent<engine::Image>();
  image->raycastTarget = false;
  Frames(1);
  Press({540, 960});
  EXPECT_FALSE(scene().pointerOverUi());
  Release({540, 960});
  Press({540, 300});
  EXPECT_FALSE(scene().pointerOverUi());
  EXPECT_EQ(probe->presses, 2);
}

TEST_F(UiSystemTest, TopMostWidgetTakesThePress) {
  auto make = [&](engine::Transform* parent, Vector2 at, int& clicks) {
    engine::RectTransform* rt = Box(parent, at, {300, 300});
    // `clicks` is a reference parameter, so the capture binds to the caller's int and stays valid
    // after `make` returns.
    rt->gameObject()->AddComponent<engine::Button>()->OnClick.Subscribe([&clicks] { ++clicks; });
    return rt;
  };
  int under = 0, over = 0, child = 0;
  make(root(), {540, 960}, under);
  make(root(), {600, 960}, over);  // later sibling: drawn on top
  Frames(1);
  // x 560 lies inside both boxes, which span 390..690 and 450..750, so only drawing order can
  // decide.
  Press({560, 960});
  Release({560, 960});
  EXPECT_EQ(under, 0);
  EXPECT_EQ(over, 1);

  // A second canvas with a higher sort order lies above the first one.
  engine::GameObject* top = scene().CreateObject("Top");
  top->AddComponent<engine::Canvas>()->SetSortOrder(5);
  make(&top->transform(), {560, 960}, child);
  Frames(1);
  Press({560, 960});
  Release({560, 960});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(child, 1);
}

TEST_F(UiSystemTest, PressOnAnIconGoesToTheButtonAboveIt) {
  engine::RectTransform* rt = Box(root(), {540, 960}, {300, 300});
  auto* button = rt->gameObject()->AddComponent<engine::Button>();
  int clicks = 0;
  button->OnClick.Subscribe([&] { ++clicks; });
  // The icon is a child of the button's rect and has no click handler, so the click can only be
  // counted if the press is passed up to the parent.
  auto* icon = scene().CreateObject("Icon", &rt->transform())->AddComponent<engine::RectTransform>();
  icon->Stretch(50);
  icon->gameObject()->AddComponent<engine::Image>();
  Frames(1);
  Press({540, 960});
  Release({540, 960});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiSystemTest, OneSystemPerSceneAndHiddenCanvasesLeaveIt) {
  engine::UiSystem* system = engine::UiSystem::Of(scene());
  ASSERT_NE(system, nullptr);
  engine::GameObject* second = scene().CreateObject("Second");
  second->AddComponent<engine::Canvas>();
  EXPECT_EQ(engine::UiSystem::Of(scene()), system);
  EXPECT_EQ(system->canvases().size(), 2u);
  second->SetActive(false);
  // No frame runs after SetActive, so the canvas must leave the list at once.
  EXPECT_EQ(system->canvases().size(), 1u);
}

TEST_F(UiSystemTest, DestroyedButtonMidPressIsForgotten) {
  engine::RectTransform* rt = Box(root(), {540, 960}, {300, 300});
  int clicks = 0;
  rt->gameObject()->AddComponent<engine::Button>()->OnClick.Subscribe([&] { ++clicks; });
  Frames(1);
  Press({540, 960});
  engine::Destroy(rt->gameObject());
  // This frame runs with the button gone and the pointer still down; the release then must neither
  // click nor leave a stale pointer behind.
  Frames(1);
  Release({540, 960});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(engine::UiSystem::Of(scene())->pressed(), nullptr);
}

}  // namespace
