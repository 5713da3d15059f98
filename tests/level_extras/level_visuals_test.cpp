// The level's visuals on their own: the spectrum bars over generated signals, the ripples
// from the pool, the cube's face coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/core/object_pool.h"
#include "game/level_extras/level_visuals.h"

namespace {

// Plays generated tones through a real audio player on a null device, lets the bars read its
// spectrum frame by frame and compares what they show with the static Weight and Level functions.
// The ripple test presses a touch area and follows each ripple from the template to its parking
// place under the root and back into use. The last test checks which meshes get new face
// coordinates. Time moves only when a test runs frames, so waits are exact and cost no real time.
constexpr int kRate = 48000;
// Spectrum bin k of the bars' 64 covers k x 375 Hz.
constexpr double kBinHz = kRate / 2.0 / 64;

TEST(SpectrumBars, EightBarsRiseToTheMiddleFallAgainAndTheLastIsBoosted) {
  // i^2 x 0.5 + (i + 1) / 8 x 50 x 0.25 below the middle, mirrored above it.
  const float weights[8] = {1.5625f, 3.625f, 6.6875f, 10.75f, 10.75f, 6.6875f, 3.625f, 1.5625f};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(AudioVisualization2D::Weight(i, 8, 50), weights[i]);
    // Only bar 7 lies above three quarters of 8; its level may pass 1 by the boost.
    const float boost = i == 7 ? 5.f : 1.f;
    // At 0.05 no bar reaches the clamp: the tallest gives 10.75 x 0.05 = 0.54. Bar 7 gives 1.5625
    // x 0.05 x 5 = 0.39.
    EXPECT_FLOAT_EQ(AudioVisualization2D::Level(i, 8, 50, 0.05f), std::min(1.f, weights[i] * 0.05f) * boost);
    // Every weight is above 1, so a full sample is cut to 1 first and boosted after: 5 for bar 7,
    // 1 for the others.
    EXPECT_FLOAT_EQ(AudioVisualization2D::Level(i, 8, 50, 1.f), boost);
    EXPECT_FLOAT_EQ(AudioVisualization2D::Level(i, 8, 50, 0.f), 0.f);
  }
}

// A player and eight bars in the simulated clock, reading the player's real spectrum.
struct Bars : ::testing::Test {
  // The ways a bar can show its level: the fill of an image, the height of an image, or the height
  // of a sprite.
  enum Kind { FillImages, GrowImages, Sprites };
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60}};
  lb::AudioPlayer player;
  lb::GameObject* root = nullptr;
  AudioVisualization2D* bars = nullptr;

  // The device runs at the rate the clips are made with, which is what kBinHz is worked out from.
  Bars() { lb::Audio::Init({lb::AudioDeviceKind::Null, kRate}); }
  ~Bars() override { lb::Audio::Shutdown(); }

  // Builds the eight bars at rest before adding the component, which gathers them into its own
  // lists; Shown reads those lists. The closing frame lets the component start before a test looks
  // at it.
  void Make(Kind kind) {
    root = lb::GameObject::CreateUI("Spectrum");
    for (int i = 0; i < 8; ++i) {
      if (kind == Sprites) {
        auto* sr = lb::GameObject::Create("Bar", root->transform())->AddComponent<lb::SpriteRenderer>();
        AudioVisualization2D::SetSpriteHeight(*sr, AudioVisualization2D::kBaseHeight);
      } else {
        auto* img = lb::GameObject::CreateUI("Bar", root->transform())->AddComponent<lb::Image>();
        img->fillAmount = 0;
        img->rectTransform()->SetSizeDelta({20, AudioVisualization2D::kBaseHeight});
      }
    }
    bars = root->AddComponent<AudioVisualization2D>();
    bars->_audio = &player;
    bars->isPlay = true;
    // Shown looks at this flag for images only, so its value for sprites makes no difference
    // there.
    bars->fillAmount = kind != GrowImages;
    engine.RunFrame();
  }

  // What each bar shows: its fill, or how far it stands above its rest height.
  std::vector<float> Shown() const {
    std::vector<float> out;
    if (!bars->_uiList.empty()) {
      for (const auto& img : bars->_uiList)
        out.push_back(bars->fillAmount ? img->fillAmount : img->rectTransform()->sizeDelta().y - AudioVisualization2D::kBaseHeight);
    } else {
      for (const auto& sr : bars->_SpriteRendererList) out.push_back(AudioVisualization2D::SpriteHeight(*sr) - AudioVisualization2D::kBaseHeight);
    }
    return out;
  }

  // Swaps the clip on the one player the bars listen to, so a new signal takes over while the bars
  // stand wherever the last one left them.
  void Play(const std::vector<float>& mono) {
    auto clip = lb::AudioClip::Create("signal", static_cast<int>(mono.size()), 1, kRate);
    clip->SetData(mono, 0);
    player.SetClip(clip);
    player.Play();
  }
};

