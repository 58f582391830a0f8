/*
 * Begin fixes the column count and left edge for a pass, and each Next call then hands out the
 * cell at a running index, so Begin must come first. PreferredHeight uses the same ColumnsFor, so
 * its row count agrees with the cells placed at that width.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {
int GridLayout::ColumnsFor(float width) const {
  if (columns_ > 0) return columns_;
  const float inner = width - padding_.left - padding_.right;
  const float step = cellSize_.x + spacing_.x;
  if (step <= 0.0f) return 1;
  // A row of n cells has only n - 1 gaps, so one spacing is added before dividing: inner 620,
  // cells of 200 and spacing 10 give 630 / 210 = 3.
  return std::max(1, static_cast<int>(std::floor((inner + spacing_.x) / step)));
}

float GridLayout::PreferredHeight(float width, int count, float /*heightSum*/) const {
  const int cols = ColumnsFor(width);
  // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows, and none give 2 / 3 = 0.
  const int rows = (count + cols - 1) / cols;
  const float body = rows > 0 ? static_cast<float>(rows) * cellSize_.y + static_cast<float>(rows - 1) * spacing_.y
                              : 0.0f;
  return padding_.top + body + padding_.bottom;
}

void GridLayout::Begin(const UiRect& own, float scale) {
  own_ = own;
  scale_ = scale;
  index_ = 0;
  // own is in pixels, while ColumnsFor expects canvas units.
  cols_ = ColumnsFor(own.w / scale);
  const float inner = own.w - (padding_.left + padding_.right) * scale;
  const float block = (static_cast<float>(cols_) * cellSize_.x + static_cast<float>(cols_ - 1) * spacing_.x) * scale;
  // A block wider than the inner width starts at the left padding whatever the alignment.
  startX_ = own.x + padding_.left * scale + std::max(0.0f, inner - block) * AlignFraction();
}

UiRect GridLayout::Next(const RectTransform& /*child*/) {
  const int col = index_ % cols_, row = index_ / cols_;
  ++index_;
  return {startX_ + static_cast<float>(col) * (cellSize_.x + spacing_.x) * scale_,
          own_.y + padding_.top * scale_ + static_cast<float>(row) * (cellSize_.y + spacing_.y) * scale_,
          cellSize_.x * scale_, cellSize_.y * scale_};
}

}  // namespace engine
