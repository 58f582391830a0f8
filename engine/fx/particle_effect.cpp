/*
 * Simulates particles frame by frame. Play restarts the clock and emits the burst; OnFrame then
 * moves and ages particles, removes the expired ones and emits more while emission lasts. playing_
 * outlives emitting_ until the last particle is gone, and only then does the end action run.
 */
#include "engine/fx/particle_effect.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/random/random.h"
#include "engine/time/time.h"

namespace engine {

// Live particles are kept, so replaying adds to them and they count towards maxParticles.
void ParticleEffect::Play() {
  if (particles_.capacity() < static_cast<std::size_t>(maxParticles))
    particles_.reserve(static_cast<std::size_t>(maxParticles));
  playing_ = true;
  emitting_ = true;
  elapsed_ = 0.0f;
  emitCarry_ = 0.0f;
  Emit(burst);
}

void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::Clear() { particles_.clear(); }

void ParticleEffect::OnEnabled() {
  if (playOnEnable) Play();
}

// Ends the effect without running its end action.
void ParticleEffect::OnDisabled() {
  playing_ = false;
  emitting_ = false;
  particles_.clear();
}

void ParticleEffect::Emit(int n) {
  Vector3 origin = transform().position();
  Vector3 dir = math::Normalized(direction);
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    p.position = origin;
    Vector3 v = math::Normalized(dir * (1.0f - spread) + Random::OnUnitSphere() * spread);
    // A zero blend has no heading, so the plain direction takes over.
    if (v == Vector3(0.0f)) v = dir;
    p.velocity = v * speed * Random::Range(0.7f, 1.0f);
    p.life = lifetime * Random::Range(0.8f, 1.0f);
    p.size = size * Random::Range(0.8f, 1.2f);
    particles_.push_back(p);
  }
}

void ParticleEffect::OnFrame() {
  if (!playing_) return;
  const float dt = Time().delta;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  elapsed_ += dt;
  if (emitting_) {
    if (!loop && elapsed_ >= duration) {
      emitting_ = false;
    } else if (rate > 0.0f) {
      // The carry keeps fractions between frames: rate 20 at 0.016 s adds 0.32, so the fourth
      // frame reaches 1.28, emits one and keeps 0.28.
      emitCarry_ += rate * dt;
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Emit(n);
    }
  }
  if (!emitting_ && particles_.empty()) {
    // Cleared before the action so that it runs once per Play; a looping effect also gets here
    // after Stop.
    playing_ = false;
    switch (endAction) {
      case ParticleEndAction::Deactivate: gameObject()->SetActive(false); break;
      case ParticleEndAction::Destroy: scene().Destroy(gameObject()); break;
      case ParticleEndAction::None: break;
    }
  }
}

}  // namespace engine
