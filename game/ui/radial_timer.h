#pragma once
// A radial progress sprite: an arc and its start angle, and a tint. Nothing in the game drives it
// yet; the values are kept here for whichever view draws it, and the tint goes to the image it is
// given, if any.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Image;
}

namespace game {

class RadialTimer : public engine::Component {
 public:
  void SetRenderer(engine::Image* renderer) { _renderer = renderer; }

  // The arc to draw, from angle 0.
  void SetValue(float angle) {
    _arc2 = angle;
    _angle = 0.0f;
  }
  void SetColor(const engine::Color& colour);

  float Arc2() const { return _arc2; }
  float Angle() const { return _angle; }
  const engine::Color& Color() const { return _color; }

 private:
  engine::Ref<engine::Image> _renderer;
  float _arc2 = 0.0f;
  float _angle = 0.0f;
  engine::Color _color = engine::Color::White();
};

}  // namespace game
