#pragma once
// Particle effects: billboard sprites emitted from the object's position.
//
// Play starts an emission of `duration` seconds (a burst at the start plus `rate` per second); a
// looping effect emits until Stop. When an effect that does not loop has finished and its last
// particle has died, its end action runs (deactivate the object, for pooled effects).
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

enum class ParticleShape : std::uint8_t { Circle, Heart, Star, Puff };
enum class ParticleEndAction : std::uint8_t { None, Deactivate, Destroy };

struct Particle {
  Vector3 position{0.0f};
  Vector3 velocity{0.0f};
  float age = 0.0f;
  float life = 1.0f;
  float size = 0.2f;
};

class ParticleEffect : public Component {
 public:
  ParticleShape shape = ParticleShape::Circle;
  Color color = Color::White();
  float duration = 1.0f;   // seconds of emission
  bool loop = false;
  bool playOnEnable = true;
  int burst = 10;          // particles emitted at once when playing starts
  float rate = 0.0f;       // particles per second while emitting
  float lifetime = 1.0f;   // seconds each particle lives
  float speed = 1.5f;      // initial speed, in a random direction biased by `direction`
  Vector3 direction{0, 1, 0};
  float spread = 0.6f;     // 0: along direction only; 1: any direction
  float size = 0.25f;
  float gravity = 0.0f;    // metres per second squared, downwards
  int maxParticles = 64;
  ParticleEndAction endAction = ParticleEndAction::None;

  void Play();
  void Stop();             // stops emitting; live particles finish their lives
  void Clear();            // removes live particles at once
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  const std::vector<Particle>& particles() const { return particles_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  void Emit(int n);
  std::vector<Particle> particles_;
  float elapsed_ = 0.0f;
  float emitCarry_ = 0.0f;
  bool playing_ = false;
  bool emitting_ = false;
};

}  // namespace engine
