/*
 * Copies the widget's state into one quad, with the corner radius converted from canvas units to
 * pixels.
 */
#include "engine/ui/image.h"

namespace engine {

void Image::AppendItems(std::vector<render::UiItem>& out) const {
  render::UiQuad q;
  q.rect = rect().ToVec4();
  q.color = Tinted(color, tint_);
  q.cornerRadius = cornerRadius * scale();
  q.texture = texture;
  q.uv = uv;
  out.emplace_back(q);
}

}  // namespace engine
