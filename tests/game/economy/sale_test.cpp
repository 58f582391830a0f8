// The drag and the sale in the real Main scene: taps against drags by pointer distance, carrying
// over the meadow or a sale place, the sale gate, laying animals, a hold whose release went by while
// paused, and the price preview.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/core/camera.h"
#include "engine/core/outline.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/world_text.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/random/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/core/animal_body.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/economy/animal_handler.h"
#include "game/economy/animal_sell_system.h"
#include "game/economy/income_multiplier.h"
#include "game/economy/currency_system.h"
#include "game/economy/sale_preview.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/visitor.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/farm/nest_object.h"
#include "game/scenes/scene_list.h"
#include "game/services/popup_text.h"
#include "game/ui/animal_info_panel.h"
#include "game/ui/global_ui.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;
// What one sale pays at an income multiplier of 1; the tests build their expected balances and
// popup texts from it.
constexpr int kPrice = 50;

class SaleSceneTest : public ::testing::Test {
 protected:
  // Store, screen size, random seed and tutorial key are in place before the scene loads, so
  // whatever reads them at start-up finds the test's values. The component pointers are looked up
  // afterwards and hold for this scene only.
  void SetUp() override {
    store_ = engine::Store::OpenInMemory();
    engine::SetActivePrefs(store_.get());
    engine::SetActiveAnalytics(&analytics_);
    engine::ResetTime();
    engine::Input::Reset();
    engine::Random::Seed(7);
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
    engine::Prefs().SetInt(game::AnimalManager::kTutorialKey, 1);
    game::GameConfig::SetPause(false);
    ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
    Frame();
    scene = engine::SceneManager::Active();
    manager = scene->FindComponent<game::AnimalManager>();
    handler = scene->FindComponent<game::AnimalHandler>();
    sell = scene->FindComponent<game::AnimalSellSystem>();
    currency = scene->FindComponent<game::CurrencySystem>();
    places = scene->FindComponents<game::SellFarmRayPlane>();
    ASSERT_TRUE(manager && handler && sell && currency);
    // The tests index places 0 and 1 without a further check.
    ASSERT_GE(places.size(), 2u);
  }
  // Tests with several rows call this and SetUp themselves between rows, so it must leave the
  // globals fit for a new SetUp. The scene is unloaded while analytics and store are still active,
  // then both pointers are cleared.
  void TearDown() override {
    game::GameConfig::SetPause(false);
    engine::SceneManager::Unload();
    engine::SetActiveAnalytics(nullptr);
    engine::SetActivePrefs(nullptr);
    engine::Input::Reset();
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine::SceneManager::Frame(kDt);
  }
  // An animal standing still at `at` (walking at speed 0 never leaves its spot), settled after its drop.
  game::AnimalMating* AddAnimal(const Vector3& at) {
    const auto& species = game::ContentLoader::SharedCatalogue().Animals();
    // Species are taken in turn. The record is a copy, so what happens to one animal's data does
    // not reach the shared catalogue.
    auto record = std::make_shared<game::AnimalData>(*species[added_++ % species.size()]);
    game::AnimalMating* animal = manager->CreateAnimal(record, at);
    animal->gameObject()->GetComponent<game::AnimalMoving>()->SetSpeeds(0.0f, 0.0f);
    return animal;
  }
  // `count` animals on the meadow away from the places, settled.
  std::vector<game::AnimalMating*> Farm(int count) {
    std::vector<game::AnimalMating*> out;
    // Spaced 1.6 apart along x from -2.5, so four animals stand at -2.5, -0.9, 0.7 and 2.3, all at
    // z -2.
    for (int i = 0; i < count; ++i) out.push_back(AddAnimal({-2.5f + 1.6f * static_cast<float>(i), 0.0f, -2.0f}));
    Settle();
    return out;
  }
  void Settle() { Frame(150); }  // animals have dropped and grown in, buyers reached their places

