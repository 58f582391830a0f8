#pragma once
// A seeded player for long unattended sessions (--autoplay MINUTES, the session benchmark). It looks
// at what the screen shows -- eggs, animals and sale places projected through the farm's main
// camera, HUD objects found by name -- and acts only through the pointer a person uses: presses,
// drags and releases at screen pixels, with frames run in between. It never calls the game's
// actions itself, so a session exercises the same input path as a hand on the screen.
//
// The decision loop, each round, in order: wait out a fade; close an announcement left open; buy
// the first upgrade whose buy button is live; sell an animal while the farm holds more than three
// and a buyer stands at a sale place; hatch a ripe egg (tap, crack, kick until the baby comes,
// close the baby panel), or an unripe one when its skip can be paid; now and then open and close
// the collection book; otherwise idle for a moment. Every action is one info line ("autoplay: ...").
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "app/script.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine

namespace game {
class AnimalManager;
class CurrencySystem;
class EggManager;
class EggObject;
class UpgradePanelUI;
class SellFarmRayPlane;
}  // namespace game

namespace app {

struct AutoplayCounts {
  int hatched = 0;
  int skipped = 0;
  int sold = 0;
  int bought = 0;
  int bookOpened = 0;
};

class Autoplay {
 public:
  explicit Autoplay(std::uint64_t seed);

  // Plays until `target` asks to quit (its frame budget, a key escape). The scene must be loaded.
  void Play(ScriptTarget& target);

  const AutoplayCounts& counts() const { return counts_; }

 private:
  // Looks the scene's pieces up again when the active scene is not the one last seen.
  bool Bind();
  bool Step();  // one decision; false when nothing was done
  bool CloseStrayPanels();
  bool BuyUpgrade();
  bool SellAnimal();
  bool HatchEgg();
  bool BrowseBook();

  // The hands: each runs frames and stops early once the target asks to quit.
  void Frames(int n);
  void Tap(engine::Vector2 at);
  bool TapObject(engine::GameObject* object, std::string_view what);
  void Drag(engine::Vector2 from, engine::Vector2 to, int steps);
  // Runs frames until `done` or `limit` frames have gone by.
  template <class Done>
  bool Until(Done done, int limit = 600);
  bool Fading() const;
  bool Shown(const engine::Ref<engine::GameObject>& object) const;
  bool Live(const engine::Ref<engine::GameObject>& object) const;  // shown and its button takes presses
  bool OnScreen(engine::Vector2 p) const;

  ScriptTarget* target_ = nullptr;
  std::mt19937_64 rng_;
  AutoplayCounts counts_;
  std::int64_t frame_ = 0;         // frames this player has run
  std::int64_t nextBook_ = 0;      // the frame from which the book may be opened again
  std::int64_t nextUnripe_ = 0;    // the frame from which an unripe egg is looked at again
  std::int64_t nextSale_ = 0;      // the frame from which a refused sale is tried again
  // An egg whose tap opened nothing (an animal stood in front of it) is left alone for a while.
  engine::Ref<game::EggObject> coveredEgg_;
  std::int64_t coveredUntil_ = 0;

  engine::Scene* scene_ = nullptr;
  engine::Ref<game::AnimalManager> animals_;
  engine::Ref<game::CurrencySystem> currency_;
  engine::Ref<game::EggManager> view_;
  std::vector<engine::Ref<game::SellFarmRayPlane>> places_;
  std::vector<engine::Ref<game::UpgradePanelUI>> rows_;
  engine::Ref<engine::GameObject> skip_, crack_, kick_, closeBaby_, closeEgg_, closeNewAnimal_, closeInfo_;
  engine::Ref<engine::GameObject> upgradeButton_, upgradeWindow_, closeUpgrades_;
  engine::Ref<engine::GameObject> bookButton_, closeBook_;
};

}  // namespace app
