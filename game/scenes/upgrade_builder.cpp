/*
 * Turns the tuning's upgrade list into a shop window on the HUD. UpgradesFromTuning keeps the
 * entries that are complete and in range, and BuildUpgradeWindow takes such a list in its setup,
 * matches entries to the farm's multipliers by type name and builds a row for each match. Each
 * row's panel goes into an UpgradeType together with its multiplier and price settings, and the
 * UpgradeManager receives these in list order. Button handlers hold an engine::Ref and test it on
 * each press, so a press does nothing once its panel or window is gone.
 */
#include "game/scenes/upgrade_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/game_properties.h"
#include "game/economy/currency_system.h"
#include "game/economy/rare_multiplier.h"
#include "game/economy/stat_multiplier.h"
#include "game/economy/upgrade_manager.h"
#include "game/economy/upgrade_panel_ui.h"
#include "game/farm/animal_manager.h"
#include "game/ui/ui_build.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::render::HAlign;
using engine::render::VAlign;

constexpr const char* kModule = "economy";

// The HUD's look (a plum card, lighter rows, cream and gold texts, a green buy button), with the
// shade behind the card and a label colour of its own.
using namespace ui_build::look;
const Color kShade = Color(0.05f, 0.03f, 0.09f, 0.55f);
const Color kMuted = Color(1.0f, 0.96f, 0.91f, 0.70f);

constexpr float kCardWidth = 1000.0f;
// The title spans 30 to 120 from the card's top, so rows starting at 150 leave it 30 units of air.
constexpr float kRowTop = 150.0f;
constexpr float kRowHeight = 270.0f;
constexpr float kRowGap = 20.0f;

using ui_build::At;
using ui_build::Label;
using ui_build::Plate;
using ui_build::Rect;

// The name must match exactly. Null entries are passed over, the first match wins, and null means
// the farm has no such multiplier.
StatMultiplier* FindMultiplier(const std::vector<StatMultiplier*>& multipliers, const std::string& typeName) {
  for (StatMultiplier* m : multipliers)
    if (m && m->GetTypeName() == typeName) return m;
  return nullptr;
}

UpgradePanelUI* BuildRow(engine::Scene& scene, Transform* card, int index, const UpgradeTuning& tuning,
                         bool withDetail) {
  // Row tops step by height plus gap: 150, 440, 730 for indices 0, 1, 2.
  const float top = kRowTop + static_cast<float>(index) * (kRowHeight + kRowGap);
  auto* row = At(scene, "Upgrade" + tuning.multiplier, card, {40, top}, {kCardWidth - 80.0f, kRowHeight});
  Plate(row, kRow, 44, false);
  Transform* r = &row->transform();
  auto* panel = row->gameObject()->AddComponent<UpgradePanelUI>();

  panel->NameText = Label(At(scene, "NameText", r, {36, 20}, {560, 72}), "", 58, kCream, HAlign::Left);
  // DetailText is assigned only for rows that have something to describe.
  if (withDetail) {
    auto* detail = Label(At(scene, "DetailText", r, {36, 96}, {604, 90}), "", 27, kMuted, HAlign::Left);
    detail->vAlign = VAlign::Top;
    panel->DetailText = detail;
  }
  // The detail text ends at 96 + 90 = 186, so the bar moves down to 196 to clear it; without
  // detail it sits at 140. Either way it fits the 270 high row.
  auto* bar = At(scene, "LevelSlider", r, {36, withDetail ? 196.0f : 140.0f}, {540, 44});
  auto* slider = bar->gameObject()->AddComponent<engine::Slider>();
  // Half the bar's height of 44, which makes its ends fully round.
  slider->cornerRadius = 22;
  slider->fillColor = kGold;
  slider->backgroundColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
  panel->levelSlider = slider;

  auto* buy = Rect(scene, "Buy" + tuning.multiplier, r, {1.0f, 0.5f}, {1.0f, 0.5f}, {240, 130}, {-28, 0});
  Plate(buy, kGreen, 65, true);
  auto* button = buy->gameObject()->AddComponent<engine::Button>();
  panel->CostText = Label(At(scene, "CostText", &buy->transform(), {0, 0}, {240, 130}), "", 56, Color::White(),
                          HAlign::Center);
  panel->PurchaseButton = button;
  engine::Ref<UpgradePanelUI> ref = panel;
  button->OnClick.Subscribe([ref] {
    if (UpgradePanelUI* p = ref.get()) p->Purchase();
  });
  return panel;
}