  Vector2 OnScreen(const Vector3& world) const {
    const Vector3 p = scene->mainCamera()->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  // The middle of an animal's body on screen.
  Vector2 OnScreen(const game::AnimalMating* a) const {
    return OnScreen(a->transform().position() + Vector3(0.0f, 0.35f, 0.0f));
  }
  // The event is fed before the frame, so the game handles it in that same frame; Move and Release
  // work alike, and tests can check the result at once.
  void Press(Vector2 p) {
    engine::Input::FeedPointerDown(p);
    Frame();
  }
  void Move(Vector2 p) {
    engine::Input::FeedPointerMove(p);
    Frame();
  }
  void Release(Vector2 p) {
    engine::Input::FeedPointerUp(p);
    Frame();
  }

  bool PanelShown() const {
    const game::AnimalInfoPanel* panel = game::GlobalUI::instance->widgets()._animalInfoPanel.get();
    return panel && panel->gameObject()->activeSelf();
  }
  // Read off the animal's object, which outlives its farm part when it is sold.
  static bool Outlined(const engine::GameObject* a) { return a->GetComponent<engine::Outline>()->enabled(); }
  static bool Outlined(const game::AnimalMating* a) { return Outlined(a->gameObject()); }
  static bool Kinematic(const game::AnimalMating* a) {
    return a->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic;
  }
  std::vector<nlohmann::json> SoldEvents() const {
    std::vector<nlohmann::json> out;
    for (const auto& row : analytics_.ReadOutbox())
      if (row.name == "animal_sold") out.push_back(nlohmann::json::parse(row.params));
    return out;
  }
  // Counts visible popups whose text is exactly the flat price, so other popups and other prices
  // are left out.
  int ShownPrices() const {
    int n = 0;
    for (game::PopupText* t : scene->FindComponents<game::PopupText>())
      if (t->gameObject()->activeInHierarchy() && t->Text && t->Text->text == "+" + std::to_string(kPrice)) ++n;
    return n;
  }
  // Makes the animal start laying where it stands, in the farm's first nest.
  void StartLaying(game::AnimalMating* a) {
    game::NestObject* nest = manager->Nests()[0].get();
    // The nest is moved to the animal, so it has no way to walk and the laying begins within the
    // call. A failed ASSERT here leaves just this helper, not the test that called it.
    nest->transform().SetPosition(a->transform().position());
    a->SetTargetNest(nest);
    a->GoTargetNest();
    ASSERT_TRUE(a->IsEggRipe());
  }

  std::unique_ptr<engine::Store> store_;
  engine::AnalyticsClient analytics_;
  engine::Scene* scene = nullptr;
  game::AnimalManager* manager = nullptr;
  game::AnimalHandler* handler = nullptr;
  game::AnimalSellSystem* sell = nullptr;
  game::CurrencySystem* currency = nullptr;
  std::vector<game::SellFarmRayPlane*> places;
  std::size_t added_ = 0;
};

enum class Surface { Ground, SalePlace, None };
const char* Name(Surface s) { return s == Surface::Ground ? "ground" : s == Surface::SalePlace ? "sale place" : "none"; }

// One row of the tap-or-drag table: the gesture, then what has to be true while the pointer is
// held (moved, outline) and after release (panel, sold).
struct Gesture {
  float pixels;      // how far the pointer ends from the press; negative: out to a sale place and back
  Surface surface;   // what the animal stands on, so what lies under the pointer near it
  bool panel, sold, moved, outlineWhileHeld;
};

TEST_F(SaleSceneTest, PointerDistanceAndSurfaceDecideBetweenTapDragAndSale) {
  // The limit is 5 px. Up to 4.9 px a release is a tap and opens the panel; at exactly 5 it is
  // neither tap nor drag; at 5.1 the animal follows the pointer if there is a surface under it.
  // The outline comes on over a sale place, not over the ground. Going out to a place and coming
  // back to 2 px meets both tests, so the panel opens and the animal is sold.
  const Gesture table[] = {
      {0.0f, Surface::Ground, true, false, false, false},     {4.9f, Surface::Ground, true, false, false, false},
      {5.0f, Surface::Ground, false, false, false, false},    {5.1f, Surface::Ground, false, false, true, false},
      {-1.0f, Surface::Ground, true, true, true, true},       {0.0f, Surface::SalePlace, true, false, false, false},
      {4.9f, Surface::SalePlace, true, false, false, false},  {5.0f, Surface::SalePlace, false, false, false, false},
      {5.1f, Surface::SalePlace, false, true, true, true},    {-1.0f, Surface::SalePlace, true, true, true, true},
      {0.0f, Surface::None, true, false, false, false},       {4.9f, Surface::None, true, false, false, false},
      {5.0f, Surface::None, false, false, false, false},      {5.1f, Surface::None, false, false, false, false},
      {-1.0f, Surface::None, true, true, true, true},
  };
  for (const Gesture& g : table) {
    SCOPED_TRACE(std::string(Name(g.surface)) + (g.pixels < 0 ? " out and back" : " " + std::to_string(g.pixels) + " px"));
    // gtest has already run SetUp, so each row first tears that scene down; a sale in one row
    // would otherwise change the balance and head count of the next.
    TearDown();
    SetUp();
    // Three animals plus the tested one make four, which keeps the farm above the three needed for
    // a sale.
    Farm(3);
    const Vector3 spot = g.surface == Surface::Ground      ? Vector3(1.5f, 0.0f, 2.0f)
                         : g.surface == Surface::SalePlace ? places[1]->transform().position()
                                                           : Vector3(-4.9f, 0.0f, 1.0f);
    game::AnimalMating* animal = AddAnimal(spot);
    Settle();
    ASSERT_EQ(manager->AnimalsCount(), 4);
    const int money = currency->Money();
    engine::GameObject* object = animal->gameObject();
    const Vector3 before = animal->transform().position();
    const Vector2 start = OnScreen(animal);

    Press(start);
    ASSERT_EQ(handler->CurrentAnimal(), animal) << "the press picks the animal";
    if (g.pixels < 0) {
      Move(OnScreen(places[0]->transform().position()));
      Frame(5);
      EXPECT_TRUE(Outlined(animal));
      Move(start + Vector2(2.0f, 0.0f));
    } else {
      Move(start + Vector2(g.pixels, 0.0f));
      Frame(5);
    }
    // Both are read before the release, which switches the outline off and can end in a sale or a
    // slide back. A shift of up to 0.02 counts as standing still.
    const bool outlined = Outlined(object);
    const bool moved = engine::math::Distance(object->transform().position(), before) > 0.02f;
    EXPECT_EQ(outlined, g.outlineWhileHeld);
    EXPECT_EQ(moved, g.moved);
    Release(start + Vector2(g.pixels < 0 ? 2.0f : g.pixels, 0.0f));
    EXPECT_EQ(PanelShown(), g.panel);
    EXPECT_FALSE(Outlined(object)) << "a release always switches the outline off";
    EXPECT_EQ(currency->Money() - money, g.sold ? kPrice : 0);
    EXPECT_EQ(manager->AnimalsCount(), g.sold ? 3 : 4);
    // After a sale the animal pointer no longer refers to a live component, so the body is checked
    // in unsold rows alone.
    if (!g.sold) {
      EXPECT_FALSE(Kinematic(animal)) << "back to physics";
    }
  }
}

TEST_F(SaleSceneTest, TheFarmSellsFromThreeAnimalsUpAndOtherwiseSendsTheAnimalBack) {
  for (int count : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(count) + " animals");
    TearDown();
    SetUp();
    std::vector<game::AnimalMating*> animals = Farm(count);
    game::AnimalMating* animal = animals.back();
    // Refs, unlike the raw pointers, turn false when their target is gone, so the test can ask
    // later whether the animal or the buyer still exists.
    engine::Ref<game::AnimalMating> held = animal;
    game::SellFarmRayPlane* place = places[1];
    engine::Ref<game::Visitor> buyer = place->CurrentVisitor;
    ASSERT_TRUE(buyer);
    const int money = currency->Money();

    const Vector2 start = OnScreen(animal);
    Press(start);
    Move(OnScreen(place->transform().position()));
    Frame(10);
    Release(OnScreen(place->transform().position()));

    if (count < 3) {
      EXPECT_EQ(currency->Money(), money);
      EXPECT_EQ(ShownPrices(), 0);
      EXPECT_TRUE(SoldEvents().empty());
      EXPECT_EQ(place->CurrentVisitor.get(), buyer.get());
      Frame(60);
      ASSERT_TRUE(held);
      const Vector3 back = scene->FindObject("SaleReturnSpot")->transform().position();
      const Vector3 at = animal->transform().position();
      // Height is zeroed on both sides, so only the distance along the ground counts.
      EXPECT_LT(engine::math::Distance(Vector3(at.x, 0, at.z), Vector3(back.x, 0, back.z)), 0.2f)
          << "slid back onto the meadow";
      EXPECT_EQ(manager->AnimalsCount(), count);
      continue;
    }
    EXPECT_EQ(currency->Money(), money + kPrice);
    EXPECT_EQ(ShownPrices(), 1) << "the price floats up from the place";
    const auto sold = SoldEvents();
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(sold[0]["animal_money"], money + kPrice) << "the balance after the sale";
    EXPECT_EQ(manager->AnimalsCount(), count - 1);
    EXPECT_FALSE(held) << "off the farm";
    EXPECT_TRUE(place->CurrentVisitor);
    EXPECT_NE(place->CurrentVisitor.get(), buyer.get()) << "the next buyer takes the place";
    EXPECT_FALSE(buyer->Busy()) << "the buyer leaves";
  }
}

