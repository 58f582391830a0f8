/*
 * Carries out the HUD commands on the widgets handed over through SetWidgets: callers pass plain
 * values, and the code here decides which panels show and how numbers read. A command looks its
 * widget up when it runs and skips one that is missing. The egg panel and the info panel displace
 * each other, while the timer and crack panels share a container that the hatching commands hide
 * and SetEggTimer shows again. Numbers are formatted in stack buffers sized for the widest int and
 * then copied into the labels, and floats go through SaturatingTruncate first.
 */
#include "game/ui/global_ui.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/icon_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/game_properties.h"
#include "game/ui/animal_info_panel.h"
#include "game/ui/new_animal_panel.h"
#include "game/ui/rarity_mark.h"

namespace game {
namespace {

// An empty reference is simply skipped, so a HUD built without some widget still accepts the
// command.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->SetActive(active);
}

bool IsShown(const engine::Ref<engine::GameObject>& object) {
  // A missing object counts as hidden.
  engine::GameObject* o = object.get();
  return o && o->activeSelf();
}

// The parent of the crack panel: the container it shares with the timer panel.
engine::GameObject* CrackContainer(const engine::Ref<engine::GameObject>& crackPanel) {
  engine::GameObject* crack = crackPanel.get();
  engine::Transform* parent = crack ? crack->transform().parent() : nullptr;
  return parent ? parent->gameObject() : nullptr;
}

// Writes `value` with at least two digits, a minus before the padding: -5 -> "-05".
char* PutTwoDigits(char* out, char* end, int value) {
  // Widened before the sign is dropped, because negating the lowest int would overflow an int.
  long long v = value;
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  // Only one pad is needed: 7 becomes "07", while 100 keeps its three digits.
  if (v < 10) *out++ = '0';
  return std::to_chars(out, end, v).ptr;
}

// The longest "mm:ss": two signed ints with their padding and the colon.
constexpr std::size_t kTimeChars = 2 * (std::numeric_limits<int>::digits10 + 3) + 1;

std::size_t FormatTime(float time, char (&buffer)[kTimeChars]) {
  const int minutes = SaturatingTruncate(time / 60.0f);
  // The remainder takes the sign of the time, so -65 gives minutes -1 and seconds -5, written
  // "-01:-05". Both parts are signed, which is why the buffer has room for two minus signs.
  const int seconds = SaturatingTruncate(time) % 60;
  char* end = buffer + kTimeChars;
  char* p = PutTwoDigits(buffer, end, minutes);
  *p++ = ':';
  p = PutTwoDigits(p, end, seconds);
  // No terminating zero is written; callers must use the returned length.
  return static_cast<std::size_t>(p - buffer);
}

void AssignInt(std::string& text, int value) {
  // digits10 is 9 for a 32-bit int, so this holds 12 characters; the longest value, -2147483648,
  // takes 11. With that room to_chars cannot fail, and its error code is not checked.
  char buffer[std::numeric_limits<int>::digits10 + 3];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  text.assign(buffer, result.ptr);
}

}  // namespace

int SaturatingTruncate(float value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // 2^31 is exact as a float; everything at or beyond it does not fit.
  constexpr float kLimit = 2147483648.0f;
  if (value >= kLimit) return std::numeric_limits<int>::max();
  // Strict, unlike the upper test: -2^31 itself fits an int and may go through the cast.
  if (value < -kLimit) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

void GlobalUI::OnCreated() { instance = this; }

engine::Toggle* GlobalUI::VibrationToggle() const { return _widgets._vibrationToggle.get(); }

// Inside the class this method's name hides the type of the same name, so the header has to write
// game::NewAnimalPanel; here the return type is looked up in the namespace and needs no prefix.
NewAnimalPanel* GlobalUI::NewAnimalPanel() const { return _widgets._newAnimalPanel.get(); }

void GlobalUI::OnRemoved() {
  // The comparison matters when a newer HUD has taken over: removing the older one must leave the
  // newer one registered.
  if (instance == this) instance = nullptr;
}

void GlobalUI::SetActiveSkipButton(bool active, int cost) {
  if (_widgets._skipButton) _widgets._skipButton->SetInteractable(active);
  if (_widgets._costText) {
    std::string& text = _widgets._costText->text;
    char buffer[std::numeric_limits<int>::digits10 + 3];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), cost);
    text.assign("Skip ");
    text.append(buffer, result.ptr);
  }
}

