/*
 * Keeps a scene's canvases in sort order and turns pointer input into press, drag, release and
 * cancel calls on widgets. Attach installs a hook on the scene that runs Route. Route picks a
 * target through HitTest on a press and remembers it in pressed_; later drags and the release go
 * to that widget, unless it is disabled or a scroll view takes the drag over.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {
// Usually one entry; a scene's system leaves the list when it is removed.
std::vector<UiSystem*>& Systems() {
  static std::vector<UiSystem*> systems;
  return systems;
}

// Gives the first active component on the object that handles the pointer; Route calls it on each
// object as it climbs from the widget that was hit.
Widget* LiveHandler(GameObject* o) {
  for (const auto& c : o->components()) {
    auto* w = dynamic_cast<Widget*>(c.get());
    if (w && w->isActiveAndEnabled() && w->HandlesPointer()) return w;
  }
  return nullptr;
}
}  // namespace

UiSystem::~UiSystem() { Detach(); }

UiSystem* UiSystem::Of(const Scene& scene) {
  for (UiSystem* s : Systems())
    if (s->scene_ == &scene) return s;
  return nullptr;
}

UiSystem* UiSystem::Ensure(Scene& scene) {
  if (UiSystem* s = Of(scene)) return s;
  UiSystem* s = scene.CreateObject("UiSystem")->AddComponent<UiSystem>();
  s->Attach(scene);
  return s;
}

void UiSystem::Attach(Scene& scene) {
  scene_ = &scene;
  Systems().push_back(this);
  scene.uiPointerHook = [this] { return Route(); };
}

void UiSystem::Detach() {
  std::erase(Systems(), this);
  scene_ = nullptr;
}

void UiSystem::OnRemoved() {
  // The hook captures this, so it must not outlive the system; it is cleared before Detach, which
  // resets scene_.
  if (scene_) scene_->uiPointerHook = nullptr;
  Detach();
  canvases_.clear();
}

void UiSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) != canvases_.end()) return;
  // upper_bound puts a canvas after those of equal order: adding order 0 to 0, 0, 5 inserts it at
  // index 2, so it is drawn above the earlier zeros.
  auto at = std::upper_bound(canvases_.begin(), canvases_.end(), c->sortOrder(),
                             [](int order, const Canvas* other) { return order < other->sortOrder(); });
  canvases_.insert(at, c);
}

void UiSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c); }

Widget* UiSystem::pressed() const { return pressed_.get(); }

Widget* UiSystem::HitTest(Vector2 p) {
  // Canvases and widgets are both walked backwards, because the last one drawn is on top and must
  // be hit first.
  for (auto c = canvases_.rbegin(); c != canvases_.rend(); ++c) {
    (*c)->EnsureLayout();
    auto widgets = (*c)->widgets();
    for (auto w = widgets.rbegin(); w != widgets.rend(); ++w) {
      Widget* widget = *w;
      // A raycast target stops the search even if it does not handle the pointer itself; Route
      // then looks for a handler among its parents.
      if (widget->raycastTarget && widget->isActiveAndEnabled() && widget->rect().Contains(p) &&
          widget->clip().Contains(p))
        return widget;
    }
  }
  return nullptr;
}

bool UiSystem::Route() {
  if (!isActiveAndEnabled()) return false;
  const Vector2 p = Input::PointerPosition();
  bool taken = false;

  Widget* current = pressed_.get();
  // A widget disabled since the last call is dropped here without a cancel or release from Route.
  if (current && !current->isActiveAndEnabled()) {
    pressed_.reset();
    current = nullptr;
  }

  if (Input::PointerPressed()) {
    if (current) current->OnUiCancel();  // its release never came
    pressed_.reset();
    current = nullptr;
    if (Widget* hit = HitTest(p)) {
      // The press counts as taken by any raycast target, even when no handler is found for it.
      taken = true;
      for (Transform* t = &hit->transform(); t && !current; t = t->parent()) {
        current = LiveHandler(t->gameObject());
        // Tested after the lookup, so a handler on the canvas object itself can still be found,
        // but nothing above it.
        if (t->gameObject()->GetComponent<Canvas>()) break;
      }
      if (current) {
        pressed_ = current;
        pressPosition_ = p;
        current->OnUiPress(p);
        current = pressed_.get();  // the press may have switched it off
      }
    }
  } else if (Input::PointerHeld() && current) {
    // The threshold is scaled to pixels to match the pointer. Squared lengths avoid a square root:
    // with a threshold of 10 pixels, a move of (3, 12) gives 153 > 100 and is mostly vertical, so
    // a scroll view may take it.
    const float threshold = dragThreshold * current->scale();
    const Vector2 moved = p - pressPosition_;
    if (current->YieldsDragToScroll() && glm::dot(moved, moved) > threshold * threshold &&
        std::abs(moved.y) > std::abs(moved.x)) {
      ScrollView* view = nullptr;
      for (Transform* t = current->transform().parent(); t && !view; t = t->parent()) {
        ScrollView* v = t->gameObject()->GetComponent<ScrollView>();
        if (v && v->isActiveAndEnabled()) view = v;
      }
      if (view) {
        current->OnUiCancel();
        pressed_ = view;
        current = view;
        // Starts the scroll at the original press point, so the OnUiDrag below applies the whole
        // distance moved so far.
        view->OnUiPress(pressPosition_);
      }
    }
    current->OnUiDrag(p);
    current = pressed_.get();
  }

  // Not an else branch: a press and release reported in the same call are both handled.
  if (Input::PointerReleased()) {
    if (current && current->isActiveAndEnabled()) {
      // The clip is tested too, so letting go over a part that is clipped away counts as outside.
      const bool inside = current->rect().Contains(p) && current->clip().Contains(p);
      current->OnUiRelease(p, inside);
    }
    pressed_.reset();
  }
  return taken;
}

}  // namespace engine