// The "Animal prices" upgrade raises what a sale pays: the flat price times the income multiplier,
// rounded down; its start value of 1 pays the flat price, and a broken stored value pays it too.
TEST_F(SaleSceneTest, TheIncomeMultiplierScalesThePriceFromTheFlatOne) {
  auto* income = scene->FindComponent<game::IncomeMultiplier>();
  ASSERT_NE(income, nullptr);
  EXPECT_EQ(sell->Price(), kPrice);
  EXPECT_EQ(sell->PriceText(), "+" + std::to_string(kPrice));
  // 50 times 1.25 is 62.5 and pays 62; the integer 50 * 5 / 4 gives the same. A multiplier of 0 is
  // valid and pays nothing, but NaN and -1 fall back to the flat 50, and 1e30 stops at the int
  // limit.
  const struct {
    float multiplier;
    int price;
  } table[] = {{1.25f, kPrice * 5 / 4}, {2.0f, kPrice * 2}, {0.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), kPrice}, {-1.0f, kPrice}, {1e30f, std::numeric_limits<int>::max()}};
  for (const auto& row : table) {
    // Set directly, so Price has to work from the multiplier's current value on each call.
    income->multiplier = row.multiplier;
    EXPECT_EQ(sell->Price(), row.price) << row.multiplier;
  }
  // A purchase updates the text the carried animal shows, and a sale pays the new price.
  income->multiplier = 1.0f;
  // IncreaseBy rather than an assignment, since this is the path a purchase takes. The 1.0 set
  // before it clears the 1e30 left by the last row.
  income->IncreaseBy(0.25f);
  EXPECT_EQ(sell->PriceText(), "+" + std::to_string(kPrice * 5 / 4));
  std::vector<game::AnimalMating*> animals = Farm(3);
  game::SellFarmRayPlane* place = places[1];
  const int money = currency->Money();
  Press(OnScreen(animals[0]));
  Move(OnScreen(place->transform().position()));
  Frame(10);
  Release(OnScreen(place->transform().position()));
  EXPECT_EQ(currency->Money(), money + kPrice * 5 / 4);
}

