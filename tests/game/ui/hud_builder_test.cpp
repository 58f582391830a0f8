#include "game/ui/hud_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/widget.h"
#include "game/core/game_config.h"
#include "game/economy/currency_system.h"
#include "game/scenes/scene_list.h"
#include "game/ui/animal_info_panel.h"
#include "game/ui/global_ui.h"
#include "game/ui/new_animal_panel.h"

namespace game {
namespace {

// The HUD as the game builds it: the Main scene, loaded the way the app loads it.
class MainHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Input::Reset();
    engine::Screen::SetSize(540, 960);
    RegisterScenes();
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
  }
  engine::Scene& Load() {
    EXPECT_TRUE(engine::SceneManager::Load(kMainScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
    return *engine::SceneManager::Active();
  }
  // Taps the centre of a rect: press in one frame, release in the next.
  static void Tap(const engine::UiRect& r) {
    const engine::Vector2 at = r.center();
    engine::Input::FeedPointerDown(at);
    engine::SceneManager::Frame(1.0f / 60.0f);
    engine::Input::FeedPointerUp(at);
    engine::SceneManager::Frame(1.0f / 60.0f);
  }
  std::unique_ptr<engine::Store> store_ = engine::Store::OpenInMemory();
};

TEST_F(MainHudTest, EveryWidgetIsWiredAndOnlyTheFrameShowsAtStart) {
  engine::Scene& scene = Load();
  ASSERT_NE(GlobalUI::instance, nullptr);
  const GlobalUI::Widgets& w = GlobalUI::instance->widgets();
  const bool wired = w._animalStorage && w._eggPanel && w._eggCrackPanel && w._eggTimerPanel && w._eggSpawnPanel &&
                     w._eggAnimalPanel && w._questions.size() == 2 && w._partPanels.size() == 3 && w._eggSprite &&
                     w._skipButton && w._eggTimerText && w._costText && w._rareText && w._rareMark && w._animal1 &&
                     w._animal2 && w._timerSlider && w._moneyText && w._animalsCountText && w._animalInfoPanel &&
                     w._newAnimalPanel && w._upgradeExclam && w._vibrationToggle;
  EXPECT_TRUE(wired);
  for (const auto& line : w._partPanels)
    EXPECT_TRUE(line && line->PartPicture && line->RareText && line->NameText && line->NameAnimator() &&
                line->NewPartPanel && line->MutationPanel && line->RareMark);
  // The fader covers the whole screen over every panel, hidden until a fade shows it.
  ASSERT_NE(GlobalUI::instance->Fader(), nullptr);
  engine::GameObject* fader = GlobalUI::instance->Fader()->gameObject();
  EXPECT_FALSE(fader->activeSelf());
  // Only the hand that shows touches, which takes no press, draws over it.
  const engine::Transform* top = fader->transform().parent();
  EXPECT_EQ(&fader->transform(), top->GetChild(top->childCount() - 2));
  EXPECT_EQ(top->GetChild(top->childCount() - 1)->gameObject()->name(), "TouchHand");

  // The starting money of the tuning, shown by the currency on its first frame.
  ASSERT_NE(scene.FindComponent<CurrencySystem>(), nullptr);
  EXPECT_EQ(w._moneyText->text, "100");

  for (const char* name : {"MoneyPanel", "CountPanel", "VibrationToggle", "UpgradeButton"}) {
    ASSERT_NE(scene.FindObject(name), nullptr) << name;
    EXPECT_TRUE(scene.FindObject(name)->activeInHierarchy()) << name;
  }
  for (const char* name : {"UpgradeAttention", "EggPanel", "EggSpawnPanel", "EggAnimalPanel", "NewAnimalPanel",
                           "AnimalInfoPanel", "SkipButton", "CrackButton", "KickButton", "CloseBabyPanel",
                           "CloseEggPanel", "CloseInfoPanel", "CloseNewAnimalPanel", "ShowcaseButton",
                           "ShowcaseBackButton"}) {
    ASSERT_NE(scene.FindObject(name), nullptr) << name;
    EXPECT_FALSE(scene.FindObject(name)->activeInHierarchy()) << name;
  }
}

TEST_F(MainHudTest, TheSwitchShowsTheStoredPreferenceAndATapStoresANewOne) {
  store_->SetInt(GameConfig::kVibrationKey, 0);
  Load();
  engine::Toggle* toggle = GlobalUI::instance->VibrationToggle();
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(store_->GetInt(GameConfig::kVibrationKey, -1), 0) << "showing it wrote nothing back";

  Tap(toggle->gameObject()->GetComponent<engine::RectTransform>()->rect());
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(GameConfig::HasVibration());
  EXPECT_EQ(store_->GetInt(GameConfig::kVibrationKey, -1), 1);
}

TEST_F(MainHudTest, TheFaderTakesEveryPressWhileItIsShown) {
  Load();
  engine::Toggle* toggle = GlobalUI::instance->VibrationToggle();
  const bool before = toggle->isOn();
  const engine::UiRect rect = toggle->gameObject()->GetComponent<engine::RectTransform>()->rect();
  bool covered = false;
  GlobalUI::instance->Fader()->FadeIn([&] { covered = true; }, 10);
  Tap(rect);  // while fading in
  EXPECT_EQ(toggle->isOn(), before);
  for (int i = 0; i < 30; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  ASSERT_TRUE(covered);
  Tap(rect);  // covered
  EXPECT_EQ(toggle->isOn(), before);

  GlobalUI::instance->Fader()->FadeOut(nullptr, 8);
  for (int i = 0; i < 30; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  Tap(rect);  // uncovered again
  EXPECT_NE(toggle->isOn(), before);
}

TEST_F(MainHudTest, CloseButtonsHideTheirPanels) {
  engine::Scene& scene = Load();
  GlobalUI& ui = *GlobalUI::instance;
  auto tapNamed = [&](const char* name) {
    engine::GameObject* object = scene.FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    Tap(object->GetComponent<engine::RectTransform>()->rect());
  };
  ui.SetActiveEggPanel(true);
  tapNamed("CloseEggPanel");
  EXPECT_FALSE(scene.FindObject("EggPanel")->activeSelf());

  ui.SetActiveAnimalInfoPanel(true, nullptr);
  tapNamed("CloseInfoPanel");
  EXPECT_FALSE(scene.FindObject("AnimalInfoPanel")->activeSelf());

  ui.NewAnimalPanel()->Show("animal_cow", "Moo Moo Cow");
  tapNamed("CloseNewAnimalPanel");
  EXPECT_FALSE(scene.FindObject("NewAnimalPanel")->activeSelf());
}

// Every visible widget of `canvas` in screen pixels.
std::vector<engine::Widget*> Visible(engine::Canvas& canvas) {
  canvas.EnsureLayout();
  return {canvas.widgets().begin(), canvas.widgets().end()};
}

// The HUD frames the farm: the top bar and the upgrade button leave the middle of the screen free,
// everything stays on screen, and no text is too small to read, on the game's portrait sizes.
TEST_F(MainHudTest, TheFrameLeavesTheFarmFreeAndStaysReadableOnSmallScreens) {
  struct Size {
    int w, h;
  } sizes[] = {{540, 960}, {360, 640}, {1080, 1920}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    engine::Screen::SetSize(size.w, size.h);
    engine::Scene& scene = Load();
    auto* canvas = GlobalUI::instance->gameObject()->GetComponent<engine::Canvas>();
    const float top = 0.14f * static_cast<float>(size.h), bottom = 0.86f * static_cast<float>(size.h);

    auto check = [&](bool frameOnly) {
      for (engine::Widget* widget : Visible(*canvas)) {
        const engine::UiRect& r = widget->rect();
        const std::string name = widget->gameObject()->name();
        EXPECT_GE(r.x, -0.5f) << name;
        EXPECT_GE(r.y, -0.5f) << name;
        EXPECT_LE(r.x + r.w, static_cast<float>(size.w) + 0.5f) << name;
        EXPECT_LE(r.y + r.h, static_cast<float>(size.h) + 0.5f) << name;
        if (frameOnly) {
          EXPECT_TRUE(r.y + r.h <= top || r.y >= bottom) << name << " covers the farm";
        }
        if (auto* text = dynamic_cast<engine::Text*>(widget)) {
          EXPECT_GE(text->size * widget->scale(), 10.0f) << name << " is too small to read";
        }
      }
    };
    check(true);
    // The panels, each in turn, stay on screen too.
    GlobalUI& ui = *GlobalUI::instance;
    ui.SetActiveEggPanel(true);
    ui.SetEggTimer(10.0f);
    check(false);
    ui.SetEggTimer(0.0f);
    check(false);
    ui.SetActiveEggAnimalPanel(true);
    check(false);
    ui.SetActiveEggAnimalPanel(false);
    ui.SetActiveEggSpawnPanel(true);
    check(false);
    ui.SetActiveEggSpawnPanel(false);
    ui.SetActiveAnimalInfoPanel(true, nullptr);
    check(false);
    ui.NewAnimalPanel()->Show("animal_cow", "Moo Moo Cow");
    check(false);
    (void)scene;
    engine::SceneManager::Unload();
  }
}

// The hatching stage's hint and the notice that progress can't be saved lie over the farm, under
// the top row: they must not run into its counters and buttons (the settings button once hid the
// hint's end and the notice's corner) on any shape of screen.
TEST_F(MainHudTest, BannersUnderTheTopRowStandClearOfItsControls) {
  for (auto [width, height] : {std::pair{540, 960}, std::pair{720, 1600}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    engine::Screen::SetSize(width, height);
    engine::Scene& scene = Load();
    GlobalUI::instance->SetActiveEggSpawnPanel(true);
    scene.FindObject("SaveProblemStrip")->SetActive(true);
    GlobalUI::instance->gameObject()->GetComponent<engine::Canvas>()->EnsureLayout();
    auto rect = [&](const char* name) {
      return scene.FindObject(name)->GetComponent<engine::RectTransform>()->rect();
    };
    for (const char* banner : {"KickHint", "SaveProblemStrip"}) {
      for (const char* control : {"MoneyPanel", "CountPanel", "VibrationPanel", "SettingsButton"}) {
        EXPECT_FALSE(rect(banner).Overlaps(rect(control))) << banner << " runs into " << control;
      }
    }
    engine::SceneManager::Unload();
  }
  engine::Screen::SetSize(540, 960);
}

}  // namespace
}  // namespace game
