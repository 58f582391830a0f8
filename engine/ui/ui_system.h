#pragma once
// One per scene, made by the first canvas that is enabled in it (on an object named "UiSystem").
// It keeps the scene's enabled canvases in drawing order and routes the pointer to widgets through
// Scene::uiPointerHook, at the start of the frame's pointer step:
//   press:   the top-most raycast target under the pointer takes it; the hook returns true, so
//            the world dispatch skips it and Scene::pointerOverUi() is set. The nearest pointer-handling widget on that object or
//            above it gets OnUiPress.
//   held:    that widget gets OnUiDrag every frame. A button or toggle inside a scroll view hands
//            the press to the view once the pointer has moved far enough (OnUiCancel on it).
//   release: OnUiRelease, with `inside` true when the pointer is still over it.
// Press, drag and release go to the same widget; a press and release in one frame give both.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Canvas;
class Scene;
class Widget;

class UiSystem : public Component {
 public:
  ~UiSystem() override;

  // The scene's UI system, or null if no canvas was ever enabled in it.
  static UiSystem* Of(const Scene& scene);
  static UiSystem* Ensure(Scene& scene);

  // Enabled canvases, in drawing order.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  // The top-most raycast target at `p` (screen pixels), or null.
  Widget* HitTest(Vector2 p);
  // The widget holding the current press, or null.
  Widget* pressed() const;

  // How far (canvas units) a press must travel before a scroll view takes it over.
  float dragThreshold = 24.0f;

  void OnRemoved() override;

 private:
  friend class Canvas;
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  void Attach(Scene& scene);
  void Detach();
  bool Route();

  Scene* scene_ = nullptr;
  std::vector<Canvas*> canvases_;
  Ref<Widget> pressed_;
  Vector2 pressPosition_{0.0f, 0.0f};
};

}  // namespace engine
