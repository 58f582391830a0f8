/*
 * Scales objects up from zero. SpawnOnShow keeps them waiting, then passes each to GrowIn, which
 * attaches a SpawnAnimation; that advances its normalised time by the frame's share of the
 * duration and reads its three curves.
 */
#include "game/view/spawn_animation.h"

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/time/time.h"
#include "game/core/player_settings.h"

namespace game {

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const auto& [t1, v1] = keys[i];
    if (t <= t1) {
      const auto& [t0, v0] = keys[i - 1];
      // On Pop, t = 0.3 lies between the keys at 0 and 0.6 and gives 1.15 * 0.3 / 0.6 = 0.575. The
      // check keeps a span of zero out of the division.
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

void GrowIn(engine::Transform& object) {
  if (PlayerSettings::ReducedMotion()) {
    object.SetLocalScale(engine::Vector3(1.0f));
    return;
  }
  // An object already growing keeps its animation; a second one would write the same scale.
  if (!object.gameObject()->GetComponent<SpawnAnimation>()) object.gameObject()->AddComponent<SpawnAnimation>();
}

void SpawnOnShow::Add(engine::Transform& object) {
  object.SetLocalScale(engine::Vector3(0.0f));
  waiting_.emplace_back(&object);
}

void SpawnOnShow::OnFrame() {
  if (waiting_.empty()) return;
  const engine::Camera* cam = camera.get();
  if (!cam || !cam->gameObject()->activeInHierarchy()) return;
  for (const auto& cover : covers)
    if (const engine::GameObject* c = cover.get(); c && c->activeInHierarchy()) return;
  // An object destroyed while it waited looks up as null and is dropped with the rest.
  for (const auto& ref : waiting_)
    if (engine::Transform* object = ref.get()) GrowIn(*object);
  waiting_.clear();
}

}  // namespace game
