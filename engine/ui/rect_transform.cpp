/*
 * Turns anchors, pivot, size and offset into a pixel rect, and keeps the version counter that
 * marks layouts as stale. The setters store their fields and bump the counter; rect() has the
 * canvas above it bring the layout up to date before it returns the cached result.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {
// One counter serves every RectTransform, so it tells that something changed but not what.
std::uint64_t g_layoutVersion = 1;
}

UiRect UiRect::Intersect(const UiRect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  // Rects that do not meet give a zero width or height rather than a negative one.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::uint64_t RectTransform::LayoutVersion() { return g_layoutVersion; }
void RectTransform::MarkLayoutDirty() { ++g_layoutVersion; }

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  MarkLayoutDirty();
}
void RectTransform::SetPivot(Vector2 pivot) {
  pivot_ = pivot;
  MarkLayoutDirty();
}
void RectTransform::SetSize(Vector2 size) {
  size_ = size;
  MarkLayoutDirty();
}
void RectTransform::SetOffset(Vector2 offset) {
  if (offset == offset_) return;  // a scroll view writes this every drag frame
  offset_ = offset;
  MarkLayoutDirty();
}
void RectTransform::Stretch(float inset) {
  anchorMin_ = {0.0f, 0.0f};
  anchorMax_ = {1.0f, 1.0f};
  // Resolve adds size to the anchored span, so an inset of 10 makes the rect 20 units narrower
  // than its parent.
  size_ = {-2.0f * inset, -2.0f * inset};
  offset_ = {0.0f, 0.0f};
  MarkLayoutDirty();
}

UiRect RectTransform::Resolve(const UiRect& parent, float scale) const {
  const float ax0 = parent.x + anchorMin_.x * parent.w, ax1 = parent.x + anchorMax_.x * parent.w;
  const float ay0 = parent.y + anchorMin_.y * parent.h, ay1 = parent.y + anchorMax_.y * parent.h;
  // Size is scaled to pixels but the anchored span already is: in a parent 1000 wide at x 0, with
  // anchors and pivot at 0.5, size 100 and scale 2, w is 200, px is 500 and the left edge is 400.
  const float w = (ax1 - ax0) + size_.x * scale;
  const float h = (ay1 - ay0) + size_.y * scale;
  const float px = ax0 + (ax1 - ax0) * pivot_.x + offset_.x * scale;
  const float py = ay0 + (ay1 - ay0) * pivot_.y + offset_.y * scale;
  return {px - w * pivot_.x, py - h * pivot_.y, w, h};
}

const UiRect& RectTransform::rect() {
  if (Canvas* canvas = gameObject()->GetComponentInParent<Canvas>(); canvas && canvas->isActiveAndEnabled())
    canvas->EnsureLayout();
  return rect_;
}

}  // namespace engine
