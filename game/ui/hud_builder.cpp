#include "game/ui/hud_builder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/animal_storage.h"
#include "game/core/game_config.h"
#include "game/ui/animal_info_panel.h"
#include "game/ui/fader.h"
#include "game/ui/global_ui.h"
#include "game/ui/save_problem_banner.h"
#include "game/ui/ui_build.h"
#include "game/ui/new_animal_panel.h"
#include "game/ui/part_panel.h"
#include "game/ui/settings_panel.h"
#include "game/ui/wide_placement.h"
#include "game/view/hint_props.h"
#include "game/ui/rarity_mark.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::render::HAlign;
using engine::render::VAlign;

// The look: dark plum plates that keep every rarity colour and both name colours readable, cream
// labels, and one warm colour per kind of action.
using namespace ui_build::look;
const Color kPlate = Color(0.17f, 0.13f, 0.26f, 0.78f);
const Color kMuted = Color(1.0f, 0.96f, 0.91f, 0.62f);
const Color kOrange = Color::FromHex(0xFFA83E);
const Color kPink = Color::FromHex(0xFF7AA2);
const Color kViolet = Color::FromHex(0xA77BFF);
const Color kInk = Color::FromHex(0x3A2A1E);

constexpr float kMargin = 32.0f;

class Builder {
 public:
  Builder(engine::Scene& scene, const HudSetup& setup) : scene_(scene), setup_(setup) {}

  GlobalUI* Build();

 private:
  RectTransform* Rect(const char* name, Transform* parent, Vector2 anchor, Vector2 pivot, Vector2 size,
                      Vector2 offset) {
    return ui_build::Rect(scene_, name, parent, anchor, pivot, size, offset);
  }
  RectTransform* At(const char* name, Transform* parent, Vector2 topLeft, Vector2 size) {
    return ui_build::At(scene_, name, parent, topLeft, size);
  }
  // HUD plates take the pointer unless told otherwise: a press on a panel stays on the panel.
  engine::Image* Plate(RectTransform* rt, const Color& colour, float radius, bool takesPointer = true) {
    return ui_build::Plate(rt, colour, radius, takesPointer);
  }
  engine::Text* Label(RectTransform* rt, std::string text, float size, const Color& colour,
                      HAlign align = HAlign::Center) {
    return ui_build::Label(rt, std::move(text), size, colour, align);
  }
  // A text filling a new child rect of `parent`.
  engine::Text* TextIn(const char* name, Transform* parent, Vector2 topLeft, Vector2 size, std::string text,
                       float textSize, const Color& colour, HAlign align = HAlign::Left) {
    return Label(At(name, parent, topLeft, size), std::move(text), textSize, colour, align);
  }
  // A pill-shaped button with a centred label; returns the button, the label via `labelOut`.
  engine::Button* PillButton(RectTransform* rt, const Color& colour, std::string label, float labelSize,
                             const Color& labelColour, engine::Text** labelOut = nullptr) {
    Plate(rt, colour, std::min(rt->size().x, rt->size().y) * 0.5f);
    auto* button = rt->gameObject()->AddComponent<engine::Button>();
    auto* text = TextIn("Label", &rt->transform(), {0, 0}, rt->size(), std::move(label), labelSize, labelColour,
                        HAlign::Center);
    if (labelOut) *labelOut = text;
    return button;
  }
  // A round close button with a cross, at the top-right corner of `parent`.
  engine::Button* CloseCross(const char* name, Transform* parent) {
    auto* rt = Rect(name, parent, {1.0f, 0.0f}, {1.0f, 0.0f}, {96, 96}, {-24, 24});
    return PillButton(rt, Color(1.0f, 1.0f, 1.0f, 0.16f), "x", 60, kCream);
  }

