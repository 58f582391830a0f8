#pragma once
// The screen fader: full-screen images whose transparency is animated to cover the screen and
// uncover it again around every camera switch (fade in, switch, fade out).
//
// Each fade waits one frame, then every frame removes the fraction frame time x speed of the
// distance left, snaps once the first image is within 0.05 of the goal, shows or hides the fader
// (hidden after a fade toward transparent) and only then calls back, so a fade started from the
// callback keeps the fader shown. While the fader is shown its images take every press, so the
// HUD under it cannot start another fade halfway through one. Without images a fade finishes at
// once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"

namespace engine {
class Image;
}

namespace game {

class Fader : public engine::Component {
 public:
  using Action = engine::Action;

  // Set by the scene: the images faded together.
  std::vector<engine::Ref<engine::Image>> images;
  // Each image's colour as last set by the fader; alpha is the current transparency.
  std::vector<engine::Color> alphaColors;

  // Cover the screen, then call back.
  void FadeIn(Action callback, float speed = 8.0f);
  // Uncover the screen, hide the fader, then call back.
  void FadeOut(Action callback, float speed = 8.0f);
  // The images' colours become the stored ones and every image turns fully opaque at once.
  void Activate();
  // Stores every image's current colour.
  void Init();
  // A fade is running (its callback not yet called).
  bool IsFading() const { return _running > 0; }

  void OnCreated() override { Init(); }
  void OnDisabled() override { _running = 0; }

 private:
  void Start(float from, float to, Action callback, float speed);
  void Apply(std::size_t i, float alpha);
  engine::Routine Fade(float a, Action callback, float speed);

  int _running = 0;
};

}  // namespace game
