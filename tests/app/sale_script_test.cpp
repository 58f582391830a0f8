// A scripted drag sells an animal in the real Main scene: the script's own drag command, fed to the
// game's input and frames as the app feeds them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/script.h"
#include "engine/analytics/analytics.h"
#include "engine/core/camera.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/economy/currency_system.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/visitor.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/farm/animal_save_system.h"
#include "game/scenes/scene_list.h"

namespace {

using engine::Vector3;

// The running game as a script sees it.
class SceneTarget : public app::ScriptTarget {
 public:
  // Steps the scene by the script's fixed frame time instead of the wall clock, so a given count
  // always covers the same game time.
  void RunFrames(int count) override {
    for (int i = 0; i < count; ++i) engine::SceneManager::Frame(app::kScriptFrameTime);
  }
  void PointerDown(engine::Vector2 p) override { engine::Input::FeedPointerDown(p); }
  void PointerMove(engine::Vector2 p) override { engine::Input::FeedPointerMove(p); }
  void PointerUp(engine::Vector2 p) override { engine::Input::FeedPointerUp(p); }
  void KeyTap(engine::Key) override {}
  // Active() is dereferenced unchecked, so a scene must be loaded before a script changes focus.
  void Focus(bool has) override { engine::SceneManager::Active()->BroadcastFocus(has); }
  // Only raises a flag, which is read back through QuitRequested; the scene stays loaded.
  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }

 private:
  bool quit_ = false;
};

// Gives the scene an in-memory store and its own analytics client, so no test touches a player's
// save. Both are installed globally as raw pointers to members of the fixture.
class SaleScript : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = engine::Store::OpenInMemory();
    engine::SetActivePrefs(store_.get());
    engine::SetActiveAnalytics(&analytics_);
  }
  // The scene goes first, while the store and analytics are still installed for anything it does
  // on the way down. The global pointers are then cleared before the members they point to are
  // destroyed.
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActiveAnalytics(nullptr);
    engine::SetActivePrefs(nullptr);
    engine::Input::Reset();
  }
  std::unique_ptr<engine::Store> store_;
  engine::AnalyticsClient analytics_;
};

TEST_F(SaleScript, ADragOntoASalePlaceSellsTheThirdAnimalToItsBuyer) {
  engine::ResetTime();
  engine::Input::Reset();
  // A fixed seed makes the random choices repeat from run to run.
  engine::Random::Seed(3);
  engine::Screen::SetSize(540, 960);
  game::RegisterScenes();
  // Set before Load so that the scene finds the value from its very first start.
  engine::Prefs().SetInt(game::AnimalManager::kTutorialKey, 1);
  ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
  SceneTarget target;
  target.RunFrames(1);
  engine::Scene& scene = *engine::SceneManager::Active();
  auto* manager = scene.FindComponent<game::AnimalManager>();
  auto* currency = scene.FindComponent<game::CurrencySystem>();
  auto* save = scene.FindComponent<game::AnimalSaveSystem>();
  ASSERT_TRUE(manager && currency && save);

  // Three animals standing still on the meadow; the last is the one sold.
  const auto& species = game::ContentLoader::SharedCatalogue().Animals();
  // Overwritten on each pass, so after the loop it points to the third animal.
  game::AnimalMating* sold = nullptr;
  for (int i = 0; i < 3; ++i) {
    // Each record is a copy, which leaves the shared catalogue untouched. The remainder wraps the
    // index should there be fewer than three species.
    auto record = std::make_shared<game::AnimalData>(*species[static_cast<std::size_t>(i) % species.size()]);
    // The x positions come out as -2, 0 and 2, so the animal to be sold stands at x = 2.
    sold = manager->CreateAnimal(record, {-2.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f});
    // With no speed the animal should still be where its screen position is worked out, after the
    // frames below.
    sold->gameObject()->GetComponent<game::AnimalMoving>()->SetSpeeds(0.0f, 0.0f);
  }
  // These frames run before the place is asked for its visitor, which must be there by then.
  target.RunFrames(150);
  // Saved by hand to set a baseline of three. The test does not call this again, so the two
  // animals found at the end show that the sale itself saved the farm.
  manager->SaveFarm();
  ASSERT_TRUE(save->LoadAnimals());
  ASSERT_EQ(save->LoadAnimals()->size(), 3u);
  const int money = currency->Money();
  // Index 1 is the second place found, so the scene needs at least two.
  game::SellFarmRayPlane* place = scene.FindComponents<game::SellFarmRayPlane>()[1];
  // Kept separately because the sale puts a different visitor in CurrentVisitor, and the checks
  // need both.
  engine::Ref<game::Visitor> buyer = place->CurrentVisitor;
  ASSERT_TRUE(buyer);
  engine::GameObject* soldObject = sold->gameObject();

  const engine::Camera* camera = scene.mainCamera();
  // Aims 0.35 above the animal's position, at its body rather than the ground point it stands on.
  const Vector3 from = camera->WorldToScreenPoint(sold->transform().position() + Vector3(0.0f, 0.35f, 0.0f));
  const Vector3 to = camera->WorldToScreenPoint(place->transform().position());
  std::ostringstream text;
  // The drag is written in screen coordinates and goes through the real parser, so the command's
  // syntax is tested along with the sale.
  text << "drag " << from.x << " " << from.y << " " << to.x << " " << to.y << " 20\nwait 2\n";
  app::Script script;
  std::string error;
  ASSERT_TRUE(script.Parse(text.str(), "sale.txt", error)) << error;
  script.Run(target);

  // Compared with the money read just before the drag, so earlier changes do not count.
  EXPECT_EQ(currency->Money(), money + 50);
  EXPECT_EQ(manager->AnimalsCount(), 2);
  const auto saved = save->LoadAnimals();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 2u) << "\"Animals\" is saved without it";
  EXPECT_EQ(buyer->Carried(), soldObject->GetComponent<game::AnimalBody>()) << "the buyer carries it off";
  EXPECT_FALSE(buyer->Busy());
  ASSERT_TRUE(place->CurrentVisitor);
  EXPECT_NE(place->CurrentVisitor.get(), buyer.get()) << "a new buyer takes the place";
  EXPECT_TRUE(place->CurrentVisitor->Busy());
}

}  // namespace
