/*
 * Runs the animal showcase inside the real Main scene, from touching an animal to the stage view
 * and back to the farm. Selecting an animal only remembers it; Show then pauses the game, fades,
 * swaps the farm camera for the stage camera and puts one model on the stage, and Close undoes
 * this. The tests wait for the fades with Settle and then read cameras, panels, models and the
 * global pause flag.
 */
#include "game/ui/animal_shower.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/game_config.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/scenes/farm_state.h"
#include "game/scenes/scene_list.h"
#include "game/ui/global_ui.h"

namespace {

using game::AnimalShower;

// The Main scene after a new player's two tutorial hatches: two catalogue animals on the farm.
class ShowcaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = engine::Store::OpenInMemory();
    // The in-memory store becomes the active preferences before the scene loads, so the scene
    // starts as it would for a new player and no saved farm leaks in.
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
    Frames(1);
    const auto hands = game::PlayerHands::Direct();
    ASSERT_TRUE(game::HatchFirstRipeEgg(hands));
    ASSERT_TRUE(game::HatchFirstRipeEgg(hands));
    scene_ = engine::SceneManager::Active();
    shower_ = scene_->FindComponent<AnimalShower>();
    manager_ = scene_->FindComponent<game::AnimalManager>();
    ASSERT_NE(shower_, nullptr);
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->AnimalsCount(), 2);
    ui_ = game::GlobalUI::instance;
    // Hatching can leave the new-animal panel open. It is hidden here so that the tests see it
    // open only if the showcase opened it.
    if (auto* panel = ui_->NewAnimalPanel()) panel->gameObject()->SetActive(false);
  }
  // The scene goes first, while the store it may still use is alive. The pause flag is global and
  // would otherwise stay set for the next test, because some tests end with the stage open.
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
    game::GameConfig::SetPause(false);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  }
  // Frames until the showcase and the fader are at rest.
  void Settle() {
    // The limit of 120 frames, two seconds, keeps a showcase that does not come to rest from
    // hanging the test; the assertions after the call then report the state.
    for (int i = 0; i < 120 && (shower_->Busy() || ui_->Fader()->IsFading()); ++i) Frames(1);
  }
  game::AnimalMating* Animal(int i) const { return manager_->Animals()[static_cast<std::size_t>(i)].get(); }
  bool FarmCameraOn() const { return shower_->_mainCamera->gameObject()->activeSelf(); }
  bool StageCameraOn() const { return shower_->_animalCamera->gameObject()->activeSelf(); }
  int Models() const {
    int alive = 0;
    for (engine::Transform* child : shower_->_animalPlace->children())
      if (!child->gameObject()->IsDestroyed()) ++alive;
    return alive;
  }
  bool AtRest() const { return !game::GameConfig::Pause() && FarmCameraOn() && !StageCameraOn() && !ui_->Fader()->IsFading(); }

  std::unique_ptr<engine::Store> store_;
  engine::Scene* scene_ = nullptr;
  AnimalShower* shower_ = nullptr;
  game::AnimalManager* manager_ = nullptr;
  game::GlobalUI* ui_ = nullptr;
};

TEST_F(ShowcaseTest, WithNoAnimalOnTheFarmShowDoesNothing) {
  // Nothing touched yet.
  shower_->Show();
  // Half a second gives a showcase started by mistake time to change the pause, the cameras or the
  // fader before they are checked.
  Frames(30);
  EXPECT_TRUE(AtRest());
  EXPECT_EQ(Models(), 0);

  // Touched, then gone from the farm (sold to a buyer, or otherwise taken off).
  game::AnimalMating* animal = Animal(0);
  shower_->AnimalSelected(animal);
  // The manager drops the animal before its object is destroyed, and the frame after that
  // completes the removal. The shower still had this animal selected, so Show must notice that it
  // is gone.
  manager_->AnimalDestroyed(animal);
  scene_->Destroy(animal->gameObject());
  Frames(1);
  shower_->Show();
  Frames(30);
  EXPECT_TRUE(AtRest());
  EXPECT_EQ(Models(), 0);
}

