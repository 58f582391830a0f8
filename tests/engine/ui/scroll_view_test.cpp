/*
 * Drags the pointer over a list taller than its viewport and checks the scroll position, where the
 * rows end up and which clicks get through. The scroll position is 0 at the top and grows as the
 * content moves up, limited to content height minus view height. Dragging and SetScrollPosition
 * both change it, and the row rects follow without a further frame.
 */
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/vertical_layout.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::RectTransform;
using engine::Vector2;

// A 400-unit-tall viewport over a list of ten 100-unit rows: 600 units of scrolling.
class ScrollViewTest : public ui_testing::UiTest {
 protected:
  ScrollViewTest() {
    RectTransform* viewport = Box(root(), {540, 400}, {600, 400});  // y 200..600
    view = viewport->gameObject()->AddComponent<engine::ScrollView>();
    content = scene().CreateObject("Content", &viewport->transform())->AddComponent<RectTransform>();
    // The content spans the viewport's width and hangs from its top edge, so extra height extends
    // it downwards and row 0 starts at y 200.
    content->SetAnchors({0, 0}, {1, 0});
    content->SetPivot({0.5f, 0});
    content->SetSize({0, 0});
    auto* list = content->gameObject()->AddComponent<engine::VerticalLayout>();
    // The height comes from the rows, not from the zero set above: 10 x 100 = 1000, which leaves
    // 600 to scroll.
    list->SetFitHeight(true);
    for (int i = 0; i < 10; ++i) {
      auto* row = scene().CreateObject("Row", &content->transform())->AddComponent<RectTransform>();
      row->SetSize({0, 100});
      rows.push_back(row);
    }
    Frames(1);
  }
  void Drag(Vector2 from, Vector2 to) {
    Press(from);
    Move(to);
    Release(to);
  }
  engine::ScrollView* view = nullptr;
  RectTransform* content = nullptr;
  std::vector<RectTransform*> rows;
};

TEST_F(ScrollViewTest, DraggingUpScrollsTheContentUp) {
  EXPECT_FLOAT_EQ(view->maxScroll(), 600.0f);
  Drag({540, 500}, {540, 350});
  EXPECT_FLOAT_EQ(view->scrollPosition(), 150.0f);
  EXPECT_FLOAT_EQ(rows[0]->rect().y, 200.0f - 150.0f);
  Drag({540, 300}, {540, 350});  // and back down
  EXPECT_FLOAT_EQ(view->scrollPosition(), 100.0f);
}

TEST_F(ScrollViewTest, ScrollIsClampedToTheContent) {
  Drag({540, 300}, {540, 590});  // past the top
  EXPECT_FLOAT_EQ(view->scrollPosition(), 0.0f);
  EXPECT_FLOAT_EQ(rows[0]->rect().y, 200.0f);
  Press({540, 590});
  Move({540, -2000});  // far past the bottom
  // The move asks for 2590 units but stops at 600, which puts row 9 at 200 + 900 - 600 = 500,
  // ending at 600.
  EXPECT_FLOAT_EQ(view->scrollPosition(), 600.0f);
  EXPECT_FLOAT_EQ(rows[9]->rect().y + rows[9]->rect().h, 600.0f);  // last row rests on the bottom
  Release({540, -2000});
}

TEST_F(ScrollViewTest, ContentShorterThanTheViewDoesNotScroll) {
  for (std::size_t i = 2; i < rows.size(); ++i) rows[i]->gameObject()->SetActive(false);
  // Two active rows make 200 units in a 400-unit view; the limit is held at 0 instead of becoming
  // -200.
  EXPECT_FLOAT_EQ(view->maxScroll(), 0.0f);
  Drag({540, 500}, {540, 300});
  EXPECT_FLOAT_EQ(view->scrollPosition(), 0.0f);
}

TEST_F(ScrollViewTest, DragStartedOnAButtonInsideScrollsAndDoesNotClick) {
  rows[1]->gameObject()->AddComponent<engine::Image>();
  auto* button = rows[1]->gameObject()->AddComponent<engine::Button>();
  int clicks = 0;
  button->OnClick.Subscribe([&] { ++clicks; });
  Drag({540, 350}, {540, 250});  // row 1 spans 300..400
  EXPECT_FLOAT_EQ(view->scrollPosition(), 100.0f);
  // After scrolling, row 1 spans 200..300, so the release at 250 is still over the button. The
  // click is missing because the drag took over the press, not because the pointer left.
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isPressed());
}

TEST_F(ScrollViewTest, RowsScrolledOutOfTheViewCannotBeHit) {
  auto* button = rows[0]->gameObject()->AddComponent<engine::Button>();
  int clicks = 0;
  button->OnClick.Subscribe([&] { ++clicks; });
  view->SetScrollPosition(150.0f);  // row 0 now spans 50..150, above the view
  // The point lies inside row 0's rect but above the viewport's top at 200, so only clipping to
  // the view keeps the button from being hit.
  Press({540, 100});
  Release({540, 100});
  EXPECT_EQ(clicks, 0);
}

}  // namespace
