#pragma once
// The grow-in effect of a new object: from nothing to its full size along three curves (one per
// axis, value over normalised time) in `time` seconds, ending at exactly (1, 1, 1), after which the
// component removes itself.
#include <utility>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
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

// Grows new objects in (a SpawnAnimation on each) once `camera` is on and none of `covers` shows
// (the screen's fader, a panel over the middle of the screen): an animal that joins the farm while
// the hatching stage shows pops in when the player is back to see it, and waits at scale zero until
// then. With reduced motion they appear at full size instead.
class SpawnOnShow : public engine::Component {
 public:
  engine::Ref<engine::Camera> camera;
  std::vector<engine::Ref<engine::GameObject>> covers;

  void Add(engine::Transform& object);
  bool Waiting() const { return !waiting_.empty(); }

  void OnFrame() override;

 private:
  std::vector<engine::Ref<engine::Transform>> waiting_;
};

// Grows `object` in now, or with reduced motion leaves it at full size.
void GrowIn(engine::Transform& object);

}  // namespace game