void GlobalUI::SetEggSprite(std::string_view sprite) {
  engine::Image* image = _widgets._eggSprite.get();
  if (!image) return;
  image->texture = engine::IconRegistry::Find(sprite);
  // Without pixels (headless, an id nobody drew) the drawn egg shows instead of a white square; with
  // them the picture alone, so a blue egg has no cream rim.
  const bool drawn = image->texture != engine::render::kNoTexture;
  image->color = engine::Color(1.0f, 1.0f, 1.0f, drawn ? 1.0f : 0.0f);
  if (engine::GameObject* shell = _widgets._eggShell.get()) shell->SetActive(!drawn);
}

void GlobalUI::SetEggRare(std::string_view text, const engine::Color& colour) {
  if (engine::Text* rare = _widgets._rareText.get()) {
    rare->text.assign(text);
    rare->color = colour;
  }
  if (RarityMark* mark = _widgets._rareMark.get()) {
    // Stays -1 when the name matches no entry of the table or there are no properties to search;
    // the mark is updated in that case too, so it doesn't keep the previous egg's rarity.
    int rarity = -1;
    if (const GameProperties* properties = PanelProperties())
      for (int i = 0; i < kRareTypeCount; ++i)
        if (properties->GetType(i).TypeName == text) rarity = i;
    mark->Show(rarity, colour);
  }
}

void GlobalUI::SetActiveAnimalInfoPanel(bool active, const AnimalData* animalData) {
  // Runs for closing as well as opening, and before the info panel is looked up, so the egg panel
  // goes away even without an info panel.
  if (IsShown(_widgets._eggPanel)) SetActive(_widgets._eggPanel, false);
  AnimalInfoPanel* panel = _widgets._animalInfoPanel.get();
  if (!panel) return;
  panel->gameObject()->SetActive(active);
  panel->UpdateInfo(animalData, _widgets._animalStorage.get());
}

void GlobalUI::SetActiveUpgradeAttention(bool active) { SetActive(_widgets._upgradeExclam, active); }

void GlobalUI::ActivateSubInfoPanel(int index) {
  if (AnimalInfoPanel* panel = _widgets._animalInfoPanel.get()) panel->ShowPanel(index);
}

void GlobalUI::SetActiveEggPanel(bool active) {
  if (AnimalInfoPanel* panel = _widgets._animalInfoPanel.get())
    if (panel->gameObject()->activeSelf()) panel->gameObject()->SetActive(false);
  SetActive(_widgets._eggPanel, active);
}

bool GlobalUI::EggPanelShown() const { return IsShown(_widgets._eggPanel); }

bool GlobalUI::ParentSlotRect(int index, engine::UiRect& out) const {
  if (index < 0 || static_cast<std::size_t>(index) >= _widgets._parentSlots.size()) return false;
  engine::RectTransform* slot = _widgets._parentSlots[static_cast<std::size_t>(index)].get();
  if (!slot) return false;
  // Written before the size is tested, so `out` may have changed even when the result is false.
  out = slot->rect();
  return out.w > 0.0f && out.h > 0.0f;
}

void GlobalUI::SetActiveFarmControls(bool active) {
  for (const auto& control : _widgets._farmControls)
    if (engine::GameObject* o = control.get()) o->SetActive(active);
}

void GlobalUI::SetActiveEggSpawnPanel(bool active) {
  // Hiding the container takes the timer and crack panels away together, whichever was showing;
  // their own flags are left for SetEggTimer to set.
  if (engine::GameObject* container = CrackContainer(_widgets._eggCrackPanel)) container->SetActive(false);
  SetActive(_widgets._eggSpawnPanel, active);
}

void GlobalUI::SetActiveEggAnimalPanel(bool active) {
  if (engine::GameObject* container = CrackContainer(_widgets._eggCrackPanel)) container->SetActive(false);
  // The kick stage closes whatever `active` is, so the baby panel never shares the screen with it.
  SetActive(_widgets._eggSpawnPanel, false);
  SetActive(_widgets._eggAnimalPanel, active);
}