  void BuildTopBar(Transform* root);
  void BuildUpgradeButton(Transform* root);
  void BuildBookButton(Transform* root);
  void BuildBookLayer(Transform* root);
  void BuildEggPanel(Transform* root);
  void BuildSpawnPanel(Transform* root);
  void BuildBabyPanel(Transform* root);
  void BuildNewAnimalPanel(Transform* root);
  void BuildInfoPanel(Transform* root);
  void BuildUpgradeWindow(Transform* root);
  void BuildFader(Transform* root);
  void BuildSaveProblem(Transform* root);
  void BuildJoystick(Transform* root);
  void BuildSettings(Transform* root, GameObject* hud);
  void BuildTouchHand(Transform* root, GameObject* hud);
  engine::Toggle* Switch(const char* name, Transform* parent, Vector2 topLeft, bool on);
  PartPanel* BuildPartLine(const char* name, Transform* parent, float top, const char* part);

  engine::Scene& scene_;
  const HudSetup& setup_;
  GlobalUI::Widgets w_;
};

void Builder::BuildTopBar(Transform* root) {
  // Money, top left: a coin and the balance.
  auto* money = Rect("MoneyPanel", root, {0.0f, 0.0f}, {0.0f, 0.0f}, {380, 124}, {kMargin, 48});
  Plate(money, kPlate, 62);
  auto* coin = At("Coin", &money->transform(), {18, 18}, {88, 88});
  Plate(coin, kGold, 44, false);
  Label(coin, "$", 62, kInk);
  w_._moneyText = TextIn("MoneyText", &money->transform(), {124, 12}, {236, 100}, "0", 68, kCream);

  // Animals on the farm over its room, top middle, beside a little face.
  auto* count = Rect("CountPanel", root, {0.5f, 0.0f}, {0.5f, 0.0f}, {270, 124}, {56, 48});
  Plate(count, kPlate, 62);
  auto* face = At("Face", &count->transform(), {18, 18}, {88, 88});
  Plate(face, Color::FromHex(0xFFB3C8), 44, false);
  for (float x : {24.0f, 54.0f}) Plate(At("Eye", &face->transform(), {x, 30}, {12, 16}), kInk, 6, false);
  Plate(At("Snout", &face->transform(), {30, 50}, {30, 20}), Color::FromHex(0xFF8FB0), 10, false);
  w_._animalsCountText = TextIn("AnimalsCountText", &count->transform(), {118, 12}, {140, 100}, "0/0", 60, kCream);

  // The vibration switch, top right, named so a player knows what it does.
  auto* vibration = Rect("VibrationPanel", root, {1.0f, 0.0f}, {1.0f, 0.0f}, {250, 124}, {-kMargin, 48});
  Plate(vibration, kPlate, 62);
  TextIn("VibrationLabel", &vibration->transform(), {0, 6}, {250, 50}, "Vibration", 42, kMuted, HAlign::Center);
  auto* toggleRect = At("VibrationToggle", &vibration->transform(), {60, 60}, {130, 54});
  auto* toggle = toggleRect->gameObject()->AddComponent<engine::Toggle>();
  toggle->onColor = kGreen;
  toggle->offColor = Color(1.0f, 1.0f, 1.0f, 0.28f);
  toggle->knobColor = kCream;
  toggle->SetIsOn(GameConfig::LoadVibration(), false);
  toggle->OnValueChanged.Subscribe([](bool on) { GameConfig::SetVibration(on); });
  w_._vibrationToggle = toggle;
}

void Builder::BuildUpgradeButton(Transform* root) {
  auto* rt = Rect("UpgradeButton", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {470, 150}, {0, -56});
  PillButton(rt, kOrange, "Upgrades", 68, kInk);
  // The attention mark sits on the button's top-right shoulder.
  auto* mark = Rect("UpgradeAttention", &rt->transform(), {1.0f, 0.0f}, {0.5f, 0.5f}, {72, 72}, {-36, 12});
  Plate(mark, kRed, 36, false);
  Label(mark, "!", 54, Color::White());
  mark->gameObject()->SetActive(false);
  w_._upgradeExclam = mark->gameObject();
  w_._farmControls.emplace_back(rt->gameObject());
}

