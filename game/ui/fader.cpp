#include "game/ui/fader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"

namespace game {

void Fader::Init() {
  alphaColors.resize(images.size());
  for (std::size_t i = 0; i < images.size(); ++i)
    if (const engine::Image* image = images[i].get()) alphaColors[i] = image->color;
}

void Fader::Apply(std::size_t i, float alpha) {
  alphaColors[i].a = alpha;
  if (engine::Image* image = images[i].get()) image->color = alphaColors[i];
}

void Fader::Activate() {
  Init();
  for (std::size_t i = 0; i < images.size(); ++i) Apply(i, 1.0f);
}

void Fader::FadeIn(Action callback, float speed) { Start(0.0f, 1.0f, std::move(callback), speed); }

void Fader::FadeOut(Action callback, float speed) { Start(1.0f, 0.0f, std::move(callback), speed); }

void Fader::Start(float from, float to, Action callback, float speed) {
  gameObject()->SetActive(true);
  // Images added since the colours were recorded start from their own colour.
  if (alphaColors.size() != images.size()) Init();
  for (std::size_t i = 0; i < images.size(); ++i) Apply(i, from);
  if (isActiveAndEnabled()) {
    StartRoutine(Fade(to, std::move(callback), speed));
    return;
  }
  // Under a hidden parent no routine can run: land on the goal now rather than never call back.
  for (std::size_t i = 0; i < images.size(); ++i) Apply(i, to);
  gameObject()->SetActive(to >= 0.2f);
  if (callback) callback();
}

engine::Routine Fader::Fade(float a, Action callback, float speed) {
  ++_running;
  if (!images.empty()) {
    co_await engine::NextFrame{};
    while (std::fabs(a - alphaColors[0].a) > 0.05f) {
      const float t = std::clamp(engine::Time().delta * speed, 0.0f, 1.0f);
      for (std::size_t i = 0; i < images.size(); ++i) Apply(i, alphaColors[i].a + (a - alphaColors[i].a) * t);
      co_await engine::NextFrame{};
    }
    for (std::size_t i = 0; i < images.size(); ++i) Apply(i, a);
  }
  --_running;
  const bool hide = a < 0.2f;
  // Visibility first: hiding stops this routine's later steps but lets this one finish, and a fade
  // the callback starts shows the fader again.
  gameObject()->SetActive(!hide);
  if (callback) callback();
}

}  // namespace game
