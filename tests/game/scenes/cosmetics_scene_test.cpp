// The cosmetics as the Main scene wires them: what a player sees on the farm, not the components
// alone (their own rules are in tests/game/view/).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/player_settings.h"
#include "game/scenes/farm_state.h"
#include "game/scenes/scene_list.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/animal_sell_system.h"
#include "game/economy/currency_system.h"
#include "game/view/camera_controller.h"
#include "game/view/camera_shows.h"
#include "engine/core/camera.h"
#include "game/view/eyes_controller.h"
#include "game/view/hint_props.h"
#include "game/view/spawn_animation.h"

namespace {

class CosmeticsSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Input::Reset();
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
    game::PlayerSettings::SetReducedMotion(false);
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
  }
  static engine::Scene& Load() {
    EXPECT_TRUE(engine::SceneManager::Load(game::kMainScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
    return *engine::SceneManager::Active();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  }

  // Press on the centre of a named control in one frame, release in the next.
  static void Tap(const char* name) {
    engine::GameObject* object = engine::SceneManager::Active()->FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->activeInHierarchy()) << name;
    const engine::Vector2 at = object->GetComponent<engine::RectTransform>()->rect().center();
    engine::Input::FeedPointerDown(at);
    Frames(1);
    engine::Input::FeedPointerUp(at);
    Frames(1);
  }
  static float GroundDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return engine::math::Distance(engine::Vector3(a.x, 0.0f, a.z), engine::Vector3(b.x, 0.0f, b.z));
  }

  std::unique_ptr<engine::Store> store_ = engine::Store::OpenInMemory();
};

// A hatched animal on the farm and the baby on the hatching stage are both whole creatures: their
// head carries two eye objects (eyeball and pupil each) that an EyesController keeps rolling.
TEST_F(CosmeticsSceneTest, EveryAssembledAnimalRollsTheTwoEyesOfItsHead) {
  engine::Scene& scene = Load();
  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  Frames(1);
  const std::vector<game::AnimalBody*> bodies = scene.FindComponents<game::AnimalBody>();
  ASSERT_FALSE(bodies.empty());
  for (game::AnimalBody* body : bodies) {
    ASSERT_EQ(body->Eyes().size(), 2u) << body->gameObject()->name();
    engine::Transform* head = body->HeadPlace()->GetChild(0);
    auto* controller = head->gameObject()->GetComponent<game::EyesController>();
    ASSERT_NE(controller, nullptr) << body->gameObject()->name();
    ASSERT_EQ(controller->_eyes.size(), 2u);
    std::vector<engine::Quaternion> was;
    for (int i = 0; i < 2; ++i) {
      engine::Transform* eye = controller->_eyes[i].get();
      ASSERT_NE(eye, nullptr);
      EXPECT_EQ(eye, body->Eyes()[i].get());
      EXPECT_EQ(eye->parent(), head);
      auto* renderer = eye->gameObject()->GetComponent<engine::MeshRenderer>();
      ASSERT_NE(renderer, nullptr);
      EXPECT_EQ(renderer->pieces.size(), 2u) << "an eyeball and its pupil";
      was.push_back(eye->localRotation());
    }
    // A roll may be drawn to where the eye already looks; over a few rolls it turns.
    bool turned[2] = {false, false};
    for (int frame = 0; frame < 240 && !(turned[0] && turned[1]); ++frame) {
      Frames(1);
      for (int i = 0; i < 2; ++i) turned[i] = turned[i] || controller->_eyes[i]->localRotation() != was[i];
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(turned[i]) << "eye " << i << " rolls";
  }
}

// The tutorial's first hatch: the new animal joins the farm while the stage shows, waits unseen at
// scale zero and pops in on its model once the farm is back and the new species' announcement is
// closed, ending at full size with the pop gone;
// the farm's own grow of the whole animal (its root) is not touched. A restart restores the animal
// without a pop.
TEST_F(CosmeticsSceneTest, AHatchedAnimalPopsInOnItsModelOnceTheFarmShowsAndARestoredOneDoesNot) {
  engine::Scene& scene = Load();
  auto* manager = scene.FindComponent<game::AnimalManager>();
  ASSERT_NE(manager, nullptr);
  const auto modelOf = [](game::AnimalMating* animal) {
    return animal->gameObject()->GetComponent<game::AnimalBody>()->Model();
  };
  engine::Transform* model = nullptr;
  manager->OnAnimalCreated.Subscribe([&](game::AnimalMating* animal, std::span<const int>) {
    if (!model) model = modelOf(animal);
  });
  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->gameObject()->GetComponent<game::AnimalMating>(), nullptr) << "the pop is on the model, not the root";
  const auto* arrivals = scene.FindComponent<game::SpawnOnShow>();
  ASSERT_NE(arrivals, nullptr);
  // Back on the farm, under the new species' announcement: still waiting.
  Frames(5);
  EXPECT_TRUE(arrivals->Waiting());
  EXPECT_EQ(model->localScale(), engine::Vector3(0.0f));
  ASSERT_TRUE(game::TapWidget("CloseNewAnimalPanel", game::PlayerHands::Direct()));
  auto* spawn = model->gameObject()->GetComponent<game::SpawnAnimation>();
  ASSERT_NE(spawn, nullptr) << "popping once the farm shows";
  EXPECT_LT(model->localScale().x, 0.5f);
  Frames(60);
  EXPECT_EQ(model->localScale(), engine::Vector3(1.0f));
  EXPECT_EQ(model->gameObject()->GetComponent<game::SpawnAnimation>(), nullptr);

  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));  // the tutorial is saved now
  Frames(240);
  EXPECT_NEAR(model->parent()->localScale().x, 1.0f, 1e-4f) << "the farm's own grow of the root ends too";
  EXPECT_EQ(model->localScale(), engine::Vector3(1.0f));
  Load();
  engine::Scene& again = *engine::SceneManager::Active();
  EXPECT_TRUE(again.FindComponents<game::SpawnAnimation>().empty());
  EXPECT_FALSE(again.FindComponent<game::SpawnOnShow>()->Waiting());
  for (auto* body : again.FindComponents<game::AnimalBody>()) EXPECT_EQ(body->Model()->localScale(), engine::Vector3(1.0f));
}

