#include "game/eggs/egg_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/camera.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/economy/currency_system.h"
#include "game/eggs/egg_crusher.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_manager.h"
#include "game/farm/nest_object.h"
#include "game/farm/animal_mating.h"
#include "game/scenes/farm_builder.h"
#include "game/scenes/farm_state.h"
#include "game/scenes/scene_list.h"
#include "game/view/animal_shadow.h"
#include "game/services/haptics.h"
#include "game/ui/fader.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

using Record = std::shared_ptr<AnimalData>;

// The Main scene as a new player gets it: two ripe tutorial eggs, the HUD, the stage and the view.
class HatchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetActivePrefs(store.get());
    engine::ResetTime();
    engine::Input::Reset();
    engine::Screen::SetSize(540, 960);
    RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::Load(kMainScene));
    Frames(1);
    scene = engine::SceneManager::Active();
    view = scene->FindComponent<EggManager>();
    manager = scene->FindComponent<AnimalManager>();
    currency = scene->FindComponent<CurrencySystem>();
    ui = GlobalUI::instance;
    ASSERT_TRUE(view && manager && currency && ui && ui->Fader());
    egg = manager->Eggs().front().get();
    ASSERT_NE(egg, nullptr);
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
    GameConfig::SetPause(false);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  }
  static Record Species(int i) {
    return std::make_shared<AnimalData>(*ContentLoader::SharedCatalogue().Animals()[static_cast<std::size_t>(i)]);
  }
  bool Fading() const { return ui->Fader()->IsFading(); }
  void SettleFades() {
    for (int i = 0; i < 200 && Fading(); ++i) Frames(1);
  }
  // Selects the egg, cracks it and waits until the copy stands on the stage, uncovered.
  EggCrusher* CrackToStage() {
    view->EggSelected(egg);
    view->CrackEgg();
    SettleFades();
    return view->CurrentEggCrusher();
  }
  static int Models(const engine::Transform* place) {
    int n = 0;
    for (const engine::Transform* child : place->children()) n += child->gameObject()->IsDestroyed() ? 0 : 1;
    return n;
  }
  bool Shown(const engine::Ref<engine::GameObject>& o) const { return o && o->activeInHierarchy(); }
  int ReportsOf(const std::string& name) const {
    int n = 0;
    for (const auto& row : store->ReadOutbox()) n += row.name == name ? 1 : 0;
    return n;
  }

  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  engine::Scene* scene = nullptr;
  EggManager* view = nullptr;
  AnimalManager* manager = nullptr;
  CurrencySystem* currency = nullptr;
  GlobalUI* ui = nullptr;
  EggObject* egg = nullptr;
};

// Every crack-stage count against the farm egg's time left at the breaking kick.
TEST_F(HatchingTest, KicksBreakAfterTheStagesAndHatchOnlyARipeEgg) {
  for (int stages : {0, 1, 3}) {
    for (float left : {-0.02f, 0.1f, 0.5f}) {
      SCOPED_TRACE(testing::Message() << stages << " stages, " << left << " s left");
      TearDown();
      store->DeleteAll();
      SetUp();  // a fresh Main scene for each case
      const bool hatches = left <= 0.1f;
      int crushed = 0;
      egg->OnCrushed.Subscribe([&](EggObject*) { ++crushed; });
      EggCrusher* crusher = CrackToStage();
      ASSERT_NE(crusher, nullptr);
      crusher->_durabilities.resize(static_cast<std::size_t>(stages));
      auto* animator = crusher->gameObject()->GetComponent<engine::Animator>();
      engine::Ref<engine::GameObject> copy = crusher->gameObject();
      egg->SetTimer(left);  // ripe already: the time left stays where it is set
      const int before = manager->AnimalsCount();
      int breakRumbles = 0;
      game::Haptics::SetDevice([&breakRumbles](float strength, int) {
        if (strength == game::Haptics::kBreakStrength) ++breakRumbles;
      });

      for (int k = 0; k < stages; ++k) view->Kick();
      EXPECT_EQ(animator->triggerHistory().size(), static_cast<std::size_t>(stages));
      EXPECT_EQ(crushed, 0);
      EXPECT_EQ(breakRumbles, 0) << "only the kick that breaks the shell rumbles";
      view->Kick();  // the breaking kick plays nothing
      EXPECT_EQ(breakRumbles, 1);
      game::Haptics::SetDevice({});
      EXPECT_EQ(animator->triggerHistory().size(), static_cast<std::size_t>(stages));
      EXPECT_EQ(crushed, hatches ? 1 : 0);
      EXPECT_EQ(manager->AnimalsCount(), before + (hatches ? 1 : 0));
      EXPECT_EQ(Shown(ui->widgets()._eggAnimalPanel), hatches);
      EXPECT_EQ(Shown(ui->widgets()._eggSpawnPanel), !hatches);
      EXPECT_EQ(view->CurrentEggCrusher() != nullptr, !hatches);
      EXPECT_EQ(view->_animalBabyPlace->childCount(), hatches ? 1 : 0);
      Frames(1);
      EXPECT_EQ(static_cast<bool>(copy), !hatches) << "the copy goes only with a hatch";

      if (!hatches) {
        // The egg ripens on; the next kick hatches it, once.
        egg->SetTimer(0.0f);
        view->Kick();
        view->Kick();
        EXPECT_EQ(crushed, 1);
        EXPECT_EQ(manager->AnimalsCount(), before + 1);
        EXPECT_TRUE(Shown(ui->widgets()._eggAnimalPanel));
      }
    }
  }
}