void Builder::BuildBookButton(Transform* root) {
  auto* rt = Rect("BookButton", root, {0.0f, 1.0f}, {0.0f, 1.0f}, {220, 150}, {kMargin, -56});
  w_._farmControls.emplace_back(rt->gameObject());
  Plate(rt, kViolet, 75);
  rt->gameObject()->AddComponent<engine::Button>();
  // The badge first: the book finds it as the button's first child.
  auto* badge = Rect("BookAttention", &rt->transform(), {1.0f, 0.0f}, {0.5f, 0.5f}, {72, 72}, {-30, 12});
  Plate(badge, kRed, 36, false);
  Label(badge, "!", 54, Color::White());
  badge->gameObject()->SetActive(false);
  engine::Text* label = TextIn("Label", &rt->transform(), {0, 0}, rt->size(), "Book", 64, Color::White(),
                               HAlign::Center);
  // Calling for attention: the label breathes until the player has looked.
  auto* animator = rt->gameObject()->AddComponent<engine::Animator>();
  engine::Ref<engine::Text> pulsed = label;
  animator->AddState("Attention", [pulsed](float time) {
    if (engine::Text* text = pulsed.get()) text->size = 64.0f * (1.0f + 0.1f * std::sin(time * 5.0f));
  });
  animator->SetEnabled(false);
  w_._bookButton = rt->gameObject();
}

void Builder::BuildBookLayer(Transform* root) {
  auto* rt = scene_.CreateObject("BookLayer", root)->AddComponent<RectTransform>();
  rt->Stretch();
  w_._bookLayer = &rt->transform();
}

