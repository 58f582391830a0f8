/*
 * Builds the alpha image of each sprite shape at 64 by 64 and checks that its border is clear, its
 * centre is covered and no two shapes give the same image.
 */
#include "engine/frame/sprite_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine::render;

TEST(SpriteShapes, EachShapeIsSolidInsideAndClearAtTheBorder) {
  constexpr int kSize = 64;
  std::vector<std::vector<std::uint8_t>> images;
  for (int s = 0; s < kSpriteShapeCount; ++s) {
    const std::vector<std::uint8_t> alpha = BuildSpriteAlpha(static_cast<SpriteShape>(s), kSize);
    // Stops the test on a wrong size, because the lookups below index the image without a bounds
    // check.
    ASSERT_EQ(alpha.size(), static_cast<std::size_t>(kSize * kSize));
    int max_border = 0;
    for (int i = 0; i < kSize; ++i) {
      // Pixels are stored row by row, so each i picks one pixel from the top row, the bottom row,
      // the left column and the right column.
      for (int v : {alpha[static_cast<std::size_t>(i)], alpha[static_cast<std::size_t>((kSize - 1) * kSize + i)],
                    alpha[static_cast<std::size_t>(i * kSize)], alpha[static_cast<std::size_t>(i * kSize + kSize - 1)]}) {
        max_border = std::max(max_border, v);
      }
    }
    EXPECT_EQ(max_border, 0) << "shape " << s << " touches its border, so mipmaps would bleed";
    // The centre pixel is index 32 * 64 + 32 = 2080; an outline with a hollow middle would fail
    // here.
    EXPECT_GT(alpha[static_cast<std::size_t>(kSize / 2 * kSize + kSize / 2)], 200) << "shape " << s;
    images.push_back(alpha);
  }
  for (std::size_t a = 0; a < images.size(); ++a) {
    for (std::size_t b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a], images[b]) << a << " vs " << b;
  }
  // The heart's point is at the bottom: its lower middle is covered, its upper middle (between
  // the lobes) is not as full.
  const auto heart = BuildSpriteAlpha(SpriteShape::Heart, kSize);
  EXPECT_GT(heart[static_cast<std::size_t>(50 * kSize + 32)], heart[static_cast<std::size_t>(12 * kSize + 32)]);
}

}  // namespace
