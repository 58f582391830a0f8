/*
 * Exercises the settings switches on a real HUD over an in-memory store, checking each change in
 * up to three places: the stored integer, the PlayerSettings getter and what the HUD shows. Most
 * tests flip the toggles directly through SetIsOn, so it is the handlers behind them that are
 * tested, not pointer hits. Layout is brought up to date before rects are read, which lets a test
 * compare positions right after a switch without running a frame.
 */
#include "game/ui/settings_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/player_settings.h"
#include "game/services/device_input.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

using testing_support::HudTest;

// RectOf uses the lookup result unchecked, so each name here has to exist in the built HUD.
const char* const kCorners[] = {"MoneyPanel", "CountPanel", "VibrationPanel", "SettingsButton", "BookButton", "Joystick"};

class SettingsPanelTest : public HudTest {
 protected:
  // The base constructor has already built the HUD by now; the 540 and 270 in the tests below rely
  // on this width.
  SettingsPanelTest() { engine::Screen::SetSize(540, 960); }
  engine::UiRect RectOf(const char* name) {
    ui->gameObject()->GetComponent<engine::Canvas>()->EnsureLayout();
    return Named(name)->GetComponent<engine::RectTransform>()->rect();
  }
  // Every widget of the HUD, by name and place in the tree, with its rect.
  std::map<std::string, engine::UiRect> AllRects() {
    auto* canvas = ui->gameObject()->GetComponent<engine::Canvas>();
    canvas->EnsureLayout();
    std::map<std::string, engine::UiRect> out;
    int i = 0;
    // The index keeps widgets that share a name apart, and makes a change in canvas order show up
    // as different keys.
    for (engine::Widget* w : canvas->widgets()) out[std::to_string(i++) + w->gameObject()->name()] = w->rect();
    return out;
  }
  engine::Toggle* Toggle(const char* name) { return Named(name)->GetComponent<engine::Toggle>(); }
};

TEST_F(SettingsPanelTest, LeftHandedMirrorsEveryCornerWidgetAndTheStickAndBackExactly) {
  EXPECT_FALSE(game::PlayerSettings::LeftHanded());
  EXPECT_FALSE(Toggle("LeftHandedToggle")->isOn());
  const auto before = AllRects();
  std::map<std::string, engine::UiRect> right;
  for (const char* name : kCorners) right[name] = RectOf(name);

  Toggle("LeftHandedToggle")->SetIsOn(true);
  EXPECT_EQ(store->GetInt("LeftHanded", -1), 1);
  for (const char* name : kCorners) {
    const engine::UiRect r = RectOf(name);
    // A mirrored left edge is the screen width minus the old right edge: x = 10 with width 100
    // would land at 430.
    EXPECT_NEAR(r.x, 540.0f - (right[name].x + right[name].w), 0.01f) << name;
    EXPECT_EQ(r.y, right[name].y) << name;
    EXPECT_EQ(r.w, right[name].w) << name;
  }
  // The stick moved from the right-hand corner to the left-hand one.
  EXPECT_LT(RectOf("Joystick").x, 270.0f);

  Toggle("LeftHandedToggle")->SetIsOn(false);
  EXPECT_EQ(store->GetInt("LeftHanded", -1), 0);
  // Comparing the whole map also covers widgets outside kCorners, and would catch one added or
  // dropped by the round trip.
  EXPECT_EQ(AllRects(), before);
}

TEST_F(SettingsPanelTest, TheSheetOpensFromTheHudStoresReducedMotionAndClosesOnEscapeOrB) {
  EXPECT_FALSE(Named("SettingsPanel")->activeSelf());
  EXPECT_FALSE(game::CloseOpenPanel()) << "nothing open: Escape may quit";
  Named("SettingsButton")->GetComponent<engine::Button>()->OnClick.Raise();
  EXPECT_TRUE(Named("SettingsPanel")->activeSelf());
  Toggle("ReducedMotionToggle")->SetIsOn(true);
  EXPECT_TRUE(game::PlayerSettings::ReducedMotion());
  EXPECT_EQ(store->GetInt("ReducedMotion", -1), 1);
  EXPECT_TRUE(game::CloseOpenPanel());
  EXPECT_FALSE(Named("SettingsPanel")->activeSelf());
  // The setting is read through static calls, so it is switched off again rather than left on for
  // a later test.
  Toggle("ReducedMotionToggle")->SetIsOn(false);
  EXPECT_FALSE(game::PlayerSettings::ReducedMotion());
}

