#pragma once
// The heads-up display's one entry point: every other system changes the HUD through these
// commands and never touches its widgets. GlobalUI registers itself in `instance` when created; a
// newer one only takes over the reference (the older stays), and a removed one clears it if it
// still holds it, so the reference never outlives its HUD.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/animal_storage.h"
#include "game/ui/animal_info_panel.h"
#include "game/ui/fader.h"
#include "game/ui/new_animal_panel.h"
#include "game/ui/part_panel.h"
#include "game/ui/rarity_mark.h"

namespace game {

struct AnimalData;

class GlobalUI : public engine::Component {
 public:
  // The widgets the commands act on, set by the HUD's builder.
  struct Widgets {
    engine::Ref<AnimalStorage> _animalStorage;
    engine::Ref<engine::GameObject> _eggPanel;
    engine::Ref<engine::GameObject> _eggCrackPanel;  // its parent holds the timer and crack panels
    engine::Ref<engine::GameObject> _eggTimerPanel;
    engine::Ref<engine::GameObject> _eggSpawnPanel;
    engine::Ref<engine::GameObject> _eggAnimalPanel;
    std::vector<engine::Ref<engine::GameObject>> _questions;
    std::vector<engine::Ref<engine::RectTransform>> _parentSlots;  // where the parents' models show
    std::vector<engine::Ref<PartPanel>> _partPanels;  // by part number
    engine::Ref<engine::Image> _eggSprite;
    engine::Ref<engine::GameObject> _eggShell;  // drawn in the picture's place while it has no pixels
    engine::Ref<engine::Button> _skipButton;
    engine::Ref<engine::Text> _eggTimerText;
    engine::Ref<engine::Text> _costText;
    engine::Ref<engine::Text> _rareText;
    engine::Ref<RarityMark> _rareMark;  // the egg rarity's shape beside _rareText
    engine::Ref<engine::Image> _animal1, _animal2;
    engine::Ref<engine::Slider> _timerSlider;
    engine::Ref<engine::Text> _moneyText;
    engine::Ref<engine::Text> _animalsCountText;
    engine::Ref<AnimalInfoPanel> _animalInfoPanel;
    engine::Ref<NewAnimalPanel> _newAnimalPanel;
    engine::Ref<engine::GameObject> _upgradeExclam;
    engine::Ref<engine::Toggle> _vibrationToggle;
    // Under the parents: one line per part, then the mutation chances.
    engine::Ref<engine::GameObject> _eggOdds;
    std::vector<engine::Ref<engine::Text>> _eggOddsLines;
    // The book button: its attention animation on it, its badge its first child (hidden at start).
    engine::Ref<engine::GameObject> _bookButton;
    // Where the book's screens go: over every panel, under the fader.
    engine::Ref<engine::Transform> _bookLayer;
    // The full-screen fader over everything else.
    engine::Ref<game::Fader> _fader;
    // Controls that act on the farm (upgrades, the book): hidden while a stage of its own is shown.
    std::vector<engine::Ref<engine::GameObject>> _farmControls;
  };

  inline static GlobalUI* instance = nullptr;

  void SetWidgets(Widgets widgets) { _widgets = std::move(widgets); }
  const Widgets& widgets() const { return _widgets; }

  engine::Toggle* VibrationToggle() const;
  game::Fader* Fader() const { return _widgets._fader.get(); }
  game::NewAnimalPanel* NewAnimalPanel() const;

  // Skip button interactable or not, labelled "Skip <cost>".
  void SetActiveSkipButton(bool active, int cost);
  // The egg picture: the icon of that id.
  void SetEggSprite(std::string_view sprite);
  // The egg's rarity name in its colour, with the rarity's shape when the name is one of the table's.
  void SetEggRare(std::string_view text, const engine::Color& colour);
  // Hides the egg panel if shown, shows or hides the info panel, then fills it (null: as it was).
  void SetActiveAnimalInfoPanel(bool active, const AnimalData* animalData);
  void SetActiveUpgradeAttention(bool active);
  void ActivateSubInfoPanel(int index);
  // Hides the info panel if shown, then shows or hides the egg panel.
  void SetActiveEggPanel(bool active);
  bool EggPanelShown() const;
  // Parent slot `index` (0 or 1) of the egg panel as laid out now, in screen pixels from the
  // top-left; false when there is no such slot or it has no size (the panel never laid out).
  bool ParentSlotRect(int index, engine::UiRect& out) const;
  // Both hide the crack panels' container first.
  void SetActiveEggSpawnPanel(bool active);
  void SetActiveEggAnimalPanel(bool active);
  // Shows or hides the farm's own controls; a stage (hatching, showcase) hides them while it shows.
  void SetActiveFarmControls(bool active);
  // Adds a control to those, for systems that put their own button on the HUD.
  void AddFarmControl(engine::GameObject* control) { _widgets._farmControls.emplace_back(control); }
  // The baby panel: part lines, a new-part mark on each line named in `newIndexes` (-1: none), a
  // mutation mark on each line named in `mutationInfo`, and the same-origin highlight.
  void UpdateAnimalParts(const AnimalData& animalData, const std::vector<int>& newIndexes,
                         const std::vector<int>& mutationInfo);
  // The balance, truncated toward zero (saturating at the int range; NaN shows 0).
  void UpdateMoneyText(float money);
  void UpdateCountText(int count, int maxCount);
  // Time left as mm:ss; the timer panel while a whole second is left, the crack panel after.
  void SetEggTimer(float timer);
  // The bar's maximum, then its value; a maximum of zero or less draws the bar full.
  void SetEggSliderValue(float timer, float maxValue);
  // Question marks stand in for the parents while `active` is false.
  void SetAnimalsImage(bool active);
  // The odds lines under the parents (head, legs, body, mutations); hidden when `lines` is empty.
  void SetEggOdds(const std::vector<std::string>& lines);

  // Minutes and seconds, each at least two digits, truncated toward zero: 61 -> "01:01",
  // 6000 -> "100:00", -5 -> "00:-05".
  static std::string FloatToStringTime(float time);

  void OnCreated() override;
  void OnRemoved() override;

 private:
  void FillTimerText(float timer);

  Widgets _widgets;
};

// `(int)` of a float that cannot be undefined: NaN gives 0, values beyond the int range its ends.
int SaturatingTruncate(float value);

}  // namespace game