void GlobalUI::UpdateAnimalParts(const AnimalData& animalData, const std::vector<int>& newIndexes,
                                 const std::vector<int>& mutationInfo) {
  // The same lines serve each baby, so the marks of the last one are cleared before new ones are
  // set.
  const auto& lines = _widgets._partPanels;
  for (const auto& ref : lines) {
    if (PartPanel* line = ref.get()) {
      SetActive(line->NewPartPanel, false);
      SetActive(line->MutationPanel, false);
    }
  }
  FillPartLines(lines, animalData, _widgets._animalStorage.get(), PanelProperties());

  // Gives null for an index outside the lines, so a stray part number, -1 included, marks nothing.
  auto line = [&](int index) -> PartPanel* {
    return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(index)].get()
                                                                 : nullptr;
  };
  for (int v : newIndexes)
    if (v != -1)
      if (PartPanel* l = line(v)) SetActive(l->NewPartPanel, true);
  for (int v : mutationInfo)
    if (PartPanel* l = line(v)) SetActive(l->MutationPanel, true);
}

void GlobalUI::UpdateMoneyText(float money) {
  if (engine::Text* text = _widgets._moneyText.get()) AssignInt(text->text, SaturatingTruncate(money));
}

void GlobalUI::UpdateCountText(int count, int maxCount) {
  engine::Text* text = _widgets._animalsCountText.get();
  if (!text) return;
  AssignInt(text->text, count);
  // Room for a sign and ten digits, as in AssignInt; the maximum is appended after the slash,
  // giving for example "3/10".
  char buffer[std::numeric_limits<int>::digits10 + 3];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), maxCount);
  text->text.push_back('/');
  text->text.append(buffer, result.ptr);
}

std::string GlobalUI::FloatToStringTime(float time) {
  char buffer[kTimeChars];
  return std::string(buffer, FormatTime(time, buffer));
}

void GlobalUI::FillTimerText(float timer) {
  if (engine::Text* text = _widgets._eggTimerText.get()) {
    char buffer[kTimeChars];
    // Assigns into the label's own string, avoiding the temporary that FloatToStringTime would
    // return.
    text->text.assign(buffer, FormatTime(timer, buffer));
  }
}

void GlobalUI::SetEggTimer(float timer) {
  FillTimerText(timer);
  // The spawn and baby panel commands leave the container hidden, and neither panel inside could
  // be seen until it is active again.
  if (engine::GameObject* container = CrackContainer(_widgets._eggCrackPanel)) container->SetActive(true);
  // Both tests use the truncated value, so exactly one panel is chosen and it agrees with the
  // text: at 0.9 the label reads "00:00" and the crack panel is already up.
  const int whole = SaturatingTruncate(timer);
  SetActive(_widgets._eggTimerPanel, whole > 0);
  SetActive(_widgets._eggCrackPanel, whole <= 0);
}

void GlobalUI::SetEggSliderValue(float timer, float maxValue) {
  engine::Slider* slider = _widgets._timerSlider.get();
  if (!slider) return;
  // Tutorial eggs have no ripening time and eggs that ripened while the game was closed come back
  // below zero: both are ready, so the bar is full rather than a division by nothing.
  if (!(maxValue > 0.0f)) {
    // A range of 0 to 1 with the value at 1 draws a full bar without using `maxValue`. The negated
    // test above also sends NaN here.
    slider->SetRange(0.0f, 1.0f);
    slider->SetValue(1.0f);
    return;
  }
  slider->SetRange(0.0f, maxValue);
  slider->SetValue(timer);
}

void GlobalUI::SetEggOdds(const std::vector<std::string>& lines) {
  SetActive(_widgets._eggOdds, !lines.empty());
  // Walks the widgets rather than the strings: labels beyond the given lines are blanked so no old
  // odds remain, and strings beyond the labels are dropped.
  for (std::size_t i = 0; i < _widgets._eggOddsLines.size(); ++i)
    if (engine::Text* text = _widgets._eggOddsLines[i].get()) text->text = i < lines.size() ? lines[i] : std::string();
}

void GlobalUI::SetAnimalsImage(bool active) {
  // Inverted on purpose: the question marks cover the parent slots, so they go when the parents
  // are shown.
  for (const auto& question : _widgets._questions) SetActive(question, !active);
}

}  // namespace game