// Sums the sine waves without scaling or clamping: four parts of 0.5 can reach nearly 2.
std::vector<float> Tones(const std::vector<std::pair<double, float>>& parts, double seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  for (size_t f = 0; f < out.size(); ++f)
    for (auto [hz, amp] : parts) out[f] += amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(f) / kRate));
  return out;
}

// The bar a tone lights most, once each bar's weight (and the boost) is taken out.
int Loudest(const std::vector<float>& shown) {
  int best = 0;
  float top = -1;
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    // A full sample is clamped to 1 before the boost, so the level at 1 is the boost itself.
    const float boost = AudioVisualization2D::Level(i, 8, 50, 1);
    // Undoing weight and boost leaves a figure proportional to the raw sample. The height factor
    // of growing bars is the same for all eight and does not change which is largest.
    const float per = shown[static_cast<size_t>(i)] / (AudioVisualization2D::Weight(i, 8, 50) * boost);
    if (per > top) top = per, best = i;
  }
  return best;
}

TEST_F(Bars, AToneSweptAcrossTheBandsLightsItsOwnBarAndSilenceLetsThemFall) {
  for (Kind kind : {FillImages, GrowImages, Sprites}) {
    SCOPED_TRACE(kind);
    Make(kind);
    for (int bin = 1; bin <= 6; ++bin) {
      SCOPED_TRACE(bin);
      // The tone sits in the centre of its bin, 1125 Hz for bin 3, and its second outlasts the 30
      // frames. It is quiet because Loudest cannot undo a clamped level; even a sample of 0.04
      // gives only 0.43 under the largest weight.
      Play(Tones({{bin * kBinHz, 0.04f}}, 1));
      engine.RunFrames(30);
      const auto shown = Shown();
      EXPECT_EQ(Loudest(shown), bin);
      // Blackman-Harris keeps a tone out of bars three bands away.
      for (int i = 0; i < 8; ++i) {
        // The limit applies to weighted levels, so it is stricter than it looks: for bin 1, bar 4
        // weighs 10.75 against 3.625, and its raw sample must stay below about 3% of the tone's.
        if (std::abs(i - bin) >= 3) {
          EXPECT_LT(shown[static_cast<size_t>(i)], 0.1f * shown[static_cast<size_t>(bin)]) << i;
        }
      }
    }
    player.Stop();
    engine.RunFrames(60);
    for (float v : Shown()) EXPECT_NEAR(v, 0, 0.01f);
    lb::Destroy(root);
    // This frame lets the destroy take effect before the next kind builds its bars on the same
    // player.
    engine.RunFrame();
  }
}

TEST_F(Bars, OverAnySignalEveryBarMovesTowardItsLevelWithoutOvershootingAndStaysInRange) {
  // The fixed seed repeats the same signals on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> hz(20, 4000);
  std::uniform_real_distribution<float> amp(0, 0.5f);
  for (Kind kind : {FillImages, Sprites}) {
    Make(kind);
    for (int signal = 0; signal < 12; ++signal) {
      std::vector<std::pair<double, float>> parts;
      for (int k = 0; k < 1 + signal % 4; ++k) parts.emplace_back(hz(rng), amp(rng));
      // Half a second is 30 frames, so the signal lasts through the 20 frames watched below.
      Play(Tones(parts, 0.5));
      for (int frame = 0; frame < 20; ++frame) {
        // Bars are not reset between signals, so they may start above or below their new target
        // and both directions get checked.
        const auto before = Shown();
        engine.RunFrame();
        const auto after = Shown();
        for (int i = 0; i < 8; ++i) {
          const auto u = static_cast<size_t>(i);
          const float level = AudioVisualization2D::Level(i, 8, bars->LerpNum, bars->_samples[u]);
          // A fill ends at 1 even where the boost lifts bar 7's level to 5; a sprite follows the
          // level all the way.
          const float target = kind == FillImages ? std::min(level, 1.f) : level * AudioVisualization2D::kHeightPerLevel;
          // The new value must lie between the old one and the target: from 0.2 toward 0.8,
          // anything from 0.2 to 0.8 passes.
          EXPECT_LE(after[u], std::max(before[u], target) + 1e-4f) << signal << " bar " << i;
          EXPECT_GE(after[u], std::min(before[u], target) - 1e-4f) << signal << " bar " << i;
          EXPECT_GE(after[u], -1e-4f);
          EXPECT_LE(after[u], kind == FillImages ? 1.f : 5 * AudioVisualization2D::kHeightPerLevel);
        }
      }
    }
    lb::Destroy(root);
    engine.RunFrame();
  }
}

TEST_F(Bars, TheyStandStillUnlessSetToPlay) {
  Make(FillImages);
  bars->isPlay = false;
  Play(Tones({{3 * kBinHz, 0.2f}}, 1));
  engine.RunFrames(30);
  for (float v : Shown()) EXPECT_EQ(v, 0);
}

