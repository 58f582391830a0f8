#pragma once
// Containers that place their active children themselves, ignoring the children's anchors (their
// size is still read). The canvas asks the group for each child's rect in child order.
#include "engine/core/component.h"
#include "engine/frame/frame_packet.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct UiPadding {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  bool operator==(const UiPadding&) const = default;
};

class LayoutGroup : public Component {
 public:
  const UiPadding& padding() const { return padding_; }
  void SetPadding(UiPadding p) { padding_ = p; RectTransform::MarkLayoutDirty(); }
  render::HAlign childAlignment() const { return align_; }
  void SetChildAlignment(render::HAlign a) { align_ = a; RectTransform::MarkLayoutDirty(); }
  // Grow or shrink the group's own rect (downwards from its top) to hold its children, as a scroll
  // view's content wants.
  bool fitHeight() const { return fitHeight_; }
  void SetFitHeight(bool fit) { fitHeight_ = fit; RectTransform::MarkLayoutDirty(); }

  // Height in canvas units that holds `count` children whose heights add up to `heightSum`, in a
  // group `width` canvas units wide.
  virtual float PreferredHeight(float width, int count, float heightSum) const = 0;
  // Starts placing children in `own` (pixels) at `scale` pixels per unit.
  virtual void Begin(const UiRect& own, float scale) = 0;
  // The next child's rect.
  virtual UiRect Next(const RectTransform& child) = 0;

  void OnEnabled() override { RectTransform::MarkLayoutDirty(); }
  void OnDisabled() override { RectTransform::MarkLayoutDirty(); }

 protected:
  float AlignFraction() const {
    return align_ == render::HAlign::Left ? 0.0f : align_ == render::HAlign::Center ? 0.5f : 1.0f;
  }

  UiPadding padding_;
  render::HAlign align_ = render::HAlign::Center;
  bool fitHeight_ = false;
};

}  // namespace engine