TEST_F(HatchingTest, SelectionShowsParentsOddsAndTheSkipPrice) {
  const int cost = egg->RareType()->SkipCost;
  const auto& w = ui->widgets();
  std::vector<engine::Ref<engine::GameObject>> previous;
  for (int parents : {0, 1, 2}) {
    for (float money : {static_cast<float>(cost) - 0.01f, static_cast<float>(cost)}) {
      SCOPED_TRACE(testing::Message() << parents << " parents, money " << money);
      egg->SetParents(parents >= 1 ? Species(0) : nullptr, parents >= 2 ? Species(1) : nullptr);
      currency->money = money;
      view->EggSelected(egg);
      EXPECT_EQ(w._skipButton->interactable(), money >= static_cast<float>(cost));
      EXPECT_EQ(w._costText->text, "Skip " + std::to_string(cost));
      EXPECT_EQ(Models(view->_animalPlace1.get()), parents >= 1 ? 1 : 0);
      EXPECT_EQ(Models(view->_animalPlace2.get()), parents >= 2 ? 1 : 0);
      for (const auto& q : w._questions) EXPECT_EQ(Shown(q), parents < 2);
      EXPECT_TRUE(Shown(w._eggPanel));
      // The odds are told only when both parents are known.
      EXPECT_EQ(Shown(w._eggOdds), parents == 2);
      Frames(1);
      // What the previous selection left, the last baby included, is gone.
      for (const auto& model : previous) EXPECT_FALSE(model);
      previous.clear();
      for (auto* place : {view->_animalPlace1.get(), view->_animalPlace2.get(), view->_animalBabyPlace.get()})
        for (auto* child : place->children()) previous.emplace_back(child->gameObject());
    }
  }
  // The models stand still: no farm life, nothing that falls.
  for (const auto& model : previous) {
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetComponent<AnimalMating>(), nullptr);
    EXPECT_EQ(model->GetComponent<engine::Rigidbody>(), nullptr);
  }

  // A hatch leaves a baby on the stage; the next selection removes it too.
  egg->SetParents(nullptr, nullptr);
  CrackToStage();
  for (int k = 0; k < 4; ++k) view->Kick();
  ASSERT_EQ(view->_animalBabyPlace->childCount(), 1);
  engine::Ref<engine::GameObject> baby = view->_animalBabyPlace->GetChild(0)->gameObject();
  EXPECT_LT(baby->transform().localScale().x, 0.2f) << "the baby starts small";
  view->CloseAnimalBabyPanel();
  SettleFades();
  Frames(120);
  EXPECT_GT(baby->transform().localScale().x, 0.95f) << "the baby grew in";
  view->EggSelected(manager->Eggs().front().get());
  Frames(1);
  EXPECT_FALSE(baby);
}

// The parents' models stand in the farm's world beside the panel: they leave with it, whichever
// way it closes, and cast no shadow on the meadow below them.
TEST_F(HatchingTest, TheParentsModelsGoWithThePanelAndCastNoShadow) {
  egg->SetParents(Species(0), Species(1));
  const auto& w = ui->widgets();
  // Closed by its cross first, then by cracking the egg (which ends on the stage).
  for (bool crack : {false, true}) {
    SCOPED_TRACE(crack ? "the crack" : "the close cross");
    view->EggSelected(egg);
    Frames(1);
    ASSERT_TRUE(Shown(w._eggPanel));
    for (auto* place : {view->_animalPlace1.get(), view->_animalPlace2.get()}) {
      ASSERT_EQ(Models(place), 1);
      EXPECT_TRUE(place->gameObject()->activeInHierarchy());
      engine::GameObject* model = place->GetChild(0)->gameObject();
      EXPECT_EQ(model->GetComponent<game::AnimalShadow>(), nullptr);
      for (const auto* child : model->transform().children())
        EXPECT_FALSE(child->gameObject()->name() == "Shadow" && child->gameObject()->activeInHierarchy());
    }
    if (crack) {
      view->CrackEgg();
      SettleFades();
    } else {
      ui->SetActiveEggPanel(false);
    }
    Frames(1);
    EXPECT_FALSE(Shown(w._eggPanel));
    for (auto* place : {view->_animalPlace1.get(), view->_animalPlace2.get()})
      EXPECT_FALSE(place->gameObject()->activeInHierarchy()) << "a parent's model floats over the farm";
  }
}