// A touch area on an overlay canvas with ripples from a counting template.
struct Ripples : ::testing::Test {
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.02}};
  lb::GameObject* canvas = lb::GameObject::CreateUI("Canvas");
  lb::GameObject* root = lb::GameObject::Create("GameManager");
  ClickEffect* effect = nullptr;
  int made = 0;
  Ripples() {
    // The pool outlives a test; ripples parked earlier would upset the count in made.
    ObjectPool::ResetForTests();
    canvas->AddComponent<lb::Canvas>();
    canvas->rectTransform()->SetSizeDelta({1080, 1920});
    lb::GameObject* area = lb::GameObject::CreateUI("ClickArea", canvas->transform());
    area->rectTransform()->SetAnchors({0, 0}, {1, 1});
    effect = area->AddComponent<ClickEffect>();
    effect->root = root->transform();
    effect->clickPrefab = [this](lb::Transform* parent) {
      ++made;
      return lb::GameObject::CreateUI("template", parent);
    };
    // The stretched area needs its laid-out size before a press can be turned into its local
    // units.
    lb::Canvas::ForceUpdateCanvases();
  }
  bool Parked(lb::GameObject* ripple) const {
    return !ripple->activeSelf() && ripple->transform()->parent() == root->transform();
  }
};

TEST_F(Ripples, ASecondPressWithinTwoSecondsParksTheFirstAndEachLivesTwoSecondsAtMost) {
  // The canvas centre is 540, 960, so this press lies at 100, -50 from it.
  effect->Press({540 + 100, 960 - 50});
  lb::GameObject* first = effect->clickEffect.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "clickEffect");
  EXPECT_EQ(first->transform()->parent(), effect->transform());
  EXPECT_NEAR(first->transform()->localPosition().x, 100, 0.5f);  // at the press, in the area's own units
  EXPECT_NEAR(first->transform()->localPosition().y, -50, 0.5f);
  engine.RunSeconds(1.5);
  EXPECT_TRUE(first->activeSelf());

  effect->Press({200, 300});
  lb::GameObject* second = effect->clickEffect.Get();
  EXPECT_NE(second, first);
  EXPECT_TRUE(Parked(first));
  EXPECT_EQ(effect->waitfordelete.Get(), second);
  // The first press's two seconds end here; the second ripple still has its own.
  engine.RunSeconds(1);
  EXPECT_TRUE(second->activeSelf());
  // The second ripple was pressed at 1.5 s and is due at 3.5 s; this run ends at 3.6 s.
  engine.RunSeconds(1.1);
  EXPECT_TRUE(Parked(second));
  EXPECT_EQ(effect->waitfordelete.Get(), nullptr);

  // Later presses take the parked ripples before making any.
  effect->Press({540, 960});
  effect->Press({540, 960});
  // The count has stood at 2 since the second press, as both parked ripples were there to be
  // taken.
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(effect->clickEffect->activeSelf());
}

TEST(CubeFaces, ATwentyFourVertexCubeTakesTheCellsAndAnyOtherMeshIsLeftAlone) {
  lb::Engine engine{lb::EngineConfig{.simulated = true}};
  struct Case {
    const char* name;
    std::shared_ptr<lb::Mesh> mesh;
    bool takes;
  } cases[] = {
      {"cube", lb::Mesh::Cube(), true},
      {"quad", lb::Mesh::Quad(), false},
      {"sphere", lb::Mesh::Sphere(), false},
      {"no mesh", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A capture for each case keeps one mesh's message from counting for the next.
    lb::LogCapture log;
    lb::GameObject* go = lb::GameObject::Create(c.name);
    auto* filter = go->AddComponent<lb::MeshFilter>();
    if (c.mesh) filter->SetSharedMesh(c.mesh);
    // This has to be a copy: the check below compares it with the same mesh after the component
    // has run.
    const std::vector<lb::Vector2> before = c.mesh ? c.mesh->uv : std::vector<lb::Vector2>{};
    go->AddComponent<uv>();
    engine.RunFrame();
    EXPECT_EQ(log.Contains("Script needs to be attached to built-in cube"), !c.takes);
    if (c.mesh) {
      EXPECT_EQ(c.mesh->uv, before);  // the shared mesh keeps its own coordinates either way
    }
    if (c.takes) {
      // The cube must get a mesh of its own, since writing into the shared one would change every
      // object that uses it.
      ASSERT_NE(filter->sharedMesh(), c.mesh);
      const auto& got = filter->sharedMesh()->uv;
      ASSERT_EQ(got.size(), 24u);
      EXPECT_EQ(got[9], (lb::Vector2{0.666f, 0}));
      EXPECT_EQ(got[20], (lb::Vector2{0.667f, 0.666f}));
      // Six cells of the lower two thirds: no coordinate reaches the top third.
      for (const auto& p : got) EXPECT_LE(p.y, 0.666f);
    } else {
      EXPECT_EQ(filter->sharedMesh(), c.mesh);
    }
  }
}

}  // namespace