// For recording play: off by default; switched on, a hand follows the pointer with its fingertip
// and presses with it; the A key hides it, the switch shows it again.
TEST_F(SettingsPanelTest, ShownTouchesPutAHandUnderThePointerThatTheAKeyHides) {
  engine::GameObject* hand = Named("TouchHand");
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_FALSE(Toggle("ShowTouchesToggle")->isOn());
  Toggle("ShowTouchesToggle")->SetIsOn(true);
  EXPECT_EQ(store->GetInt("ShowTouches", -1), 1);
  EXPECT_TRUE(hand->activeSelf());

  const engine::Vector2 at{200.0f, 300.0f};
  engine::Input::FeedPointerDown(at);
  Frames(2);
  const engine::UiRect r = RectOf("TouchHand");
  // The fingertip is taken as the middle of the rect's top edge: for a pointer at x = 200, a hand
  // 100 wide would start at x = 150.
  EXPECT_NEAR(r.x + r.w * 0.5f, at.x, 1.0f) << "the fingertip is at the pointer";
  EXPECT_NEAR(r.y, at.y, 1.0f);
  auto* animator = hand->GetComponent<engine::Animator>();
  EXPECT_EQ(animator->state(), "Down");
  engine::Input::FeedPointerUp(at);
  Frames(1);
  EXPECT_EQ(animator->state(), "Up");

  engine::Input::FeedKeyDown(engine::Key::A);
  Frames(1);
  engine::Input::FeedKeyUp(engine::Key::A);
  EXPECT_FALSE(hand->activeSelf());
  Toggle("ShowTouchesToggle")->SetIsOn(false);
  Toggle("ShowTouchesToggle")->SetIsOn(true);
  EXPECT_TRUE(hand->activeSelf());
  Toggle("ShowTouchesToggle")->SetIsOn(false);
  EXPECT_FALSE(game::PlayerSettings::ShowTouches());
}

// Stored settings are read when the HUD is made.
TEST(SettingsAtStart, AStoredLeftHandedLayoutIsLaidOutFromTheFirstFrame) {
  engine::ResetTime();
  auto store = engine::Store::OpenInMemory();
  engine::SetActivePrefs(store.get());
  // Both values must be stored before BuildHud; HudTest builds its HUD in the constructor, which
  // would be too late, so this test sets up its own scene.
  store->SetInt("LeftHanded", 1);
  store->SetInt("ReducedMotion", 1);
  engine::Screen::SetSize(540, 960);
  {
    engine::Scene scene("Start");
    engine::Scene::SetActive(&scene);
    game::GlobalUI* ui = game::BuildHud(scene, {});
    // No frame has run yet, so the rect below comes from the very first layout.
    ui->gameObject()->GetComponent<engine::Canvas>()->EnsureLayout();
    const engine::UiRect money = scene.FindObject("MoneyPanel")->GetComponent<engine::RectTransform>()->rect();
    EXPECT_GT(money.x, 270.0f) << "the money sits top right for a left hand";
    EXPECT_TRUE(scene.FindObject("LeftHandedToggle")->GetComponent<engine::Toggle>()->isOn());
    EXPECT_TRUE(game::PlayerSettings::ReducedMotion());
    // The scene dies at the end of this block, so the active pointer is cleared first and never
    // dangles.
    engine::Scene::SetActive(nullptr);
  }
  store->SetInt("ReducedMotion", 0);
  // Load has to run while the store is still active, so that it picks up the 0 just written.
  game::PlayerSettings::Load();
  engine::SetActivePrefs(nullptr);
}

}  // namespace
