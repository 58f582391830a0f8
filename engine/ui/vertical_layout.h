#pragma once
// Stacks active children top to bottom, each as tall as its own size.y.
#include "engine/ui/layout_group.h"

namespace engine {

class VerticalLayout : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void SetSpacing(float s) { spacing_ = s; RectTransform::MarkLayoutDirty(); }
  // On: children take the group's width less padding; off: their own size.x, aligned.
  bool stretchWidth() const { return stretchWidth_; }
  void SetStretchWidth(bool s) { stretchWidth_ = s; RectTransform::MarkLayoutDirty(); }

  float PreferredHeight(float width, int count, float heightSum) const override;
  void Begin(const UiRect& own, float scale) override;
  UiRect Next(const RectTransform& child) override;

 private:
  float spacing_ = 0.0f;
  bool stretchWidth_ = true;
  UiRect own_;
  float scale_ = 1.0f;
  float cursor_ = 0.0f;
};

}  // namespace engine