// Fails on a missing key, a value that is not a number, or one that is not finite. In the first
// two cases out keeps its old value, so use it only after a true result.
bool ReadNumber(const nlohmann::json& entry, const char* key, double& out) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) return false;
  out = it->get<double>();
  return std::isfinite(out);
}

}  // namespace

std::vector<UpgradeTuning> UpgradesFromTuning(const nlohmann::json& tuning) {
  std::vector<UpgradeTuning> out;
  const auto list = tuning.find("upgrades");
  // find also returns end() when the tuning itself is not an object, so that case ends here too,
  // with an empty list.
  if (list == tuning.end() || !list->is_array()) {
    engine::LogWarning(kModule, "tuning has no upgrades list; nothing to buy");
    return out;
  }
  for (const nlohmann::json& entry : *list) {
    UpgradeTuning u;
    double maxLevel = 0, cost = 0, costMultiplier = 0, delta = 0;
    const auto multiplier = entry.is_object() ? entry.find("multiplier") : entry.end();
    const auto name = entry.is_object() ? entry.find("name") : entry.end();
    // The order matters: each && guards what follows, so the iterators are read only once the
    // entry is known to be an object holding that key, and a range is tested only after its number
    // was read.
    const bool ok = entry.is_object() && multiplier != entry.end() && multiplier->is_string() &&
                    name != entry.end() && name->is_string() && ReadNumber(entry, "maxLevel", maxLevel) &&
                    ReadNumber(entry, "cost", cost) && ReadNumber(entry, "costMultiplier", costMultiplier) &&
                    ReadNumber(entry, "delta", delta) && maxLevel >= 0 && maxLevel <= 1000 && cost >= 0 &&
                    cost <= 1e9 && costMultiplier >= 0 && costMultiplier <= 1e9 && std::fabs(delta) <= 1e6;
    if (!ok) {
      engine::LogWarning(kModule, "tuning upgrade " + entry.dump() + " skipped: needs multiplier, name, maxLevel, "
                                  "cost, costMultiplier and delta in range");
      continue;
    }
    u.multiplier = multiplier->get<std::string>();
    u.name = name->get<std::string>();
    // The range checks above keep these casts defined: 1e9 is below the int limit of 2147483647.
    // Fractions are cut, not rounded, so a cost of 99.9 becomes 99.
    u.maxLevel = static_cast<int>(maxLevel);
    u.cost = static_cast<int>(cost);
    u.costMultiplier = static_cast<float>(costMultiplier);
    u.delta = static_cast<float>(delta);
    out.push_back(std::move(u));
  }
  return out;
}

// Chances are fractions, paired by index with the properties' types 0 to 2. For example 0.7 gives
// 70%, 0.125 gives 12.5% and 0.9996 gives 100%. Each is rounded by itself, so three equal thirds
// show 33.3% each and add up to 99.9%.
std::string EggOddsText(const GameProperties& properties, const std::array<double, 3>& chances) {
  std::string out;
  for (int i = 0; i < 3; ++i) {
    const double percent = chances[static_cast<std::size_t>(i)] * 100.0;
    char number[32];
    // Whole percents read best; a fraction shows its first decimal rather than a wrong whole number.
    if (std::fabs(percent - std::round(percent)) < 0.05)
      std::snprintf(number, sizeof number, "%.0f%%", std::round(percent));
    else
      std::snprintf(number, sizeof number, "%.1f%%", percent);
    if (i > 0) out += " \u00B7 ";
    out += properties.GetType(i).TypeName + " " + number;
  }
  return out;
}