// Buying a nest: once the upgrade window is closed the camera flies to the nest just opened,
// holds there, then follows its usual target back to the rest view.
TEST_F(CosmeticsSceneTest, ANestBoughtIsFlownToAndTheCameraComesBack) {
  engine::Scene& scene = Load();
  auto* rig = scene.FindComponent<game::CameraController>();
  ASSERT_NE(rig, nullptr);
  engine::Transform* follow = rig->FollowingTarget.get();
  ASSERT_NE(follow, nullptr);
  const engine::Vector3 rest = rig->transform().position();
  scene.FindComponent<game::CurrencySystem>()->AddMoney(400.0f);
  Tap("UpgradeButton");
  Tap("BuyNestMultiplier");
  Frames(30);
  EXPECT_EQ(rig->FollowingTarget.get(), follow) << "no flight behind the window";
  Tap("CloseUpgradeWindow");
  const engine::Vector3 nest = scene.FindObject("Nest 3")->transform().position();
  float closest = 1e9f;
  int still = 0;
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    closest = std::min(closest, GroundDistance(rig->transform().position(), nest));
    still += rig->FollowingTarget ? 0 : 1;
  }
  EXPECT_LT(closest, 1e-3f) << "the rig reached the nest";
  EXPECT_GE(still, 90) << "and held it about a second and a half, flight included";
  EXPECT_EQ(rig->FollowingTarget.get(), follow);
  Frames(240);
  EXPECT_LT(GroundDistance(rig->transform().position(), rest), 0.05f) << "back at the rest view";
  EXPECT_FALSE(scene.FindComponent<game::CameraShows>()->Waiting());
}

// A sale gives the view a shake, which ends with the rig following exactly again.
TEST_F(CosmeticsSceneTest, ASaleShakesTheView) {
  engine::Scene& scene = Load();
  auto* rig = scene.FindComponent<game::CameraController>();
  auto* sales = scene.FindComponent<game::AnimalSellSystem>();
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(sales, nullptr);
  sales->OnSold.Raise();
  Frames(1);
  EXPECT_TRUE(rig->isShaking());
  EXPECT_NE(rig->shaking(), engine::Vector3(0.0f));
  Frames(60);
  EXPECT_FALSE(rig->isShaking());
  EXPECT_EQ(rig->shaking(), engine::Vector3(0.0f));
}

// A new player's farm points at the first tutorial egg with a hand the finger can carry off; the
// hand goes with the first hatch, and a player past the tutorial never sees it.
TEST_F(CosmeticsSceneTest, TheFirstRunHandCanBeDraggedAndGoesWithTheFirstHatch) {
  engine::Scene& scene = Load();
  engine::GameObject* hint = scene.FindObject("TutorialHint");
  ASSERT_NE(hint, nullptr);
  auto* pointing = hint->GetComponent<game::PointingHint>();
  ASSERT_NE(pointing, nullptr);
  const engine::Camera* camera = scene.mainCamera();
  ASSERT_NE(camera, nullptr);
  const engine::Vector3 from = hint->transform().position();
  const engine::Vector3 at = camera->WorldToScreenPoint(from);
  engine::Input::FeedPointerDown({at.x, at.y});
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    engine::Input::FeedPointerMove({at.x + 12.0f * static_cast<float>(i), at.y + 6.0f * static_cast<float>(i)});
    Frames(1);
  }
  EXPECT_TRUE(pointing->Held());
  engine::Input::FeedPointerUp({at.x + 120.0f, at.y + 60.0f});
  Frames(1);
  EXPECT_FALSE(pointing->Held());
  EXPECT_GT(GroundDistance(hint->transform().position(), from), 1.0f) << "carried off by the finger";
  const engine::Vector3 dropped = hint->transform().position();
  EXPECT_GE(dropped.y, 1.0f) << "above the grass, not sunk under it";
  const engine::Vector3 seen = camera->WorldToScreenPoint(dropped);
  EXPECT_NEAR(seen.x, at.x + 120.0f, 1.0f) << "and under the finger";
  EXPECT_NEAR(seen.y, at.y + 60.0f, 1.0f);
  Frames(30);
  EXPECT_EQ(hint->transform().position(), dropped) << "and left where it was let go";

  ASSERT_TRUE(game::HatchFirstRipeEgg(game::PlayerHands::Direct()));
  Frames(1);
  EXPECT_EQ(scene.FindObject("TutorialHint"), nullptr);

  store_->SetInt("TutorialCompleted", 1);
  Load();
  Frames(1);
  EXPECT_EQ(engine::SceneManager::Active()->FindObject("TutorialHint"), nullptr);
}

}  // namespace
