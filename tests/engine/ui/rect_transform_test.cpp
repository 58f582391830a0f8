/*
 * Checks how anchors, pivot, size and offset become a pixel rect, how the canvas scale follows the
 * screen, and when the layout version moves. The expected values assume a reference screen of
 * 1080x1920, where one canvas unit is one pixel. Rects are read right after a change with no frame
 * in between, so a read must pick up new parent offsets and screen sizes by itself.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::RectTransform;
using engine::Screen;
using engine::UiRect;
using engine::Vector2;

// Scaled positions pick up float rounding, so a hundredth of a pixel is allowed.
void ExpectRect(const UiRect& r, UiRect want) {
  EXPECT_NEAR(r.x, want.x, 0.01f);
  EXPECT_NEAR(r.y, want.y, 0.01f);
  EXPECT_NEAR(r.w, want.w, 0.01f);
  EXPECT_NEAR(r.h, want.h, 0.01f);
}

struct AnchorCase {
  const char* name;
  // With equal anchors on an axis, size is the plain extent. With anchors apart, size is added to
  // the span between them, so a negative size insets the rect: 1080 - 40 = 1040.
  Vector2 anchorMin, anchorMax, pivot, size, offset;
  UiRect atReference;  // 1080x1920
  UiRect atHalf;       // 540x960: every unit is half a pixel
};

class RectTransformLayout : public ui_testing::UiTest, public ::testing::WithParamInterface<AnchorCase> {};

// The same object is read before and after the resize, so a rect cached for the first screen size
// would fail the second check.
TEST_P(RectTransformLayout, AnchoredRectFollowsTheScreenSize) {
  const AnchorCase& c = GetParam();
  auto* rt = scene().CreateObject("W", root())->AddComponent<RectTransform>();
  rt->SetAnchors(c.anchorMin, c.anchorMax);
  rt->SetPivot(c.pivot);
  rt->SetSize(c.size);
  rt->SetOffset(c.offset);
  ExpectRect(rt->rect(), c.atReference);
  Screen::SetSize(540, 960);
  ExpectRect(rt->rect(), c.atHalf);
}

// The pivot is the point of the rect that sits at anchor plus offset. For BottomRightPivot, x is
// 1080 - 20 - 200 = 860 and y is 1920 - 30 - 100 = 1790.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectTransformLayout,
    ::testing::Values(
        AnchorCase{"TopLeftCorner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {20, 30}, {20, 30, 200, 100}, {10, 15, 100, 50}},
        AnchorCase{"BottomRightPivot", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -30}, {860, 1790, 200, 100},
                   {430, 895, 100, 50}},
        AnchorCase{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}, {340, 860, 400, 200},
                   {170, 430, 200, 100}},
        AnchorCase{"TopStretchInset", {0, 0}, {1, 0}, {0.5f, 0}, {-40, 120}, {0, 10}, {20, 10, 1040, 120},
                   {10, 5, 520, 60}},
        AnchorCase{"FullStretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0}, {50, 50, 980, 1820},
                   {25, 25, 490, 910}}),
    [](const auto& info) { return std::string(info.param.name); });

class RectTransformTest : public ui_testing::UiTest {};

TEST_F(RectTransformTest, ChildIsPlacedInsideItsParentsRect) {
  RectTransform* panel = Box(root(), {540, 960}, {600, 400});  // 240..840 x 760..1160
  auto* child = scene().CreateObject("Child", &panel->transform())->AddComponent<RectTransform>();
  // Anchor and pivot both pick the top right corner, so the child's right edge meets the panel's
  // at 840 and x is 840 - 100 = 740.
  child->SetAnchors({1, 0}, {1, 0});
  child->SetPivot({1, 0});
  child->SetSize({100, 50});
  ExpectRect(child->rect(), {740, 760, 100, 50});
  panel->SetOffset({540, 1000});  // moving the parent moves the child on the next read
  ExpectRect(child->rect(), {740, 800, 100, 50});
}

TEST_F(RectTransformTest, MatchBlendsWidthAndHeightScaling) {
  Screen::SetSize(1080, 960);  // width says 1, height says 0.5
  canvas().SetMatch(0.0f);
  EXPECT_FLOAT_EQ(canvas().scaleFactor(), 1.0f);
  canvas().SetMatch(1.0f);
  EXPECT_FLOAT_EQ(canvas().scaleFactor(), 0.5f);
  canvas().SetMatch(0.5f);
  // The blend is geometric, sqrt(1 x 0.5) = 0.707; a plain average would give 0.75.
  EXPECT_NEAR(canvas().scaleFactor(), 0.70711f, 1e-4f);
  // Fitting inside takes the smaller ratio whatever the match: wide or narrow, the reference fits.
  canvas().SetFitInside(true);
  EXPECT_FLOAT_EQ(canvas().scaleFactor(), 0.5f);
  Screen::SetSize(720, 1600);  // width says 2/3, height 5/6
  EXPECT_FLOAT_EQ(canvas().scaleFactor(), 720.0f / 1080.0f);
  // The match of 0.5 set earlier is kept while fitting is on and takes effect again here.
  canvas().SetFitInside(false);
  EXPECT_NEAR(canvas().scaleFactor(), std::sqrt(720.0f / 1080.0f * 1600.0f / 1920.0f), 1e-4f);
}

TEST_F(RectTransformTest, RectIsCachedUntilSomethingChanges) {
  RectTransform* box = Box(root(), {100, 100}, {50, 50});
  // Reading once first settles pending layout work, so that it is not counted against the idle
  // frames.
  box->rect();
  const auto version = RectTransform::LayoutVersion();
  Frames(3);
  box->rect();
  EXPECT_EQ(RectTransform::LayoutVersion(), version);
  box->gameObject()->SetActive(false);
  // Hiding an object counts as a layout change, since layout groups place only their active
  // children.
  EXPECT_NE(RectTransform::LayoutVersion(), version);
}

}  // namespace