// The parents' models show through the panel's slots however the screen is laid out: a portrait
// phone, a landscape window, a window resized while the panel is open. Each stands behind its slot's
// middle and fills the slot alike whatever its size in pixels.
TEST_F(HatchingTest, TheParentsStandBehindTheirSlotsOnAnyScreen) {
  egg->SetParents(Species(0), Species(1));
  const engine::Camera* camera = view->_mainCamera.get();
  ASSERT_NE(camera, nullptr);
  view->EggSelected(egg);
  float fill = 0.0f;  // pixels a unit of height covers at the model, per pixel of slot height
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1280, 720}, std::pair{720, 1600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::Screen::SetSize(w, h);
    Frames(2);
    int i = 0;
    for (auto* place : {view->_animalPlace1.get(), view->_animalPlace2.get()}) {
      engine::UiRect slot;
      ASSERT_TRUE(ui->ParentSlotRect(i++, slot));
      const engine::Vector3 middle = place->position() + engine::Vector3(0.0f, 0.45f, 0.0f);
      const engine::Vector3 seen = camera->WorldToScreenPoint(middle);
      EXPECT_NEAR(seen.x, slot.center().x, 1.0f);
      EXPECT_NEAR(seen.y, slot.center().y, 1.0f);
      const float unit = std::abs(camera->WorldToScreenPoint(middle + camera->transform().up()).y - seen.y);
      if (fill == 0.0f) fill = unit / slot.h;
      EXPECT_NEAR(unit / slot.h, fill, fill * 0.03f) << "the model fills its slot as on the first screen";
    }
  }
  engine::Screen::SetSize(540, 960);
}

// On the stage the Kick button leaves the egg in view, on a portrait phone and a landscape window
// alike, and stays on the screen.
TEST_F(HatchingTest, TheKickButtonLeavesTheEggInViewOnAnyScreen) {
  // The farm has two tutorial eggs: one hatch on each screen.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{540, 960}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::Screen::SetSize(w, h);
    Frames(2);
    ASSERT_NE(egg, nullptr);
    EggCrusher* crusher = CrackToStage();
    ASSERT_NE(crusher, nullptr);
    Frames(1);
    engine::GameObject* kick = scene->FindObject("KickButton");
    ASSERT_NE(kick, nullptr);
    ASSERT_TRUE(kick->activeInHierarchy());
    const engine::UiRect button = kick->GetComponent<engine::RectTransform>()->rect();
    EXPECT_GE(button.x, 0.0f);
    EXPECT_LE(button.x + button.w, static_cast<float>(w));
    EXPECT_LE(button.y + button.h, static_cast<float>(h));
    if (h > w) {
      EXPECT_NEAR(button.center().x, w / 2.0f, 1.0f) << "a tall screen keeps it under the egg";
    }
    // The egg's middle, top and bottom (it stands 0.74 tall on its place) as the stage camera sees them.
    const engine::Vector3 foot = crusher->transform().position();
    for (float up : {0.05f, 0.38f, 0.7f}) {
      const engine::Vector3 seen = view->_spawnCamera->WorldToScreenPoint(foot + engine::Vector3(0.0f, up, 0.0f));
      EXPECT_FALSE(button.Contains({seen.x, seen.y})) << "the button covers the egg at height " << up;
    }
    view->Kick();
    view->Kick();
    view->Kick();
    view->Kick();
    SettleFades();
    view->CloseAnimalBabyPanel();
    SettleFades();
    egg = manager->Eggs().empty() ? nullptr : manager->Eggs().front().get();
  }
  engine::Screen::SetSize(540, 960);
}

