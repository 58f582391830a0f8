#pragma once
// The grow-in effect of a new object: from nothing to its full size along three curves (one per
// axis, value over normalised time) in `time` seconds, ending at exactly (1, 1, 1), after which the
// component removes itself.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

// Keys of (time, value), in time order; straight lines between them, the end values outside.
struct AnimationCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float t) const;
  // 0 -> 1 overshooting a little before settling: a soft pop.
  static AnimationCurve Pop();
};

class SpawnAnimation : public engine::Component {
 public:
  AnimationCurve xcurve = AnimationCurve::Pop();
  AnimationCurve ycurve = AnimationCurve::Pop();
  AnimationCurve zcurve = AnimationCurve::Pop();
  float time = 0.4f;  // seconds
  float t = 0.0f;
  engine::Ref<engine::Transform> tr;

  void OnStart() override;
  void OnFrame() override;
};

}  // namespace game
