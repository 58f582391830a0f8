#include "game/view/spawn_animation.h"

#include <limits>

#include "engine/core/scene.h"
#include "engine/time/time.h"

namespace game {

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const auto& [t1, v1] = keys[i];
    if (t <= t1) {
      const auto& [t0, v0] = keys[i - 1];
      return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
  }
  return keys.back().second;
}

AnimationCurve AnimationCurve::Pop() { return {{{0.0f, 0.0f}, {0.6f, 1.15f}, {0.8f, 0.95f}, {1.0f, 1.0f}}}; }

void SpawnAnimation::OnStart() {
  tr = &transform();
  transform().SetLocalScale(engine::Vector3(0.0f));
}

void SpawnAnimation::OnFrame() {
  // A zero duration is over at once.
  t += time > 0.0f ? engine::Time().delta / time : std::numeric_limits<float>::infinity();
  transform().SetLocalScale({xcurve.Evaluate(t), ycurve.Evaluate(t), zcurve.Evaluate(t)});
  if (t >= 1.0f) {
    transform().SetLocalScale(engine::Vector3(1.0f));
    engine::Destroy(this);
  }
}

}  // namespace game
