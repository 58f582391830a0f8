/*
 * Checks the rects a vertical layout gives three rows of heights 100, 50 and 80 inside a 600 by
 * 1000 panel. Every test starts from the same panel, spacing and padding, changes one setting or
 * row, and reads rects directly without running a frame.
 */
#include "engine/ui/vertical_layout.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::RectTransform;

class VerticalLayoutTest : public ui_testing::UiTest {
 protected:
  VerticalLayoutTest() {
    panel = Box(root(), {540, 960}, {600, 1000});  // x 240..840, y 460..1460
    list = panel->gameObject()->AddComponent<engine::VerticalLayout>();
    list->SetSpacing(10);
    // Left and right are 20, then top 40 and bottom 30; the expected rects below depend on this
    // order.
    list->SetPadding({20, 20, 40, 30});
    for (float h : {100.0f, 50.0f, 80.0f}) {
      auto* row = scene().CreateObject("Row", &panel->transform())->AddComponent<RectTransform>();
      row->SetSize({200, h});
      rows.push_back(row);
    }
  }
  RectTransform* panel = nullptr;
  engine::VerticalLayout* list = nullptr;
  std::vector<RectTransform*> rows;
};

TEST_F(VerticalLayoutTest, StacksActiveChildrenWithSpacing) {
  EXPECT_EQ(rows[0]->rect(), (engine::UiRect{260, 500, 560, 100}));
  EXPECT_EQ(rows[1]->rect(), (engine::UiRect{260, 610, 560, 50}));
  rows[1]->gameObject()->SetActive(false);
  // The hidden row gives up its height and its gap: the third row moves from 610 + 50 + 10 = 670
  // up to 610.
  EXPECT_EQ(rows[2]->rect(), (engine::UiRect{260, 610, 560, 80}));
}

TEST_F(VerticalLayoutTest, UnstretchedChildrenKeepTheirWidthAndAlign) {
  list->SetStretchWidth(false);
  list->SetChildAlignment(engine::render::HAlign::Right);
  // Right edge 840 less padding 20 less width 200 gives x 620.
  EXPECT_EQ(rows[0]->rect(), (engine::UiRect{620, 500, 200, 100}));
}

TEST_F(VerticalLayoutTest, FitHeightWrapsTheChildrenFromTheTop) {
  list->SetFitHeight(true);
  // The height shrinks from 1000 to 320 while the top stays at 460, although the panel's pivot is
  // its centre.
  EXPECT_EQ(panel->rect(), (engine::UiRect{240, 460, 600, 40 + 100 + 10 + 50 + 10 + 80 + 30}));
}

}  // namespace
