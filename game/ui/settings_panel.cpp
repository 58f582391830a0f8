/*
 * Ties three stored switches to the HUD. Creation loads the settings, fills the toggles,
 * subscribes their handlers and applies the hand and touch choices; after that each toggle stores
 * its own change and, where the HUD is affected, applies it through the registered instance.
 */
#include "game/ui/settings_panel.h"

#include "engine/core/game_object.h"
#include "game/core/player_settings.h"

namespace game {

void SettingsPanel::OnCreated() {
  instance = this;
  PlayerSettings::Load();
  if (engine::Toggle* t = leftHandedToggle.get()) {
    // Filled in before the handler is subscribed, so showing the stored value does not store it
    // again.
    t->SetIsOn(PlayerSettings::LeftHanded(), false);
    t->OnValueChanged.Subscribe([](bool on) {
      PlayerSettings::SetLeftHanded(on);
      if (SettingsPanel::instance) SettingsPanel::instance->ApplyHand(on);
    });
  }
  if (engine::Toggle* t = reducedMotionToggle.get()) {
    t->SetIsOn(PlayerSettings::ReducedMotion(), false);
    t->OnValueChanged.Subscribe([](bool on) { PlayerSettings::SetReducedMotion(on); });
  }
  if (engine::Toggle* t = showTouchesToggle.get()) {
    t->SetIsOn(PlayerSettings::ShowTouches(), false);
    t->OnValueChanged.Subscribe([](bool on) {
      PlayerSettings::SetShowTouches(on);
      if (SettingsPanel::instance) SettingsPanel::instance->ApplyTouches(on);
    });
  }
  ApplyHand(PlayerSettings::LeftHanded());
  ApplyTouches(PlayerSettings::ShowTouches());
}

void SettingsPanel::ApplyTouches(bool show) {
  if (engine::GameObject* hand = touchHand.get()) hand->SetActive(show);
}

void SettingsPanel::OnRemoved() {
  if (instance == this) instance = nullptr;
}

// Call this while the rect still has its right-handed placement, because that is what gets
// recorded. Nothing is moved here: a rect added after ApplyHand keeps its place until the next
// ApplyHand.
void SettingsPanel::AddMirrored(engine::RectTransform& rect) {
  _mirrored.push_back({&rect, rect.anchorMin(), rect.anchorMax(), rect.pivot(), rect.offset()});
}

void SettingsPanel::ApplyHand(bool leftHanded) {
  for (const Mirrored& m : _mirrored) {
    engine::RectTransform* rt = m.rect.get();
    if (!rt) continue;
    if (!leftHanded) {
      rt->SetAnchors(m.anchorMin, m.anchorMax);
      rt->SetPivot(m.pivot);
      rt->SetOffset(m.offset);
      continue;
    }
    // Mirroring swaps the anchors' order, so the new minimum comes from the old maximum: 0 to 0.25
    // becomes 0.75 to 1. Working from the recorded values keeps repeated calls from drifting.
    rt->SetAnchors({1.0f - m.anchorMax.x, m.anchorMin.y}, {1.0f - m.anchorMin.x, m.anchorMax.y});
    rt->SetPivot({1.0f - m.pivot.x, m.pivot.y});
    rt->SetOffset({-m.offset.x, m.offset.y});
  }
}

void SettingsPanel::Open() {
  if (panel) panel->SetActive(true);
}

void SettingsPanel::Close() {
  if (panel) panel->SetActive(false);
}

}  // namespace game
