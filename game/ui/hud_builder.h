#pragma once
// Builds the heads-up display: one canvas laid out for a 1080x1920 portrait reference, framing the
// farm (money, animal count and the vibration switch along the top, the upgrade button at the
// bottom) with the egg, hatching, baby, new-animal and info panels hidden until their systems show
// them. Every widget is wired into the returned GlobalUI. Interactive widgets have stable object
// names for scripts and for the systems that bind their commands to them:
//   VibrationToggle, UpgradeButton, SkipButton, CrackButton, CloseEggPanel, KickButton,
//   CloseBabyPanel, CloseNewAnimalPanel, CloseInfoPanel, ShowcaseButton, ShowcaseBackButton, BookButton;
//   the empty, hidden "UpgradeWindow" the upgrade system fills, and the BookLayer the book's screens
//   go on, over every panel and under the fader.
// The builder wires only what the HUD itself owns: the vibration switch, the close buttons of the
// egg, new-animal and info panels. Skip, crack, kick, the baby panel's close, the upgrade button
// and the showcase buttons are left to the systems that own those commands.
namespace engine {
class Scene;
}

namespace game {

class AnimalStorage;
class GlobalUI;

struct HudSetup {
  // The catalogue the part lines name their parts from.
  AnimalStorage* animalStorage = nullptr;
};

GlobalUI* BuildHud(engine::Scene& scene, const HudSetup& setup);

}  // namespace game
