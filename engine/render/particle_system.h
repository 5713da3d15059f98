#pragma once
// Simple particle effects: bursts and a steady rate, a cone of start directions, gravity,
// fade and shrink over life. Particles live in the system's local space and draw as soft
// dots facing the camera (or flat on a canvas when the system sits under one).
#include <memory>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lb {

class Texture2D;

class ParticleSystem : public Component {
public:
  struct MainModule {
    float duration = 1.f;
    bool loop = true;
    float startDelay = 0.f;
    float startLifetime = 1.f;
    float startSpeed = 2.f;
    float startSize = 0.2f;
    Color startColor = Color::White();
    float gravityModifier = 0.f;
    bool playOnAwake = true;
    int maxParticles = 500;
    float simulationSpeed = 1.f;
    bool useUnscaledTime = false;
  } main;
  struct Burst { float time = 0; int count = 10; };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.f;
    std::vector<Burst> bursts;
  } emission;
  struct ShapeModule {
    float angle = 25.f;   // cone half-angle around local up, degrees (180: all directions)
    float radius = 0.1f;  // start positions inside this disc
  } shape;
  bool fadeOverLifetime = true;
  float endSizeFactor = 0.4f;
  std::shared_ptr<Texture2D> texture;  // null: a soft round dot

  struct Particle { Vector3 position, velocity; float age = 0, lifetime = 1, size = 1; Color color; };

  ParticleSystem();
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);
  // Advances by t seconds at once (tests, prewarming).
  void Simulate(float t);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool isEmitting() const { return playing_ && !paused_ && !emissionDone_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Each particle's current size and colour, with the life-time fade applied.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  static const std::vector<ParticleSystem*>& All();
  ~ParticleSystem() override;
  static const std::shared_ptr<Texture2D>& DotTexture();

private:
  void Step(float dt);
  template <typename Fn> void ForSelfAndChildren(bool withChildren, Fn fn);
  std::vector<Particle> particles_;
  std::minstd_rand rng_{12345};
  bool playing_ = false, paused_ = false, emissionDone_ = false, begun_ = false;
  float time_ = 0, emitCarry_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace lb
