#pragma once
// A scene at the reference resolution with one canvas, and helpers to build rects and drive the
// pointer through whole frames.
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/scene_fixture.h"

namespace ui_testing {

class UiTest : public testing_support::SceneTest {
 protected:
  UiTest() {
    engine::Screen::SetSize(1080, 1920);
    canvasObject_ = scene().CreateObject("Canvas");
    canvas_ = canvasObject_->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    testing_support::SceneTest::TearDown();
    engine::Screen::SetSize(540, 960);
  }

  engine::Canvas& canvas() { return *canvas_; }
  engine::Transform* root() { return &canvasObject_->transform(); }

  // A fixed-size rect centred on `centre` (canvas units from the parent's top-left).
  engine::RectTransform* Box(engine::Transform* parent, engine::Vector2 centre, engine::Vector2 size,
                             const char* name = "Box") {
    auto* rt = scene().CreateObject(name, parent)->AddComponent<engine::RectTransform>();
    rt->SetAnchor({0.0f, 0.0f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSize(size);
    rt->SetOffset(centre);
    return rt;
  }

  void Press(engine::Vector2 p) { engine::Input::FeedPointerDown(p); Frames(1); }
  void Move(engine::Vector2 p) { engine::Input::FeedPointerMove(p); Frames(1); }
  void Release(engine::Vector2 p) { engine::Input::FeedPointerUp(p); Frames(1); }

 private:
  engine::GameObject* canvasObject_ = nullptr;
  engine::Canvas* canvas_ = nullptr;
};

}  // namespace ui_testing
