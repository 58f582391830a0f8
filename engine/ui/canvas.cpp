/*
 * Turns the object tree under a canvas into pixel rects and a flat list of widgets in drawing
 * order. Setters that affect layout only mark it dirty; EnsureLayout compares the shared layout
 * version and the screen size with those of the last pass and runs Layout when either differs.
 * Layout fixes the scale, then Visit recurses from the canvas's own object, handing each child its
 * rect and clip.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/log/log.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget.h"

namespace engine {

void Canvas::SetReferenceResolution(Vector2 r) {
  // Written as a negation so that NaN is refused too; ScaleFor divides by both sides and takes
  // logarithms.
  if (!(r.x > 0.0f && r.y > 0.0f)) {
    LogWarning("ui", "canvas reference resolution must be positive; kept the previous one");
    return;
  }
  reference_ = r;
  RectTransform::MarkLayoutDirty();
}

void Canvas::SetMatch(float m) {
  match_ = std::clamp(m, 0.0f, 1.0f);
  RectTransform::MarkLayoutDirty();
}

void Canvas::SetFitInside(bool fit) {
  fitInside_ = fit;
  RectTransform::MarkLayoutDirty();
}

void Canvas::SetSortOrder(int order) {
  sortOrder_ = order;
  // An inactive canvas just stores the order, and OnEnabled adds it later.
  if (UiSystem* s = system_.get(); s && isActiveAndEnabled()) {
    s->RemoveCanvas(this);
    s->AddCanvas(this);
  }
}

float Canvas::ScaleFor(int w, int h) const {
  const float lw = std::log2(static_cast<float>(std::max(w, 1)) / reference_.x);
  const float lh = std::log2(static_cast<float>(std::max(h, 1)) / reference_.y);
  if (fitInside_) return std::exp2(std::min(lw, lh));
  // With a 1080x1920 reference, a 2160x1920 screen gives logs 1 and 0: a match of 0.5 scales by
  // about 1.41, while fitting inside scales by 1.
  return std::exp2(lw + (lh - lw) * match_);
}

float Canvas::scaleFactor() {
  EnsureLayout();
  return scale_;
}

void Canvas::OnEnabled() {
  UiSystem* s = system_.get();
  if (!s) {
    s = UiSystem::Ensure(scene());
    system_ = s;
  }
  s->AddCanvas(this);
  RectTransform::MarkLayoutDirty();
}

void Canvas::OnDisabled() {
  if (UiSystem* s = system_.get()) s->RemoveCanvas(this);
  widgets_.clear();  // nothing may reach the widgets through a hidden canvas
  laidOutVersion_ = 0;
}

void Canvas::EnsureLayout() {
  const int w = Screen::width(), h = Screen::height();
  if (laidOutVersion_ == RectTransform::LayoutVersion() && w == laidOutW_ && h == laidOutH_) return;
  laidOutW_ = w;
  laidOutH_ = h;
  Layout();
  // Read after the pass, so a version change made during Layout doesn't cause another one.
  laidOutVersion_ = RectTransform::LayoutVersion();
}

void Canvas::Layout() {
  widgets_.clear();
  if (!isActiveAndEnabled()) return;
  scale_ = ScaleFor(laidOutW_, laidOutH_);
  const UiRect screen{0.0f, 0.0f, static_cast<float>(laidOutW_), static_cast<float>(laidOutH_)};
  const UiRect everywhere{-1e9f, -1e9f, 2e9f, 2e9f};
  Visit(gameObject(), gameObject()->GetComponent<RectTransform>(), screen, everywhere);
}

void Canvas::Visit(GameObject* object, RectTransform* rt, UiRect rect, const UiRect& clip) {
  LayoutGroup* group = object->GetComponent<LayoutGroup>();
  if (group && !group->isActiveAndEnabled()) group = nullptr;
  const auto& children = object->transform().children();

  if (group && group->fitHeight()) {
    int count = 0;
    float heightSum = 0.0f;
    for (Transform* t : children) {
      GameObject* child = t->gameObject();
      if (!child->activeInHierarchy()) continue;
      if (RectTransform* crt = child->GetComponent<RectTransform>()) {
        ++count;
        heightSum += crt->size().y;
      }
    }
    // The height must be settled before the rect is stored and children are placed in it. The
    // group works in canvas units: at scale 2, a 600 pixel width is passed as 300, and a preferred
    // height of 100 becomes 200 pixels.
    rect.h = group->PreferredHeight(rect.w / scale_, count, heightSum) * scale_;
  }

  if (rt) rt->rect_ = rect;
  for (const auto& c : object->components()) {
    auto* w = dynamic_cast<Widget*>(c.get());
    if (!w || !w->isActiveAndEnabled()) continue;
    w->rect_ = rect;
    w->clip_ = clip;
    w->scale_ = scale_;
    widgets_.push_back(w);
  }

  UiRect childClip = clip;
  // Narrows the clip for the children only; the view's own widgets keep the outer one. Nested
  // views intersect, so a child never shows beyond any enclosing view.
  if (ScrollView* view = object->GetComponent<ScrollView>(); view && view->isActiveAndEnabled())
    childClip = clip.Intersect(rect);

  if (group) group->Begin(rect, scale_);
  for (std::size_t i = 0; i < children.size(); ++i) {
    GameObject* child = children[i]->gameObject();
    if (!child->activeInHierarchy()) continue;
    RectTransform* crt = child->GetComponent<RectTransform>();
    if (!crt) continue;
    if (child->GetComponent<Canvas>()) continue;  // a nested canvas lays itself out on the screen
    // Next is called just for children that get placed, so inactive ones take up no slot in the
    // group.
    Visit(child, crt, group ? group->Next(*crt) : crt->Resolve(rect, scale_), childClip);
  }
}

}  // namespace engine
