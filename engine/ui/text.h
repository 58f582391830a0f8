#pragma once
// A text in its rect. The string may carry <color=NAME> / <color=#RRGGBB[AA]> ... </color> tags;
// they are passed through to the renderer untouched. The packet points into `text`: change it
// between frames, not between building the packet and drawing it.
#include <string>

#include "engine/ui/widget.h"

namespace engine {

class Text : public Widget {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  float size = 48.0f;  // line height, canvas units
  Color color = Color::White();
  render::HAlign hAlign = render::HAlign::Left;
  render::VAlign vAlign = render::VAlign::Top;
  bool wrap = false;
  bool shrink = false;  // drawn smaller when a line would run past the rect's width

  void AppendItems(std::vector<render::UiItem>& out) const override;
};

}  // namespace engine
