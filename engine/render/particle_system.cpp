/*
 * Simulates particles on the CPU and keeps a list of the systems that exist. Update turns frame
 * time into a call to Step, which ages and moves the particles, then advances the emission clock
 * and calls Emit for bursts and the steady rate. Play, Stop and Pause mostly change flags and
 * clocks that Step and Update read, so existing particles can outlive emission. Simulate drives
 * the same Step without waiting for frames.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"

namespace lb {

namespace {
// Holds plain pointers without owning them; the constructor adds and the destructor removes, so no
// destroyed system stays listed. Being a local static, it exists by the time the first system
// registers.
std::vector<ParticleSystem*>& Registry() {
  static std::vector<ParticleSystem*> all;
  return all;
}
}  // namespace

ParticleSystem::ParticleSystem() {
  Registry().push_back(this);
  render::EnsureSystems();
}
ParticleSystem::~ParticleSystem() { std::erase(Registry(), this); }
const std::vector<ParticleSystem*>& ParticleSystem::All() { return Registry(); }

const std::shared_ptr<Texture2D>& ParticleSystem::DotTexture() {
  static std::shared_ptr<Texture2D> dot = [] {
    const int n = 32;
    auto t = std::make_shared<Texture2D>(n, n, Color::Clear());
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        float a = Mathf::Clamp01(1.f - d);
        // Smooths the linear falloff so that it flattens at the centre and the rim: distance 0.5
        // gives alpha 0.5, distance 0.75 gives about 0.16, and from 1 outwards it is 0.
        t->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
      }
    t->name = "particle";
    return t;
  }();
  return dot;
}

void ParticleSystem::Awake() {
  // Each system gets its own stream so effects never disturb the game's seeded draws.
  rng_.seed(static_cast<unsigned>(GetInstanceID()) * 2654435761u + 1u);
}

// Play-on-awake waits for Start, so code that builds an effect can still switch it off.
void ParticleSystem::Start() {
  begun_ = true;
  // Children are left out because each one runs its own Start and obeys its own playOnAwake.
  if (main.playOnAwake && !playing_) Play(false);
}

// Before Start has run, begun_ is false and this does nothing; afterwards enabling restarts a
// system that has stopped or finished.
void ParticleSystem::OnEnable() {
  if (begun_ && main.playOnAwake && !playing_) Play(false);
}

template <typename Fn> void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(this);
    return;
  }
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) fn(p);
}

// A paused system resumes with its clock intact, one still emitting is left alone, and any other
// restarts its clock, carry and bursts. Particles already in the air are kept in each case.
void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem* p) {
    if (p->paused_) {
      p->paused_ = false;
      return;
    }
    if (p->playing_ && !p->emissionDone_) return;
    p->playing_ = true;
    p->emissionDone_ = false;
    p->time_ = -p->main.startDelay;
    p->emitCarry_ = 0;
    p->nextBurst_ = 0;
  });
}

// Without clear, living particles keep moving until they expire, so isStopped() turns true only
// once the last one is gone.
void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForSelfAndChildren(withChildren, [clear](ParticleSystem* p) {
    p->playing_ = false;
    p->paused_ = false;
    p->emissionDone_ = true;
    if (clear) p->particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem* p) {
    if (p->playing_) p->paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
  std::uniform_real_distribution<float> u(0.f, 1.f);
  // Particles beyond maxParticles are dropped, not queued for later.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < main.maxParticles; ++i) {
    float ang = shape.angle * Mathf::Deg2Rad * std::sqrt(u(rng_));
    float around = 2 * Mathf::PI * u(rng_);
    Vector3 dir{std::sin(ang) * std::cos(around), std::cos(ang), std::sin(ang) * std::sin(around)};
    // The square root spreads points evenly over the disc's area: a quarter of the draws land
    // within half the radius, matching that inner disc's share.
    float r = shape.radius * std::sqrt(u(rng_));
    float a2 = 2 * Mathf::PI * u(rng_);
    Particle p;
    p.position = {r * std::cos(a2), 0, r * std::sin(a2)};
    p.velocity = dir * main.startSpeed * (0.8f + 0.4f * u(rng_));
    // Varies the lifetime from 0.85 to 1.15 times the setting; the floor keeps it above zero for
    // the age ratios in SizeOf and ColorOf.
    p.lifetime = std::max(0.01f, main.startLifetime * (0.85f + 0.3f * u(rng_)));
    p.size = main.startSize;
    p.color = main.startColor;
    particles_.push_back(p);
  }
}

// Movement comes before the emission checks, so particles live on after emission ends, and new
// ones stay at age zero until the next step.
void ParticleSystem::Step(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= 9.81f * main.gravityModifier * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_ || paused_ || emissionDone_) return;
  float before = time_;
  time_ += dt;
  if (time_ < 0) return;
  // Only time past the start delay counts towards the rate: going from -0.01 to 0.02 emits for
  // 0.02 seconds, not 0.03.
  float from = std::max(0.f, before);
  if (emission.enabled) {
    // Bursts are taken in list order, so they must be sorted by time; an early one placed after a
    // late one waits for it.
    while (nextBurst_ < emission.bursts.size() && emission.bursts[nextBurst_].time <= time_) {
      Emit(emission.bursts[nextBurst_].count);
      ++nextBurst_;
    }
    // The fraction is carried over, otherwise low rates would never emit: 10 per second at 60
    // steps adds about 0.17 a step, one particle roughly every sixth.
    emitCarry_ += emission.rateOverTime * (time_ - from);
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (time_ >= main.duration) {
    if (main.loop) {
      // Keeps the overshoot so loops do not drift: with duration 1, a clock at 1.02 continues from
      // 0.02. The lower limit avoids a remainder by zero.
      time_ = std::fmod(time_, std::max(0.001f, main.duration));
      nextBurst_ = 0;
    } else {
      emissionDone_ = true;
      playing_ = false;
    }
  }
}

void ParticleSystem::Update() {
  float dt = (main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * main.simulationSpeed;
  if (paused_) return;
  Step(dt);
}

// Here t is simulation time: simulationSpeed is applied in Update, not in this loop.
void ParticleSystem::Simulate(float t) {
  // Several small steps so bursts and deaths land as they would frame by frame.
  while (t > 0) {
    float dt = std::min(t, 1.f / 60.f);
    Step(dt);
    t -= dt;
  }
}

// Size runs linearly from full to endSizeFactor over the life; with a factor of 0.4, a particle at
// half its life is drawn at 0.7 of its size.
float ParticleSystem::SizeOf(const Particle& p) const {
  float k = p.lifetime > 0 ? p.age / p.lifetime : 1.f;
  return p.size * Mathf::LerpUnclamped(1.f, endSizeFactor, k);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  Color c = p.color;
  if (fadeOverLifetime) {
    float k = p.lifetime > 0 ? p.age / p.lifetime : 1.f;
    c.a *= Mathf::Clamp01(1.f - k);
  }
  return c;
}

}  // namespace lb