TEST_F(HatchingTest, OddsLinesNameEachParentsPartAndTheMutationChances) {
  const AnimalStorage& storage = *ui->widgets()._animalStorage;
  const Record a = Species(0), b = Species(1);
  const std::vector<std::string> lines = EggManager::OddsLines(storage, *a, *b, 50, true);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Head: " + a->AnimalName + " 49% \u00b7 " + b->AnimalName + " 51%");
  EXPECT_EQ(lines[3], "Mutations: one 40% \u00b7 two 9% \u00b7 three 2%");
  // One species twice: every part is certain; a fresh device mutates exactly once.
  const std::vector<std::string> same = EggManager::OddsLines(storage, *a, *a, 50, false);
  EXPECT_EQ(same[2], "Body: " + a->AnimalName + " 100%");
  EXPECT_EQ(same[3], "Mutations: one 100% \u00b7 two 0% \u00b7 three 0%");
}

TEST_F(HatchingTest, SkipPaysOnlyWithEnoughMoneyAndRipensNextFrame) {
  const int cost = egg->RareType()->SkipCost;
  EggObject* unripe = nullptr;
  // A fresh egg of the farm's own: the tutorial eggs are ripe already.
  {
    engine::GameObject* object = scene->Instantiate(EggTemplate(0));
    unripe = object->GetComponent<EggObject>();
    unripe->SetRareType(egg->RareType());
    unripe->SetTimer(50.0f);
  }
  Frames(1);
  currency->money = static_cast<float>(cost) - 0.01f;
  view->EggSelected(unripe);
  view->Skip();
  EXPECT_FLOAT_EQ(currency->money, static_cast<float>(cost) - 0.01f);
  EXPECT_GT(unripe->CurrentTimer(), 40.0f);
  EXPECT_EQ(ReportsOf("skip_used"), 0);

  currency->money = static_cast<float>(cost) + 7.5f;
  view->Skip();
  EXPECT_FLOAT_EQ(currency->money, 7.5f);
  EXPECT_FALSE(unripe->IsRiped());
  Frames(1);
  EXPECT_TRUE(unripe->IsRiped());
  ASSERT_EQ(ReportsOf("skip_used"), 1);
  for (const auto& row : store->ReadOutbox()) {
    if (row.name != "skip_used") continue;
    bool balance = false;
    for (const auto& value : nlohmann::json::parse(row.params)) balance |= value == 7;
    EXPECT_TRUE(balance) << "the balance after paying, truncated: " << row.params;
  }

  // Without an egg nothing is paid.
  view->ResetEgg();
  view->Skip();
  EXPECT_FLOAT_EQ(currency->money, 7.5f);
}

TEST_F(HatchingTest, CrackAndCloseKeepTheirGuards) {
  engine::Camera* farmCamera = view->_mainCamera.get();
  engine::Camera* stageCamera = view->_spawnCamera.get();
  const engine::Image* cover = ui->Fader()->images.front().get();
  // Nothing to crack or kick without an egg or its copy.
  view->CrackEgg();
  view->Kick();
  EXPECT_FALSE(view->Crushing());
  EXPECT_FALSE(GameConfig::Pause());

  // An egg with a nest: the nest is freed by the hatch, and only then.
  const engine::Vector3 other = farmCamera->WorldToScreenPoint(manager->Eggs()[1]->transform().position());
  const engine::Vector2 otherEggOnScreen(other.x, other.y - 12.0f);
  NestObject* nest = manager->Nests().front().get();
  nest->Busy = true;
  egg->SetNest(nest);
  view->EggSelected(egg);
  view->CrackEgg();
  view->CrackEgg();  // ignored
  view->ResetEgg();  // ignored while cracking: the fade's callback still needs the egg
  EXPECT_TRUE(GameConfig::Pause());
  EXPECT_EQ(view->CurrentEgg(), egg);

  // Cameras change only in a frame that ends with the screen covered.
  bool farmSeen = farmCamera->gameObject()->activeSelf();
  int switches = 0;
  int copies = 0;
  for (int i = 0; i < 200 && (Fading() || !view->CurrentEggCrusher()); ++i) {
    Frames(1);
    EXPECT_TRUE(GameConfig::Pause());
    if (farmCamera->gameObject()->activeSelf() != farmSeen) {
      ++switches;
      farmSeen = !farmSeen;
      EXPECT_EQ(cover->color.a, 1.0f) << "switched in view of the player";
      EXPECT_NE(stageCamera->gameObject()->activeSelf(), farmSeen);
    }
  }
  EXPECT_EQ(switches, 1);
  EXPECT_FALSE(farmCamera->gameObject()->activeSelf());
  engine::GameObject* upgrades = scene->FindObject("UpgradeButton");
  ASSERT_NE(upgrades, nullptr);
  EXPECT_FALSE(upgrades->activeSelf()) << "no upgrade button over the stage";
  for (auto* e : scene->FindComponents<EggObject>()) copies += e != egg ? 1 : 0;
  EXPECT_EQ(copies, 2) << "the other tutorial egg and the copy";
  EggObject* copy = view->CurrentEggCrusher()->gameObject()->GetComponent<EggObject>();
  int copyCrushed = 0;
  copy->OnCrushed.Subscribe([&](EggObject*) { ++copyCrushed; });
  EXPECT_TRUE(nest->Busy);

  // Closing is refused until the baby is out, and while a fade runs.
  view->CloseAnimalBabyPanel();
  EXPECT_TRUE(view->Crushing());
  for (int k = 0; k < 4; ++k) view->Kick();
  EXPECT_FALSE(nest->Busy);
  nest->Busy = true;  // a new pair reserves it
  EXPECT_EQ(copyCrushed, 0);
  EXPECT_TRUE(GameConfig::Pause());

  engine::Input::FeedPointerDown(otherEggOnScreen);
  Frames(1);
  engine::Input::FeedPointerUp(otherEggOnScreen);
  Frames(1);
  EXPECT_EQ(view->CurrentEgg(), nullptr) << "presses select no egg until the close";
  EXPECT_FALSE(Shown(ui->widgets()._eggPanel));
  view->CloseAnimalBabyPanel();
  EXPECT_FALSE(GameConfig::Pause());
  view->CloseAnimalBabyPanel();  // a second close over the running fade is ignored
  farmSeen = farmCamera->gameObject()->activeSelf();
  switches = 0;
  for (int i = 0; i < 200 && Fading(); ++i) {
    Frames(1);
    if (farmCamera->gameObject()->activeSelf() != farmSeen) {
      ++switches;
      farmSeen = !farmSeen;
      EXPECT_EQ(cover->color.a, 1.0f);
    }
  }
  EXPECT_EQ(switches, 1);
  EXPECT_TRUE(farmCamera->gameObject()->activeSelf());
  EXPECT_FALSE(stageCamera->gameObject()->activeSelf());
  EXPECT_TRUE(upgrades->activeSelf()) << "back on the farm, back with its controls";
  EXPECT_FALSE(ui->Fader()->gameObject()->activeSelf()) << "the screen is not left covered";
  EXPECT_EQ(cover->color.a, 0.0f);
  EXPECT_TRUE(nest->Busy) << "freed once";
}

