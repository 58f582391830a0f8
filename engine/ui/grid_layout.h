#pragma once
// Places active children in rows of equal cells, left to right, then top to bottom.
#include "engine/ui/layout_group.h"

namespace engine {

class GridLayout : public LayoutGroup {
 public:
  const Vector2& cellSize() const { return cellSize_; }
  void SetCellSize(Vector2 s) { cellSize_ = s; RectTransform::MarkLayoutDirty(); }
  const Vector2& spacing() const { return spacing_; }
  void SetSpacing(Vector2 s) { spacing_ = s; RectTransform::MarkLayoutDirty(); }
  // Cells per row; 0 fits as many as the width allows (at least one).
  int columns() const { return columns_; }
  void SetColumns(int c) { columns_ = c < 0 ? 0 : c; RectTransform::MarkLayoutDirty(); }

  // Columns used for a group `width` canvas units wide.
  int ColumnsFor(float width) const;

  float PreferredHeight(float width, int count, float heightSum) const override;
  void Begin(const UiRect& own, float scale) override;
  UiRect Next(const RectTransform& child) override;

 private:
  Vector2 cellSize_{200.0f, 200.0f};
  Vector2 spacing_{0.0f, 0.0f};
  int columns_ = 0;
  UiRect own_;
  float scale_ = 1.0f;
  float startX_ = 0.0f;
  int cols_ = 1;
  int index_ = 0;
};

}  // namespace engine