void Builder::BuildEggPanel(Transform* root) {
  auto* panel = Rect("EggPanel", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {1016, 700}, {0, -40});
  Plate(panel, kSheet, 56);
  Transform* p = &panel->transform();
  w_._eggPanel = panel->gameObject();

  // The egg: a drawn shell that shows until the egg's picture has pixels, the picture over it.
  auto* disc = At("EggDisc", p, {40, 40}, {280, 280});
  Plate(disc, kDisc, 140, false);
  auto* shell = Rect("Shell", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {168, 216}, {0, 6});
  Plate(shell, kCream, 84, false);
  w_._eggShell = shell->gameObject();
  auto* picture = Rect("EggPicture", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {260, 260}, {0, 0});
  w_._eggSprite = Plate(picture, Color(1.0f, 1.0f, 1.0f, 0.0f), 0, false);

  auto* rarity = At("EggRarity", p, {40, 338}, {280, 72});
  w_._rareMark = BuildRarityMark(scene_, &rarity->transform(), 46, {34, 0});
  w_._rareText = TextIn("EggRareText", &rarity->transform(), {70, 0}, {210, 72}, "", 54, kCream);

  // The parents stand as small models above the sheet (the 3D view shows through the slots), or
  // question marks while they are not known; the odds of what the baby takes from each sit under
  // them, on the sheet.
  const float slotTop = -250;
  const float slots[] = {400, 716};
  auto* label = At("ParentsLabel", p, {360, slotTop - 84}, {616, 72});
  Plate(label, kPlate, 36, false);
  Label(label, "Parents", 46, kCream);
  for (int i = 0; i < 2; ++i) {
    auto* slot = At(i == 0 ? "Parent1" : "Parent2", p, {slots[i], slotTop}, {200, 200});
    Plate(slot, kDisc, 100, false);
    w_._parentSlots.emplace_back(slot);
    auto* image = Rect("Picture", &slot->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {190, 190}, {0, 0});
    auto* parentImage = Plate(image, Color(1.0f, 1.0f, 1.0f, 0.0f), 0, false);
    (i == 0 ? w_._animal1 : w_._animal2) = parentImage;
    auto* question = Rect("Question", &slot->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0});
    Plate(question, kPlate, 100, false);
    Label(question, "?", 120, kMuted);
    w_._questions.emplace_back(question->gameObject());
  }
  auto* heart = At("ParentsHeart", p, {626, slotTop + 70}, {60, 60});
  Plate(heart, kPink, 30, false);
  Label(heart, "+", 54, Color::White());

  // Below the close cross, above the timer and crack row.
  auto* odds = At("EggOdds", p, {360, 128}, {616, 272});
  w_._eggOdds = odds->gameObject();
  const char* oddsNames[] = {"HeadOdds", "LegsOdds", "BodyOdds", "MutationOdds"};
  // Two long species names side by side run past the sheet at full size: such a line shrinks.
  for (int i = 0; i < 4; ++i) {
    engine::Text* line = TextIn(oddsNames[i], &odds->transform(), {0, 68.0f * static_cast<float>(i)}, {616, 64}, "",
                                33, i < 3 ? kCream : kMuted);
    line->shrink = true;
    w_._eggOddsLines.emplace_back(line);
  }
  odds->gameObject()->SetActive(false);

  CloseCross("CloseEggPanel", p)->OnClick.Subscribe([] {
    if (GlobalUI::instance) GlobalUI::instance->SetActiveEggPanel(false);
  });

  // The timer panel and the crack panel share one container at the bottom of the sheet.
  auto* actions = Rect("EggActions", p, {0.0f, 1.0f}, {0.0f, 1.0f}, {936, 230}, {40, -40});
  Transform* a = &actions->transform();

  auto* timer = At("EggTimerPanel", a, {0, 0}, {936, 230});
  Plate(timer, kRow, 44, false);
  Transform* t = &timer->transform();
  TextIn("RipensLabel", t, {36, 24}, {300, 56}, "Ripe in", 42, kMuted);
  w_._eggTimerText = TextIn("EggTimerText", t, {210, 16}, {340, 72}, "00:00", 64, kCream);
  auto* bar = At("EggTimerBar", t, {36, 118}, {520, 60});
  auto* slider = bar->gameObject()->AddComponent<engine::Slider>();
  slider->cornerRadius = 30;
  slider->fillColor = kPink;
  slider->backgroundColor = Color(0.0f, 0.0f, 0.0f, 0.35f);
  slider->SetRange(0.0f, 1.0f);
  slider->SetValue(1.0f);
  w_._timerSlider = slider;
  auto* skip = Rect("SkipButton", t, {1.0f, 0.5f}, {1.0f, 0.5f}, {320, 150}, {-32, 0});
  engine::Text* cost = nullptr;
  w_._skipButton = PillButton(skip, kGreen, "Skip 0", 60, Color::White(), &cost);
  w_._costText = cost;

  auto* crack = At("EggCrackPanel", a, {0, 0}, {936, 230});
  auto* crackButton = Rect("CrackButton", &crack->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 170}, {0, 0});
  PillButton(crackButton, kPink, "Crack it!", 74, Color::White());
  crack->gameObject()->SetActive(false);
  w_._eggCrackPanel = crack->gameObject();
  w_._eggTimerPanel = timer->gameObject();

  panel->gameObject()->SetActive(false);
}

void Builder::BuildSpawnPanel(Transform* root) {
  // The hatching stage: a hint at the top and a big kick control under the egg.
  auto* panel = scene_.CreateObject("EggSpawnPanel", root)->AddComponent<RectTransform>();
  panel->Stretch();
  // Under the settings button, whose corner would otherwise cover the hint's end.
  auto* hint = Rect("KickHint", &panel->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {760, 120}, {0, 288});
  Plate(hint, kPlate, 60);
  Label(hint, "Kick the egg open!", 58, kCream);
  // Between the egg and the upgrade button, clear of both.
  auto* kick = Rect("KickButton", &panel->transform(), {0.5f, 1.0f}, {0.5f, 1.0f}, {300, 300}, {0, -270});
  PillButton(kick, kPink, "Kick!", 90, Color::White());
  // On a landscape screen the canvas's scale grows with the height, which puts that place on the
  // egg: there the button stands beside the egg instead, at its height (the stage camera shows the
  // egg at the same share of the screen's height whatever the shape).
  auto* wide = kick->gameObject()->AddComponent<WidePlacement>();
  wide->anchor = {0.5f, 0.615f};
  wide->pivot = {0.0f, 0.5f};
  wide->offset = {160.0f, 0.0f};
  panel->gameObject()->SetActive(false);
  w_._eggSpawnPanel = panel->gameObject();
}