TEST_F(ShowcaseTest, ACatalogueAnimalTurnsAndGrowsOnTheStageWithItsNameAndCloseRestoresTheFarm) {
  game::AnimalMating* animal = Animal(0);
  shower_->AnimalSelected(animal);
  shower_->Show();
  EXPECT_TRUE(game::GameConfig::Pause());
  shower_->Show();  // a second press while the first runs
  Settle();

  EXPECT_TRUE(StageCameraOn());
  EXPECT_FALSE(FarmCameraOn());
  for (const char* control : {"UpgradeButton", "BookButton", "Joystick"})
    EXPECT_FALSE(scene_->FindObject(control)->activeSelf()) << control << " over the stage";
  ASSERT_EQ(Models(), 1);
  engine::Transform* model = shower_->_animalPlace->GetChild(0);
  const engine::Vector3 euler = model->localEulerAngles();
  EXPECT_NEAR(euler.x, 0.0f, 0.01f);
  EXPECT_NEAR(euler.y, 225.0f, 0.01f);
  EXPECT_NEAR(euler.z, 0.0f, 0.01f);
  // Growth is still under way when the fades end, so the later sizes can be compared with this
  // one. Ten more seconds bring it to full size.
  EXPECT_LT(model->localScale().x, 1.0f);
  // Growing toward full size, and there in the end.
  Frames(30);
  const float grown = model->localScale().x;
  EXPECT_GT(grown, 0.5f);
  Frames(600);
  EXPECT_NEAR(model->localScale().x, 1.0f, 1e-3f);
  EXPECT_GE(model->localScale().x, grown);
  EXPECT_TRUE(ui_->widgets()._animalInfoPanel->gameObject()->activeSelf());
  EXPECT_TRUE(ui_->widgets()._animalInfoPanel->Panels()[1]->activeSelf());
  EXPECT_TRUE(ui_->NewAnimalPanel()->gameObject()->activeSelf());
  EXPECT_FALSE(ui_->NewAnimalPanel()->AnimalNameText()->text.empty());

  shower_->Close();
  Settle();
  EXPECT_TRUE(AtRest());
  for (const char* control : {"UpgradeButton", "BookButton", "Joystick"})
    EXPECT_TRUE(scene_->FindObject(control)->activeSelf()) << control << " back on the farm";
  EXPECT_FALSE(ui_->NewAnimalPanel()->gameObject()->activeSelf());
  EXPECT_FALSE(ui_->widgets()._animalInfoPanel->gameObject()->activeSelf());

  // The next animal replaces the first: one model on the stage.
  shower_->AnimalSelected(Animal(1));
  shower_->Show();
  Settle();
  Frames(1);
  EXPECT_EQ(Models(), 1);
  // Showing the second animal without another Close leaves the game paused.
  EXPECT_TRUE(game::GameConfig::Pause());
}

TEST_F(ShowcaseTest, ABredMixIsShownWithoutASpeciesAnnouncement) {
  // The record is copied before its head is swapped, so the shared catalogue entry stays as it was
  // and the mix matches neither parent species.
  auto mix = std::make_shared<game::AnimalData>(*Animal(0)->Animal());
  mix->HeadPrefab = Animal(1)->Animal()->HeadPrefab;
  game::AnimalMating* bred = manager_->CreateAnimal(mix, {0.0f, 0.0f, 0.0f});
  Frames(1);
  shower_->AnimalSelected(bred);
  shower_->Show();
  Settle();
  EXPECT_EQ(Models(), 1);
  EXPECT_TRUE(StageCameraOn());
  // The info panel is not checked here; the difference from a catalogue animal is that no name is
  // announced.
  EXPECT_FALSE(ui_->NewAnimalPanel()->gameObject()->activeSelf());
}

}  // namespace
