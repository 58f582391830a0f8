/*
 * Play drives everything: each round Bind refreshes the cached scene objects and Step tries the
 * actions in order of priority until one of them does something. An action finds its target
 * through the main camera or a cached HUD object, sends pointer events through target_, then lets
 * frames run and reads the game's state again to learn whether it worked. Frames is the one place
 * where frame_ advances, and frame_ is the clock for the book, sale, unripe-egg and covered-egg
 * delays. Once the target asks to quit, Frames runs nothing more, so an action under way falls
 * through its remaining steps quickly.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/currency_system.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/upgrade_panel_ui.h"
#include "game/economy/visitor.h"
#include "game/eggs/egg_manager.h"
#include "game/eggs/egg_object.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/ui/fader.h"
#include "game/ui/global_ui.h"

namespace app {
namespace {

constexpr const char* kModule = "autoplay";
// Turns seconds into frames for the delays: 5 * kFps is 300 frames, which is five seconds at the
// fixed frame rate.
constexpr int kFps = 60;
// A person sells only from a farm bigger than this.
constexpr int kKeepAnimals = 3;
// A buyer this close to its place (in world units) is standing there, waiting.
constexpr float kWaitingDistance = 1.5f;
// Aim points above the pivots: the middle of an egg's shell, an animal's back.
constexpr float kEggAim = 0.38f;
constexpr float kAnimalAim = 0.35f;
// Kicks a shell may take before the player gives up on it.
constexpr int kMaxKicks = 60;

}  // namespace

// Idle times, tap positions, the choice of animal and the book's timing share this generator, so
// adding or removing one draw changes every later choice of a seeded session.
Autoplay::Autoplay(std::uint64_t seed) : rng_(seed) {}

// The target is only borrowed: target_ is set for the length of this call, and the helpers use it
// without a null test, so none of them may run outside Play.
void Autoplay::Play(ScriptTarget& target) {
  target_ = &target;
  engine::LogInfo(kModule, "playing");
  // The first look at the book comes after a little play, not at once.
  nextBook_ = frame_ + 45 * kFps;
  while (!target.QuitRequested()) {
    // Checked every round because an action may have changed the active scene. Without a farm to
    // play on, a second of frames passes before the next look.
    if (!Bind()) {
      Frames(kFps);
      continue;
    }
    // Idles 20 to 39 frames. When Step has done nothing no frame may have run, so without this the
    // loop could spin with the game standing still.
    if (!Step()) Frames(20 + static_cast<int>(rng_() % 20));
  }
  engine::LogInfo(kModule, "done: " + std::to_string(counts_.hatched) + " hatched, " + std::to_string(counts_.skipped) +
                               " skipped, " + std::to_string(counts_.sold) + " sold, " + std::to_string(counts_.bought) +
                               " upgrades bought, the book opened " + std::to_string(counts_.bookOpened) + " times");
  target_ = nullptr;
}

// The cached objects are kept while the scene pointer is the same and both the animal and egg
// managers are still there. Those two are required. The currency system is optional: buying is
// skipped without it, and sales and skips then log an amount of 0.
bool Autoplay::Bind() {
  engine::Scene* scene = engine::SceneManager::Active();
  if (!scene) return false;
  if (scene == scene_ && animals_ && view_) return true;
  scene_ = scene;
  animals_ = scene->FindComponent<game::AnimalManager>();
  currency_ = scene->FindComponent<game::CurrencySystem>();
  view_ = scene->FindComponent<game::EggManager>();
  places_.clear();
  for (game::SellFarmRayPlane* place : scene->FindComponents<game::SellFarmRayPlane>()) places_.emplace_back(place);
  rows_.clear();
  for (game::UpgradePanelUI* row : scene->FindComponents<game::UpgradePanelUI>()) rows_.emplace_back(row);
  auto find = [scene](const char* name) { return engine::Ref<engine::GameObject>(scene->FindObject(name)); };
  skip_ = find("SkipButton");
  crack_ = find("CrackButton");
  kick_ = find("KickButton");
  closeBaby_ = find("CloseBabyPanel");
  closeEgg_ = find("CloseEggPanel");
  closeNewAnimal_ = find("CloseNewAnimalPanel");
  closeInfo_ = find("CloseInfoPanel");
  upgradeButton_ = find("UpgradeButton");
  upgradeWindow_ = find("UpgradeWindow");
  closeUpgrades_ = find("CloseUpgradeWindow");
  bookButton_ = find("BookButton");
  closeBook_ = find("CloseBook");
  // scene_ is already set here, but the empty managers make the next call search again, so a farm
  // that appears later in the same scene is still found.
  if (!animals_ || !view_) {
    engine::LogWarning(kModule, "the scene has no farm to play on");
    return false;
  }
  return true;
}

// The || chain stops at the first action that returns true, so its order is the priority and at
// most one action runs per round. True means that time was spent, not that the action succeeded.
bool Autoplay::Step() {
  if (Fading()) {
    Until([this] { return !Fading(); });
    return true;
  }
  return CloseStrayPanels() || BuyUpgrade() || SellAnimal() || HatchEgg() || BrowseBook();
}

// Closes one panel per round. It returns true even if the tap had no effect, and the ten frames
// keep the game moving before the next attempt.
bool Autoplay::CloseStrayPanels() {
  // Whatever the last action left open covers the farm; a person clears it before going on.
  for (const auto* close : {&closeNewAnimal_, &closeBaby_, &closeEgg_, &closeInfo_, &closeUpgrades_, &closeBook_}) {
    if (!Shown(*close)) continue;
    engine::LogInfo(kModule, "closes " + std::string((*close)->name()));
    TapObject(close->get(), "close");
    Frames(10);
    return true;
  }
  return false;
}

// Picks the row from its button's state before opening the window, so the window is opened only
// when something can be bought. Success is judged by the balance, not by the tap.
bool Autoplay::BuyUpgrade() {
  game::UpgradePanelUI* row = nullptr;
  for (const auto& r : rows_) {
    const engine::Button* buy = r ? r->PurchaseButton.get() : nullptr;
    if (buy && buy->interactable()) {
      row = r.get();
      break;
    }
  }
  // The last test before any tap: returning false from here on would let Step start another action
  // on top of a half-finished one.
  if (!row || !Shown(upgradeButton_) || !currency_) return false;
  const int before = currency_->Money();
  TapObject(upgradeButton_.get(), "upgrades");
  if (!Until([this] { return Shown(upgradeWindow_); }, 30)) {
    engine::LogInfo(kModule, "the upgrade window did not open");
    return true;
  }
  engine::Button* buy = row->PurchaseButton.get();
  if (buy && TapObject(buy->gameObject(), "buy")) Frames(2);
  // If the currency system has gone, the old balance stands in and the purchase counts as not
  // made.
  const int after = currency_ ? currency_->Money() : before;
  if (after < before) {
    ++counts_.bought;
    engine::LogInfo(kModule, "bought " + std::string(buy ? buy->gameObject()->name() : "") + " for " +
                                 std::to_string(before - after) + " (" + std::to_string(after) + " left)");
  } else {
    engine::LogInfo(kModule, "the purchase did not go through");
  }
  if (Shown(closeUpgrades_)) TapObject(closeUpgrades_.get(), "close");
  Until([this] { return !Shown(upgradeWindow_); }, 30);
  return true;
}

// Finds a sale place and an animal that are both on screen, drags one to the other, and takes a
// smaller animal count as proof of the sale.
bool Autoplay::SellAnimal() {
  game::AnimalManager* animals = animals_.get();
  const engine::Camera* camera = scene_ ? scene_->mainCamera() : nullptr;
  if (!animals || !camera || animals->AnimalsCount() <= kKeepAnimals || frame_ < nextSale_) return false;
  // A place whose buyer has arrived and waits.
  game::SellFarmRayPlane* place = nullptr;
  for (const auto& ref : places_) {
    game::SellFarmRayPlane* p = ref.get();
    const game::Visitor* buyer = p ? p->CurrentVisitor.get() : nullptr;
    const engine::Transform* spot = p ? p->Place.get() : nullptr;
    if (!buyer || !spot) continue;
    const engine::Vector3 gap = buyer->transform().position() - spot->position();
    // Measures along the ground only, comparing squares to avoid a root: the limit is 1.5 * 1.5 =
    // 2.25, so a gap of 1.2 by 0.8 (2.08) counts as waiting and 1.2 by 1.0 (2.44) does not.
    if (gap.x * gap.x + gap.z * gap.z > kWaitingDistance * kWaitingDistance) continue;
    const engine::Vector3 at = camera->WorldToScreenPoint(p->transform().position());
    if (!OnScreen({at.x, at.y})) continue;
    place = p;
    break;
  }
  if (!place) return false;
  // Any idle animal in view, picked at random.
  const auto& all = animals->Animals();
  // The empty case must be caught first, as a remainder by zero is undefined. The search then
  // wraps around from the random start: with five animals and start 3 it looks at 3, 4, 0, 1, 2,
  // each once.
  const std::size_t start = all.empty() ? 0 : static_cast<std::size_t>(rng_() % all.size());
  game::AnimalMating* animal = nullptr;
  engine::Vector2 from{};
  for (std::size_t k = 0; k < all.size() && !animal; ++k) {
    game::AnimalMating* a = all[(start + k) % all.size()].get();
    if (!a || a->Busy()) continue;
    const engine::Vector3 at = camera->WorldToScreenPoint(a->transform().position() + engine::Vector3(0, kAnimalAim, 0));
    if (!OnScreen({at.x, at.y})) continue;
    animal = a;
    from = {at.x, at.y};
  }
  if (!animal) return false;
  const engine::Vector3 to = camera->WorldToScreenPoint(place->transform().position());
  const int before = animals->AnimalsCount();
  const int money = currency_ ? currency_->Money() : 0;
  Drag(from, {to.x, to.y}, 20);
  Frames(30);
  if (animals_ && animals_->AnimalsCount() < before) {
    ++counts_.sold;
    const int earned = currency_ ? currency_->Money() - money : 0;
    engine::LogInfo(kModule, "sold an animal for " + std::to_string(earned) + " (" + std::to_string(before - 1) +
                                 " left on the farm)");
  } else {
    engine::LogInfo(kModule, "the sale did not go through; trying again later");
    // Only a failed sale sets the delay, 300 frames here. After a good one the next round may sell
    // again at once.
    nextSale_ = frame_ + 5 * kFps;
  }
  return true;
}

// Goes through the whole chain in one call: tap the egg, pay the skip if it is unripe, crack,
// kick, close the baby panel. Each step waits for the state that the next one needs and gives up
// with true when it does not come.
bool Autoplay::HatchEgg() {
  game::AnimalManager* animals = animals_.get();
  const engine::Camera* camera = scene_ ? scene_->mainCamera() : nullptr;
  if (!animals || !camera || !view_) return false;
  // A ripe egg first; else, now and then, the egg closest to ripe, in case its skip can be paid.
  game::EggObject* egg = nullptr;
  engine::Vector2 at{};
  const bool lookAtUnripe = frame_ >= nextUnripe_;
  // The first pass takes ripe eggs only. The second runs only if that found none and the delay for
  // unripe eggs is over.
  for (const bool ripe : {true, false}) {
    if (!ripe && !lookAtUnripe) break;
    for (const auto& ref : animals->Eggs()) {
      game::EggObject* e = ref.get();
      if (!e || e->IsRiped() != ripe) continue;
      if (e == coveredEgg_.get() && frame_ < coveredUntil_) continue;
      // Keeps the lowest timer among unripe eggs on screen: of 40, 12 and 30 the egg at 12 wins,
      // and a tie keeps the earlier one.
      if (egg && !ripe && e->CurrentTimer() >= egg->CurrentTimer()) continue;
      const engine::Vector3 p = camera->WorldToScreenPoint(e->transform().position() + engine::Vector3(0, kEggAim, 0));
      if (!OnScreen({p.x, p.y})) continue;
      egg = e;
      at = {p.x, p.y};
      if (ripe) break;
    }
    if (egg) break;
  }
  if (!egg) return false;
  engine::Ref<game::EggObject> held = egg;
  Tap(at);
  if (!Until([this] { return view_ && view_->CurrentEgg() && (Shown(crack_) || Shown(skip_)); }, 30)) {
    engine::LogInfo(kModule, "the egg did not open; leaving it a while");
    // Only one covered egg is remembered, so a later one replaces it. Other eggs can be tried
    // during the 300 frames.
    coveredEgg_ = held;
    coveredUntil_ = frame_ + 5 * kFps;
    return true;
  }
  // Ripeness is read again after the tap, so an egg that ripened in the meantime goes straight to
  // cracking.
  if (!held->IsRiped()) {
    if (!Live(skip_)) {
      // Not ripe and the skip is too dear: look again later.
      TapObject(closeEgg_.get(), "close");
      Frames(10);
      nextUnripe_ = frame_ + 20 * kFps;
      return true;
    }
    const int money = currency_ ? currency_->Money() : 0;
    TapObject(skip_.get(), "skip");
    Until([this, &held] { return held && held->IsRiped() && Shown(crack_); }, 30);
    // Ripeness alone decides whether the skip worked. A wait that ended merely because the crack
    // button was not showing still counts as skipped.
    if (!held || !held->IsRiped()) {
      engine::LogInfo(kModule, "the skip did not go through");
      if (Shown(closeEgg_)) TapObject(closeEgg_.get(), "close");
      nextUnripe_ = frame_ + 20 * kFps;
      return true;
    }
    ++counts_.skipped;
    engine::LogInfo(kModule, "skipped an egg's wait for " + std::to_string(money - (currency_ ? currency_->Money() : 0)));
  }
  TapObject(crack_.get(), "crack");
  // Uses the default limit of 600 frames, since the change to the stage has to finish fading
  // before the kick button can be used.
  if (!Until([this] { return view_ && view_->CurrentEggCrusher() && !Fading() && Shown(kick_); })) {
    engine::LogInfo(kModule, "the egg did not go to the stage");
    return true;
  }
  int kicks = 0;
  // Ends when the kick button or the crusher goes away. The count rises even when TapObject finds
  // nothing to tap, so the loop cannot run past kMaxKicks.
  while (kicks < kMaxKicks && view_ && view_->CurrentEggCrusher() && Shown(kick_) && !target_->QuitRequested()) {
    TapObject(kick_.get(), "kick");
    ++kicks;
  }
  if (!Until([this] { return !Fading() && Shown(closeBaby_); })) {
    engine::LogInfo(kModule, "no baby after " + std::to_string(kicks) + " kicks");
    return true;
  }
  ++counts_.hatched;
  engine::LogInfo(kModule, "hatched an egg with " + std::to_string(kicks) + " kicks (" +
                               std::to_string(animals_ ? animals_->AnimalsCount() : 0) + " animals)");
  Frames(30 + static_cast<int>(rng_() % 60));  // a look at the baby
  TapObject(closeBaby_.get(), "close");
  Until([this] { return !Fading(); });
  return true;
}

bool Autoplay::BrowseBook() {
  if (frame_ < nextBook_ || !Shown(bookButton_)) return false;
  // Set before the tap, so a book that fails to open also waits its 60 to 119 seconds (3600 to
  // 7140 frames).
  nextBook_ = frame_ + (60 + static_cast<std::int64_t>(rng_() % 60)) * kFps;
  TapObject(bookButton_.get(), "book");
  if (!Until([this] { return Shown(closeBook_); }, 30)) {
    engine::LogInfo(kModule, "the book did not open");
    return true;
  }
  ++counts_.bookOpened;
  engine::LogInfo(kModule, "opened the book");
  Frames(60 + static_cast<int>(rng_() % 120));
  TapObject(closeBook_.get(), "close");
  Until([this] { return !Shown(closeBook_); }, 30);
  engine::LogInfo(kModule, "closed the book");
  return true;
}

// Runs frames one by one so a quit request is noticed between them. It may therefore run fewer
// than n, and frame_ counts only those that ran.
void Autoplay::Frames(int n) {
  for (int i = 0; i < n && !target_->QuitRequested(); ++i) {
    target_->RunFrames(1);
    ++frame_;
  }
}

// Press and release are separated by a frame, so the game gets to run once with the pointer down.
void Autoplay::Tap(engine::Vector2 at) {
  target_->PointerDown(at);
  Frames(1);
  target_->PointerUp(at);
  Frames(1);
}

// True means a tap was sent, not that the object reacted; callers check the result themselves.
bool Autoplay::TapObject(engine::GameObject* object, std::string_view what) {
  auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect || !object->activeInHierarchy()) {
    engine::LogInfo(kModule, "nothing to tap for " + std::string(what));
    return false;
  }
  // Somewhere inside the middle half of the rect, as a finger lands.
  const engine::UiRect& r = rect->rect();
  std::uniform_real_distribution<float> spread(-0.25f, 0.25f);
  // For a rect at x 100 with width 200 the tap lands between 150 and 250. The braces fix the order
  // of the two draws, x before y, which keeps a seed repeatable.
  const engine::Vector2 at{r.x + r.w * (0.5f + spread(rng_)), r.y + r.h * (0.5f + spread(rng_))};
  Tap(at);
  return true;
}

void Autoplay::Drag(engine::Vector2 from, engine::Vector2 to, int steps) {
  target_->PointerDown(from);
  Frames(1);
  // Starts at 1 because the press already covered the start point. The last step has t = 1, so the
  // pointer rests on the destination for a frame before the release.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    target_->PointerMove(from + (to - from) * t);
    Frames(1);
  }
  target_->PointerUp(to);
  Frames(1);
}

// Tests before each frame and once more after the last, so a condition that already holds costs no
// frames and one that comes true on the final frame still counts. A quit request ends the wait
// with false.
template <class Done>
bool Autoplay::Until(Done done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    if (target_->QuitRequested()) return false;
    Frames(1);
  }
  return done();
}

// A missing UI or fader counts as no fade, so waits do not hang on scenes without one.
bool Autoplay::Fading() const {
  const game::GlobalUI* ui = game::GlobalUI::instance;
  return ui && ui->Fader() && ui->Fader()->IsFading();
}

bool Autoplay::Shown(const engine::Ref<engine::GameObject>& object) const {
  const engine::GameObject* o = object.get();
  return o && o->activeInHierarchy();
}

bool Autoplay::Live(const engine::Ref<engine::GameObject>& object) const {
  if (!Shown(object)) return false;
  const engine::Button* button = object->GetComponent<engine::Button>();
  return button && button->interactable();
}

// The edges themselves are excluded. The screen size is read on each call, so a resized window is
// followed.
bool Autoplay::OnScreen(engine::Vector2 p) const {
  return p.x > 0 && p.y > 0 && p.x < static_cast<float>(engine::Screen::width()) &&
         p.y < static_cast<float>(engine::Screen::height());
}

}  // namespace app