PartPanel* Builder::BuildPartLine(const char* name, Transform* parent, float top, const char* part) {
  auto* row = At(name, parent, {40, top}, {936, 170});
  Plate(row, kRow, 44, false);
  Transform* r = &row->transform();
  auto* line = row->gameObject()->AddComponent<PartPanel>();

  auto* disc = At("PictureDisc", r, {24, 8}, {124, 124});
  Plate(disc, kDisc, 62, false);
  auto* picture = Rect("PartPicture", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 120}, {0, 0});
  line->PartPicture = Plate(picture, Color(1.0f, 1.0f, 1.0f, 0.0f), 0, false);
  TextIn("PartLabel", r, {16, 132}, {140, 34}, part, 32, kMuted, HAlign::Center);

  constexpr float kNameSize = 52.0f;
  engine::Text* nameText = TextIn("NameText", r, {178, 18}, {520, 70}, "", kNameSize, kPartNameColor);
  line->NameText = nameText;
  line->NameSize = kNameSize;
  // The same-origin highlight: names that share a catalogue animal gently pulse.
  auto* animator = nameText->gameObject()->AddComponent<engine::Animator>();
  engine::Ref<engine::Text> pulsed = nameText;
  animator->AddState("Pulse", [pulsed](float time) {
    if (engine::Text* text = pulsed.get()) text->size = kNameSize * (1.0f + 0.07f * std::sin(time * 6.0f));
  });
  animator->SetEnabled(false);

  auto* rarity = At("Rarity", r, {178, 96}, {400, 60});
  line->RareMark = BuildRarityMark(scene_, &rarity->transform(), 40, {20, 0});
  line->RareText = TextIn("RareText", &rarity->transform(), {52, 0}, {340, 60}, "", 46, kCream);

  auto* fresh = At("NewPartMark", r, {712, 22}, {200, 58});
  Plate(fresh, kGold, 29, false);
  Label(fresh, "NEW", 42, kInk);
  fresh->gameObject()->SetActive(false);
  line->NewPartPanel = fresh->gameObject();

  auto* mutation = At("MutationMark", r, {712, 92}, {200, 58});
  Plate(mutation, kViolet, 29, false);
  Label(mutation, "Mutation", 38, Color::White());
  mutation->gameObject()->SetActive(false);
  line->MutationPanel = mutation->gameObject();
  return line;
}

void Builder::BuildBabyPanel(Transform* root) {
  auto* panel = Rect("EggAnimalPanel", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {1016, 880}, {0, -40});
  Plate(panel, kSheet, 56);
  Transform* p = &panel->transform();
  TextIn("Title", p, {0, 24}, {1016, 80}, "A baby hatched!", 66, kGold, HAlign::Center);
  const char* names[] = {"HeadLine", "LegsLine", "BodyLine"};
  const char* parts[] = {"Head", "Legs", "Body"};
  for (int i = 0; i < kPartLineCount; ++i)
    w_._partPanels.emplace_back(BuildPartLine(names[i], p, 120.0f + 186.0f * static_cast<float>(i), parts[i]));
  auto* close = Rect("CloseBabyPanel", p, {0.5f, 1.0f}, {0.5f, 1.0f}, {440, 140}, {0, -40});
  PillButton(close, kGreen, "Lovely!", 64, Color::White());
  panel->gameObject()->SetActive(false);
  w_._eggAnimalPanel = panel->gameObject();
}

