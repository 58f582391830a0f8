/*
 * Checks where a grid puts six cells inside a 1000x1000 panel and how many columns it picks for a
 * width. The tests change the grid settings and read the results at once, without running a frame,
 * so a rect() read must already reflect them.
 */
#include "engine/ui/grid_layout.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::RectTransform;

class GridLayoutTest : public ui_testing::UiTest {
 protected:
  GridLayoutTest() {
    RectTransform* panel = Box(root(), {540, 960}, {1000, 1000});  // x 40..1040, y 460..1460
    grid = panel->gameObject()->AddComponent<engine::GridLayout>();
    grid->SetCellSize({200, 150});
    grid->SetSpacing({20, 10});
    // The third value is the top inset: the first cell starts at y 460 + 30 = 490. The two tens at
    // the sides leave 980 of the 1000 width.
    grid->SetPadding({10, 10, 30, 0});
    grid->SetChildAlignment(engine::render::HAlign::Left);
    for (int i = 0; i < 6; ++i)
      cells.push_back(scene().CreateObject("Cell", &panel->transform())->AddComponent<RectTransform>());
  }
  engine::GridLayout* grid = nullptr;
  std::vector<RectTransform*> cells;
};

TEST_F(GridLayoutTest, FixedColumnsFillRowsLeftToRight) {
  grid->SetColumns(4);
  EXPECT_EQ(cells[0]->rect(), (engine::UiRect{50, 490, 200, 150}));
  // Column 3 starts at 50 + 3 x (200 + 20) = 710, and the second row at 490 + 150 + 10 = 650.
  EXPECT_EQ(cells[3]->rect(), (engine::UiRect{710, 490, 200, 150}));
  EXPECT_EQ(cells[4]->rect(), (engine::UiRect{50, 650, 200, 150}));
}

TEST_F(GridLayoutTest, InactiveChildrenLeaveNoGap) {
  grid->SetColumns(4);
  cells[1]->gameObject()->SetActive(false);
  EXPECT_EQ(cells[2]->rect().x, 270.0f);
  EXPECT_EQ(cells[5]->rect(), (engine::UiRect{50, 650, 200, 150}));
}

TEST_F(GridLayoutTest, ZeroColumnsFitsTheWidth) {
  EXPECT_EQ(grid->ColumnsFor(1000), 4);  // 980 inner: 4 x 200 + 3 x 20 = 860; a fifth needs 1080
  grid->SetCellSize({100, 100});
  // Eight cells need 8 x 100 + 7 x 20 = 940, a ninth 1060.
  EXPECT_EQ(grid->ColumnsFor(1000), 8);
  grid->SetCellSize({2000, 100});
  // A cell wider than the panel still gets one column.
  EXPECT_EQ(grid->ColumnsFor(1000), 1);
}

TEST_F(GridLayoutTest, CentredBlockSplitsTheSpareWidth) {
  grid->SetColumns(4);
  grid->SetChildAlignment(engine::render::HAlign::Center);
  EXPECT_EQ(cells[0]->rect().x, 50.0f + (980.0f - 860.0f) / 2.0f);
}

}  // namespace