TEST_F(SaleSceneTest, APlaceWithoutABuyerRefusesTheAnimal) {
  // Three animals meet the head count, so the empty place is the one reason to refuse.
  std::vector<game::AnimalMating*> animals = Farm(3);
  game::SellFarmRayPlane* place = places[1];
  place->CurrentVisitor = nullptr;
  const int money = currency->Money();
  Press(OnScreen(animals[0]));
  Move(OnScreen(place->transform().position()));
  Frame(10);
  EXPECT_EQ(scene->FindComponent<game::SalePreview>()->Shown(), game::SalePreview::kNoBuyerText);
  Release(OnScreen(place->transform().position()));
  Frame(60);
  EXPECT_EQ(currency->Money(), money);
  EXPECT_EQ(manager->AnimalsCount(), 3);
  EXPECT_TRUE(SoldEvents().empty());
  // The refused animal ends up at the same return spot as one refused for the head count.
  EXPECT_LT(engine::math::Distance(animals[0]->transform().position(),
                                   scene->FindObject("SaleReturnSpot")->transform().position()),
            0.5f);
}

TEST_F(SaleSceneTest, AnAnimalLayingAnEggIsNeverSold) {
  // Four animals, so the head count cannot be what prevents a sale in any of the three parts; the
  // balance is compared once at the end for all of them.
  std::vector<game::AnimalMating*> animals = Farm(4);
  const int money = currency->Money();
  game::SellFarmRayPlane* place = places[1];
  const Vector2 over = OnScreen(place->transform().position());

  // A layer cannot be picked.
  StartLaying(animals[0]);
  Press(OnScreen(animals[0]));
  EXPECT_EQ(handler->CurrentAnimal(), nullptr);
  Release(OnScreen(animals[0]));

  // Starts laying while carried over a place: the carry ends there, unlit, and nothing is sold.
  Frame(150);  // the first has laid and gone back to idling
  Press(OnScreen(animals[1]));
  Move(over);
  Frame(5);
  ASSERT_TRUE(Outlined(animals[1]));
  StartLaying(animals[1]);
  // One frame with the pointer still down is enough to end the carry, so the release that follows
  // finds nothing held.
  Frame();
  EXPECT_EQ(handler->CurrentAnimal(), nullptr);
  EXPECT_FALSE(Outlined(animals[1]));
  EXPECT_FALSE(Kinematic(animals[1]));
  Release(over);

  // Out to a place and back within the tap distance, laying by the release: still not sold.
  Frame(150);
  const Vector2 start = OnScreen(animals[2]);
  Press(start);
  Move(over);
  Frame(5);
  Move(start + Vector2(1.0f, 0.0f));
  // Laying starts after the last frame and before the release, so the handler meets both in the
  // frame that Release runs. Without laying, going out and back sells the animal.
  StartLaying(animals[2]);
  Release(start + Vector2(1.0f, 0.0f));

  EXPECT_EQ(currency->Money(), money);
  EXPECT_EQ(manager->AnimalsCount(), 4);
  EXPECT_TRUE(SoldEvents().empty());
}