void Builder::BuildNewAnimalPanel(Transform* root) {
  auto* card = Rect("NewAnimalPanel", root, {0.5f, 0.42f}, {0.5f, 0.5f}, {780, 840}, {0, 0});
  Plate(card, kSheet, 64);
  Transform* c = &card->transform();
  TextIn("Title", c, {0, 40}, {780, 90}, "New animal!", 76, kGold, HAlign::Center);
  auto* disc = Rect("PictureDisc", c, {0.5f, 0.0f}, {0.5f, 0.0f}, {420, 420}, {0, 150});
  Plate(disc, kDisc, 210, false);
  auto* picture = Rect("AnimalPicture", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400}, {0, 0});
  auto* image = Plate(picture, Color(1.0f, 1.0f, 1.0f, 0.0f), 0, false);
  engine::Text* name = TextIn("AnimalNameText", c, {0, 590}, {780, 80}, "", 64, kCream, HAlign::Center);
  auto* close = Rect("CloseNewAnimalPanel", c, {0.5f, 1.0f}, {0.5f, 1.0f}, {380, 130}, {0, -40});
  engine::Ref<GameObject> cardRef = card->gameObject();
  PillButton(close, kGreen, "Yay!", 64, Color::White())->OnClick.Subscribe([cardRef] {
    if (GameObject* o = cardRef.get()) o->SetActive(false);
  });
  auto* panel = card->gameObject()->AddComponent<NewAnimalPanel>();
  panel->SetWidgets(image, name);
  card->gameObject()->SetActive(false);
  w_._newAnimalPanel = panel;
}

void Builder::BuildInfoPanel(Transform* root) {
  auto* sheet = Rect("AnimalInfoPanel", root, {0.5f, 1.0f}, {0.5f, 1.0f}, {1016, 860}, {0, -40});
  Plate(sheet, kSheet, 56);
  Transform* s = &sheet->transform();
  TextIn("Title", s, {0, 24}, {1016, 80}, "This animal's parts", 60, kGold, HAlign::Center);
  const char* names[] = {"HeadLine", "LegsLine", "BodyLine"};
  const char* parts[] = {"Head", "Legs", "Body"};
  std::vector<engine::Ref<PartPanel>> lines;
  for (int i = 0; i < kPartLineCount; ++i)
    lines.emplace_back(BuildPartLine(names[i], s, 120.0f + 186.0f * static_cast<float>(i), parts[i]));

  // Sub-panel 0 on the farm, 1 while the showcase is open.
  auto* farm = Rect("InfoFarmControls", s, {0.5f, 1.0f}, {0.5f, 1.0f}, {936, 140}, {0, -40});
  auto* look = Rect("ShowcaseButton", &farm->transform(), {0.0f, 0.5f}, {0.0f, 0.5f}, {440, 140}, {0, 0});
  PillButton(look, kOrange, "Look closer", 58, kInk);
  auto* close = Rect("CloseInfoPanel", &farm->transform(), {1.0f, 0.5f}, {1.0f, 0.5f}, {440, 140}, {0, 0});
  PillButton(close, kGreen, "Close", 60, Color::White())->OnClick.Subscribe([] {
    if (GlobalUI::instance) GlobalUI::instance->SetActiveAnimalInfoPanel(false, nullptr);
  });
  auto* showcase = Rect("InfoShowcaseControls", s, {0.5f, 1.0f}, {0.5f, 1.0f}, {936, 140}, {0, -40});
  auto* back = Rect("ShowcaseBackButton", &showcase->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {440, 140}, {0, 0});
  PillButton(back, kGreen, "Back", 60, Color::White());
  showcase->gameObject()->SetActive(false);

  auto* panel = sheet->gameObject()->AddComponent<AnimalInfoPanel>();
  panel->SetWidgets(std::move(lines), {farm->gameObject(), showcase->gameObject()});
  sheet->gameObject()->SetActive(false);
  w_._animalInfoPanel = panel;
}

void Builder::BuildUpgradeWindow(Transform* root) {
  // Empty and hidden: the upgrade system fills it and opens it from the upgrade button. Here so it
  // draws over the farm's panels and under the fader.
  auto* rt = scene_.CreateObject("UpgradeWindow", root)->AddComponent<RectTransform>();
  rt->Stretch();
  rt->gameObject()->SetActive(false);
}

