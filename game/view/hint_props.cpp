/*
 * Moves three pointer props from the engine's hooks. The interface hand and the dragged object
 * read the pointer from engine::Input, one every frame, the other only during a drag. The pointing
 * hand records its rest pose in OnStart; the bob and the held pose are both computed from it, so
 * OnStart must come before either.
 */
#include "game/view/hint_props.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "game/core/player_settings.h"
#include "game/view/camera_config.h"

namespace game {

void HandCreative::OnFrame() {
  if (!PlayerSettings::ReducedMotion()) {
    if (auto* rt = gameObject()->GetComponent<engine::RectTransform>()) {
      // Screen pixels into the parent's canvas units, from its top-left corner.
      engine::Vector2 origin{0.0f, 0.0f};
      if (engine::Transform* parent = transform().parent())
        if (auto* prt = parent->gameObject()->GetComponent<engine::RectTransform>())
          origin = {prt->lastRect().x, prt->lastRect().y};
      // Pixels per canvas unit, from the hand's own laid-out size.
      const float scale = rt->lastRect().w > 0.0f && rt->size().x > 0.0f ? rt->lastRect().w / rt->size().x : 1.0f;
      rt->SetAnchor({0.0f, 0.0f});
      // With the parent's corner at x 100 and a hand 50 units wide laid out 100 pixels wide, scale
      // is 2, and a pointer at x 300 gives the offset (300 - 100) / 2 = 100.
      rt->SetOffset((engine::Input::PointerPosition() - origin) / scale);
    }
    if (engine::Animator* a = animator.get()) {
      if (engine::Input::PointerPressed()) a->SetTrigger("Down");
      if (engine::Input::PointerReleased()) a->SetTrigger("Up");
    }
  }
  if (engine::Input::KeyPressed(engine::Key::A)) gameObject()->SetActive(false);
}

void PointingHint::OnStart() {
  if (engine::Transform* hand = _hand.get()) {
    rest_ = hand->localPosition();
    restScale_ = hand->localScale();
  }
}

void PointingHint::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  if (engine::Transform* hand = _hand.get()) {
    hand->SetLocalScale(restScale_ * (held ? kHeldScale : 1.0f));
    // The bob may have left the hand off its rest height, and OnFrame does not move it while held.
    hand->SetLocalPosition(rest_);
  }
}

void PointingHint::Dismiss() { engine::Destroy(gameObject()); }

void PointingHint::OnFrame() {
  if (!_egg) {
    Dismiss();
    return;
  }
  engine::Transform* hand = _hand.get();
  if (!hand || held_ || PlayerSettings::ReducedMotion()) return;
  // On the scene's clock, so a moment of reduced motion or of holding leaves the bob where it would be.
  const float phase = static_cast<float>(engine::Time().time) * kBobRate;
  // Added to the rest position, not to the current one, so the hand stays within kBob of rest and
  // cannot drift.
  hand->SetLocalPosition(rest_ + engine::Vector3(0.0f, kBob * std::sin(phase), 0.0f));
}

void FingerTaker::OnPointerDrag() {
  if (const engine::Camera* cam = camera.get()) {
    const engine::Vector2 p = engine::Input::PointerPosition();
    const float distance = CameraConfig::instance ? CameraConfig::instance->Distance : 0.0f;
    transform().SetPosition(cam->ScreenToWorldPoint({p.x, p.y, distance}));
  }
  OnMouseD.Raise();
}

void FingerTaker::OnPointerRelease() { OnMouseU.Raise(); }

}  // namespace game