UpgradeManager* BuildUpgradeWindow(engine::Scene& scene, const UpgradeWindowSetup& setup) {
  GameObject* window = scene.FindObject("UpgradeWindow");
  // Checked before anything is created, so a failure leaves the scene unchanged and the caller
  // gets null.
  if (!window || !window->GetComponent<RectTransform>()) {
    engine::LogError(kModule, "no UpgradeWindow on the HUD; the upgrades are not for sale");
    return nullptr;
  }
  engine::Scene::Batch batch(scene);
  Transform* w = &window->transform();

  // A shade over the farm takes the presses that miss the card.
  auto* shade = scene.CreateObject("UpgradeShade", w)->AddComponent<RectTransform>();
  shade->Stretch();
  Plate(shade, kShade, 0, true);

  const int rows = static_cast<int>(setup.upgrades.size());
  // Two upgrades give 150 + 2 * 290 + 40 = 770. Every tuning entry counts, because a row's
  // position follows from its index in the list.
  const float height = kRowTop + static_cast<float>(rows) * (kRowHeight + kRowGap) + 40.0f;
  auto* card = Rect(scene, "UpgradeCard", w, {0.5f, 0.5f}, {0.5f, 0.5f}, {kCardWidth, height}, {0, 0});
  Plate(card, kSheet, 56, true);
  Transform* c = &card->transform();
  Label(At(scene, "Title", c, {0, 30}, {kCardWidth, 90}), "Upgrades", 72, kGold, HAlign::Center);

  auto* close = Rect(scene, "CloseUpgradeWindow", c, {1.0f, 0.0f}, {1.0f, 0.0f}, {96, 96}, {-24, 24});
  Plate(close, Color(1.0f, 1.0f, 1.0f, 0.16f), 48, true);
  Label(At(scene, "Label", &close->transform(), {0, 0}, {96, 96}), "x", 60, kCream, HAlign::Center);
  engine::Ref<GameObject> windowRef = window;
  close->gameObject()->AddComponent<engine::Button>()->OnClick.Subscribe([windowRef] {
    if (GameObject* o = windowRef.get()) o->SetActive(false);
  });
  // The opening button is optional; the window is built without it.
  if (GameObject* open = scene.FindObject("UpgradeButton"))
    if (auto* button = open->GetComponent<engine::Button>())
      button->OnClick.Subscribe([windowRef] {
        if (GameObject* o = windowRef.get()) o->SetActive(true);
      });

  auto* manager = scene.CreateObject("UpgradeManager")->AddComponent<UpgradeManager>();
  manager->currencySystem = setup.currency;
  engine::Ref<AnimalManager> animals = setup.animals;
  // Kept as a raw pointer by the odds texts below, so the properties must live as long as those
  // texts can be asked for.
  const GameProperties* properties = setup.properties;
  for (int i = 0; i < rows; ++i) {
    const UpgradeTuning& tuning = setup.upgrades[static_cast<std::size_t>(i)];
    StatMultiplier* multiplier = FindMultiplier(setup.multipliers, tuning.multiplier);
    if (!multiplier) {
      engine::LogWarning(kModule, "upgrade " + tuning.name + " names no multiplier of the farm: " + tuning.multiplier);
      continue;
    }
    // The odds text needs both the animals and the properties. The same flag gives the row its
    // DetailText and the upgrade its Describe, so the two go together.
    const bool odds = dynamic_cast<RareMultiplier*>(multiplier) && animals && properties;
    UpgradeType upgrade;
    upgrade.StatMultiplier = multiplier;
    upgrade.UpgradePanel = BuildRow(scene, c, i, tuning, odds);
    upgrade.MaxLevel = tuning.maxLevel;
    upgrade.Cost = tuning.cost;
    upgrade.CostMultiplier = tuning.costMultiplier;
    upgrade.DeltaStatMultiplier = tuning.delta;
    upgrade.Name = tuning.name;
    if (odds)
      upgrade.Describe = [animals, properties](float value) {
        // The odds are worked out on each call for the value passed in; once the animal manager is
        // gone the text is empty.
        return animals ? EggOddsText(*properties, animals->GetEggRareChances(value)) : std::string();
      };
    manager->upgrades.push_back(std::move(upgrade));
  }
  return manager;
}

}  // namespace game