void Builder::BuildFader(Transform* root) {
  // Last, so it draws over every panel and takes every press while it is shown: nothing under it
  // can start a second fade halfway through one. Hidden until a fade shows it.
  auto* rt = scene_.CreateObject("Fader", root)->AddComponent<RectTransform>();
  rt->Stretch();
  engine::Image* image = Plate(rt, Color(kSheet.r * 0.5f, kSheet.g * 0.5f, kSheet.b * 0.5f, 0.0f), 0);
  auto* fader = rt->gameObject()->AddComponent<Fader>();
  fader->images = {image};
  rt->gameObject()->SetActive(false);
  w_._fader = fader;
}

engine::Toggle* Builder::Switch(const char* name, Transform* parent, Vector2 topLeft, bool on) {
  auto* toggle = At(name, parent, topLeft, {130, 54})->gameObject()->AddComponent<engine::Toggle>();
  toggle->onColor = kGreen;
  toggle->offColor = Color(1.0f, 1.0f, 1.0f, 0.28f);
  toggle->knobColor = kCream;
  toggle->SetIsOn(on, false);
  return toggle;
}

void Builder::BuildJoystick(Transform* root) {
  // Bottom right, under the thumb of the hand that holds the phone; the left-handed layout mirrors it.
  auto* rt = Rect("Joystick", root, {1.0f, 1.0f}, {1.0f, 1.0f}, {250, 250}, {-kMargin, -12});
  w_._farmControls.emplace_back(rt->gameObject());
  auto* stick = rt->gameObject()->AddComponent<engine::Joystick>();
  stick->baseColor = Color(kPlate.r, kPlate.g, kPlate.b, 0.45f);
  stick->knobColor = Color(kCream.r, kCream.g, kCream.b, 0.9f);
}

void Builder::BuildSettings(Transform* root, GameObject* hud) {
  auto* button = Rect("SettingsButton", root, {1.0f, 0.0f}, {1.0f, 0.0f}, {250, 80}, {-kMargin, 184});
  PillButton(button, kPlate, "Settings", 40, kMuted);

  // The first two rows where they always were; the sheet grows downwards for the third.
  auto* sheet = Rect("SettingsPanel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 720}, {0, 80});
  Plate(sheet, kSheet, 56);
  Transform* s = &sheet->transform();
  TextIn("Title", s, {0, 28}, {900, 80}, "Settings", 60, kGold, HAlign::Center);
  TextIn("LeftHandedLabel", s, {60, 170}, {560, 80}, "Left-handed", 50, kCream);
  TextIn("ReducedMotionLabel", s, {60, 330}, {560, 80}, "Reduced motion", 50, kCream);
  TextIn("ShowTouchesLabel", s, {60, 490}, {560, 80}, "Show touches", 50, kCream);
  auto* settings = hud->AddComponent<SettingsPanel>();
  settings->panel = sheet->gameObject();
  settings->leftHandedToggle = Switch("LeftHandedToggle", s, {700, 183}, false);
  settings->reducedMotionToggle = Switch("ReducedMotionToggle", s, {700, 343}, false);
  settings->showTouchesToggle = Switch("ShowTouchesToggle", s, {700, 503}, false);
  engine::Ref<SettingsPanel> ref = settings;
  CloseCross("CloseSettings", s)->OnClick.Subscribe([ref] {
    if (ref) ref->Close();
  });
  button->gameObject()->GetComponent<engine::Button>()->OnClick.Subscribe([ref] {
    if (ref) ref->Open();
  });
  sheet->gameObject()->SetActive(false);
  for (const char* name : {"MoneyPanel", "CountPanel", "VibrationPanel", "SettingsButton", "BookButton", "Joystick"})
    if (Transform* t = root->Find(name))
      if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) settings->AddMirrored(*rt);
}