TEST_F(SaleSceneTest, AHoldWhoseReleaseWentByWhilePausedIsDroppedNotSold) {
  std::vector<game::AnimalMating*> animals = Farm(3);
  const int money = currency->Money();
  const Vector2 over = OnScreen(places[1]->transform().position());
  Press(OnScreen(animals[0]));
  Move(over);
  Frame(5);
  ASSERT_TRUE(Outlined(animals[0]));

  // A crack pauses the game; the finger lifts while it is paused.
  game::GameConfig::SetPause(true);
  // The pointer goes up during a paused frame, so the release event is past by the time the game
  // resumes and the handler has to go by the pointer's state.
  Release(over);
  Frame(10);
  game::GameConfig::SetPause(false);
  Frame();
  EXPECT_FALSE(Kinematic(animals[0])) << "let go as soon as the pointer is seen up";
  EXPECT_FALSE(Outlined(animals[0]));

  // The next press lands on empty meadow and carries on to the place: nothing is carried or sold.
  const Vector2 empty = OnScreen(Vector3(2.5f, 0.0f, 2.5f));
  // This press starts far from the farm's animals at z -2. A hold kept from before the pause would
  // show itself here by being carried to the place and sold.
  Press(empty);
  EXPECT_EQ(handler->CurrentAnimal(), nullptr);
  Move(over);
  Frame(5);
  Release(over);
  EXPECT_EQ(currency->Money(), money);
  EXPECT_EQ(manager->AnimalsCount(), 3);
  EXPECT_TRUE(SoldEvents().empty());
}

TEST_F(SaleSceneTest, TheCarriedAnimalShowsWhatADropWouldBring) {
  // Two animals, one short of what the farm needs to sell.
  std::vector<game::AnimalMating*> animals = Farm(2);
  game::SalePreview* preview = scene->FindComponent<game::SalePreview>();
  ASSERT_NE(preview, nullptr);
  const Vector2 over = OnScreen(places[1]->transform().position());
  const Vector2 meadow = OnScreen(Vector3(1.0f, 0.0f, 1.0f));

  Press(OnScreen(animals[0]));
  Move(meadow);
  EXPECT_EQ(preview->Shown(), "") << "nothing over the meadow";
  Move(over);
  EXPECT_EQ(preview->Shown(), game::SalePreview::kTooFewText);
  AddAnimal({2.5f, 0.0f, -2.0f});
  // The pointer has not moved, so the preview has to follow the head count from frame to frame,
  // not just pointer events.
  Frame();
  EXPECT_EQ(preview->Shown(), "+" + std::to_string(kPrice)) << "a third animal makes it sell";
  Move(meadow);
  EXPECT_EQ(preview->Shown(), "");
  Release(meadow);
  EXPECT_EQ(preview->Shown(), "");
}

TEST_F(SaleSceneTest, CarryingAnAnimalOverAPlaceAllocatesNothingFrameToFrame) {
  std::vector<game::AnimalMating*> animals = Farm(3);
  Press(OnScreen(animals[0]));
  Move(OnScreen(places[1]->transform().position()));
  Frame(30);  // arrived over the place, preview shown, buyers waiting and tracking
  ASSERT_TRUE(Outlined(animals[0]));
  // The 30 frames before this absorb one-off allocations such as showing the preview; the count
  // covers the next 30, in which the pointer rests over the place. The release comes after the
  // check, as a sale may allocate.
  const std::size_t before = testing_support::AllocationCount();
  Frame(30);
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
  Release(OnScreen(places[1]->transform().position()));
}

}  // namespace
