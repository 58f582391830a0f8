/*
 * Checks the size FitWindow picks for a window: the asked size, scaled down to the room with its
 * shape kept, never enlarged and never shrunk below a minimum.
 */
#include "app/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, ShrinksToTheRoomKeepingTheShapeButNotBelowTheMinimum) {
  struct Case {
    const char* what;
    int w, h, roomW, roomH;
    int fitW, fitH;
  };
  // With 698 of height, the width is 540 * 698 / 960 = 392.6, rounded to 393. In the 200 by 200
  // room the minimum wins, although 180 by 320 is taller than the room.
  const Case cases[] = {
      {"portrait on a laptop screen", 540, 960, 1366, 768, 432, 768},
      {"the laptop screen less a task bar and a title bar", 540, 960, 1366, 768 - 40 - 30, 393, 698},
      {"a screen with room to spare", 540, 960, 1920, 1080 * 2, 540, 960},
      {"never enlarged", 270, 480, 3840, 2160, 270, 480},
      {"a narrow room binds the width", 540, 960, 300, 2000, 300, 533},
      {"a tiny screen gets the minimum", 540, 960, 200, 200, 180, 320},
      {"an asked size under the minimum stays", 90, 160, 50, 50, 90, 160},
      {"no room known: as asked", 540, 960, 0, 0, 540, 960},
  };
  for (const Case& c : cases) {
    const app::WindowFit fit = app::FitWindow(c.w, c.h, c.roomW, c.roomH);
    EXPECT_EQ(fit.width, c.fitW) << c.what;
    EXPECT_EQ(fit.height, c.fitH) << c.what;
  }
  const app::WindowFit portrait = app::FitWindow(540, 960, 1366, 768);
  EXPECT_EQ(portrait.minWidth, 180);
  EXPECT_EQ(portrait.minHeight, app::kMinWindowHeight);
}

}  // namespace