// A kick that breaks the shell while the crack's fade-out still runs, then a close at once: the close
// waits for the fade, so the fader never settles half-way.
TEST_F(HatchingTest, AKickThenCloseDuringAFadeLeavesTheScreenClear) {
  view->EggSelected(egg);
  view->CrackEgg();
  for (int i = 0; i < 200 && !view->CurrentEggCrusher(); ++i) Frames(1);
  ASSERT_TRUE(Fading());
  for (int k = 0; k < 4; ++k) view->Kick();
  view->CloseAnimalBabyPanel();
  EXPECT_TRUE(view->Crushing());
  SettleFades();
  view->CloseAnimalBabyPanel();
  SettleFades();
  EXPECT_FALSE(view->Crushing());
  EXPECT_FALSE(ui->Fader()->gameObject()->activeSelf());
  EXPECT_TRUE(view->_mainCamera->gameObject()->activeSelf());
}

// A fresh player, through the real HUD and pointer: tap the first tutorial egg, crack it, kick it
// open, close the baby panel.
TEST_F(HatchingTest, ANewPlayerHatchesTheFirstTutorialEggThroughTheHud) {
  const PlayerHands hands = PlayerHands::Direct();
  ASSERT_TRUE(TapEgg(1, hands));
  EXPECT_EQ(view->CurrentEgg(), egg);
  EXPECT_TRUE(Shown(ui->widgets()._eggPanel));
  ASSERT_TRUE(TapWidget("CrackButton", hands));
  SettleFades();
  ASSERT_NE(view->CurrentEggCrusher(), nullptr);
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(TapWidget("KickButton", hands));
  EXPECT_TRUE(Shown(ui->widgets()._eggAnimalPanel));
  ASSERT_TRUE(TapWidget("CloseBabyPanel", hands));
  SettleFades();

  EXPECT_EQ(manager->AnimalsCount(), 1);
  EXPECT_EQ(DumpFarmState(*scene)["count"], "1/" + std::to_string(manager->MaxAnimals()));
  for (const char* key : {"Animals", "AnimalsPositions", "Eggs", "TutorialCompleted"})
    EXPECT_FALSE(store->HasKey(key)) << key << " saved during the tutorial";
  EXPECT_FALSE(GameConfig::Pause());
  EXPECT_TRUE(view->_mainCamera->gameObject()->activeSelf());
}

}  // namespace
}  // namespace game