void Builder::BuildTouchHand(Transform* root, GameObject* hud) {
  // Over everything, the fader included, and taking no press: what a recording of play shows of
  // the finger. The fingertip (the rect's top middle) is where the pointer is.
  auto* hand = Rect("TouchHand", root, {0.0f, 0.0f}, {0.5f, 0.0f}, {110, 170}, {0, 0});
  Transform* h = &hand->transform();
  const Color ink(kSheet.r, kSheet.g, kSheet.b, 0.85f);
  const Color glove(1.0f, 1.0f, 1.0f, 0.92f);
  const Color cuff = Color::FromHex(0x5B8DEF);
  struct Piece {
    Vector2 topLeft, size;
    float radius;
    Color colour;
  };
  // Dark edges first, the glove over them: finger, thumb, palm, cuff.
  const Piece pieces[] = {
      {{34, -4}, {42, 92}, 21, ink},   {{2, 66}, {40, 60}, 20, ink},     {{14, 56}, {86, 86}, 32, ink},
      {{22, 130}, {70, 40}, 12, ink},  {{38, 0}, {34, 84}, 17, glove},   {{6, 70}, {32, 52}, 16, glove},
      {{18, 60}, {78, 78}, 28, glove}, {{26, 134}, {62, 32}, 10, cuff},
  };
  std::vector<engine::Ref<engine::Image>> images;
  int i = 0;
  for (const Piece& p : pieces) {
    const std::string name = "HandPiece" + std::to_string(i++);
    images.emplace_back(Plate(At(name.c_str(), h, p.topLeft, p.size), p.colour, p.radius, false));
  }
  hand->gameObject()->AddComponent<HandCreative>()->animator = [&] {
    auto* animator = hand->gameObject()->AddComponent<engine::Animator>();
    // Pressed: the glove darkens a little, as a finger pressing shows.
    animator->AddState("Up", [images](float) {
      for (const auto& image : images)
        if (engine::Image* im = image.get()) im->SetTint(Color::White());
    });
    animator->AddState("Down", [images](float) {
      for (const auto& image : images)
        if (engine::Image* im = image.get()) im->SetTint(Color(0.78f, 0.8f, 0.86f, 1.0f));
    });
    return animator;
  }();
  hand->gameObject()->SetActive(false);
  if (auto* settings = hud->GetComponent<SettingsPanel>()) settings->touchHand = hand->gameObject();
}

void Builder::BuildSaveProblem(Transform* root) {
  // Under the top bar and its settings button, over the farm and the panels: a player must know a
  // session will be lost.
  GameObject* holder = scene_.CreateObject("SaveProblem", root);
  holder->AddComponent<RectTransform>()->Stretch();
  auto* strip = Rect("SaveProblemStrip", &holder->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {1000, 110}, {0, 284});
  Plate(strip, Color::FromHex(0xC0392B), 55, false);
  engine::Text* text = TextIn("SaveProblemText", &strip->transform(), {30, 0}, {940, 110}, "", 44, Color::White(),
                              HAlign::Center);
  holder->AddComponent<SaveProblemBanner>()->SetWidgets(strip->gameObject(), text);
}

GlobalUI* Builder::Build() {
  GameObject* hud = scene_.CreateObject("HUD");
  // Laid out for a 9:16 phone: a narrower phone or a landscape window shrinks it to fit, rather
  // than cutting its sheets at the sides or its top row off.
  hud->AddComponent<engine::Canvas>()->SetFitInside(true);
  Transform* root = &hud->transform();
  w_._animalStorage = setup_.animalStorage;

  BuildTopBar(root);
  BuildUpgradeButton(root);
  BuildJoystick(root);
  BuildBookButton(root);
  // Panels later in the list draw over earlier ones.
  BuildEggPanel(root);
  BuildInfoPanel(root);
  BuildSpawnPanel(root);
  BuildBabyPanel(root);
  BuildNewAnimalPanel(root);
  BuildUpgradeWindow(root);
  BuildSettings(root, hud);
  BuildBookLayer(root);
  BuildSaveProblem(root);
  BuildFader(root);
  BuildTouchHand(root, hud);

  auto* ui = hud->AddComponent<GlobalUI>();
  ui->SetWidgets(std::move(w_));
  return ui;
}

}  // namespace

GlobalUI* BuildHud(engine::Scene& scene, const HudSetup& setup) {
  engine::Scene::Batch batch(scene);
  return Builder(scene, setup).Build();
}

}  // namespace game
