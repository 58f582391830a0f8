#pragma once
// A panel or picture: a solid or textured rect with optionally rounded corners.
#include "engine/ui/widget.h"

namespace engine {

class Image : public Widget {
 public:
  Color color = Color::White();
  float cornerRadius = 0.0f;  // canvas units
  render::TextureId texture = render::kNoTexture;
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};

  // Multiplies `color`; buttons and toggles set it to show their state.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& t) { tint_ = t; }

  void AppendItems(std::vector<render::UiItem>& out) const override;

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
