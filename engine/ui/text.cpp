/*
 * Fills one text item from the widget's fields, with the size scaled to pixels; an empty string
 * adds nothing.
 */
#include "engine/ui/text.h"

namespace engine {

void Text::AppendItems(std::vector<render::UiItem>& out) const {
  if (text.empty()) return;
  render::UiText t;
  t.rect = rect().ToVec4();
  t.text = text;
  t.size = size * scale();
  t.color = color.ToVec4();
  t.hAlign = hAlign;
  t.vAlign = vAlign;
  t.wrap = wrap;
  t.shrink = shrink;
  out.emplace_back(t);
}

}  // namespace engine
