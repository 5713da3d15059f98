// The sound manager with the packaged sound effects of this build, heard through the null
// audio device's recording.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/ui/selectable.h"
#include "music_fixture.h"
#include "game/music/sound_manager.h"
#include "tests/audio/audio_test_util.h"

namespace lbtest {
namespace {

// sound_ is borrowed from the singleton, not owned. The reset comes before Instance so that a test
// does not start with the sources of the one before it. Audio is shut down before the base class
// and its engine go.
class Sound : public MusicTest {
protected:
  Sound() : MusicTest(true) {
    lb::Audio::Init({});
    SoundManager::ResetForTests();
    sound_ = SoundManager::Instance();
    sound_->Init();
  }
  ~Sound() override { lb::Audio::Shutdown(); }

  // Effects are still loading when Init returns, so tests wait on this. The cast reaches every
  // effect as long as the enum runs from 0 without gaps.
  bool AllLoaded() {
    for (int i = 0; i < kSoundNameCount; ++i)
      if (!sound_->IsRegistered(static_cast<EnumSoundName>(i))) return false;
    return true;
  }
  // Peak level of what is heard over `frames` frames after `act`.
  float Heard(const std::function<void()>& act, int frames = 30) {
    const std::string path = (root_ / "heard.wav").string();
    EXPECT_TRUE(lb::Audio::StartRecording(path));
    act();
    // A frame is 1/60 s of simulated time, so the default 30 record half a second.
    engine_.RunFrames(frames);
    EXPECT_TRUE(lb::Audio::StopRecording());
    SF_INFO info;
    float peak = 0;
    for (float v : ReadSound(path, info)) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  SoundManager* sound_ = nullptr;
};

TEST_F(Sound, EveryEffectLoadsUnderItsNameAndIsHeard) {
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }, 600));
  EXPECT_EQ(sound_->audioSources.size(), static_cast<size_t>(kSoundNameCount));
  for (int i = 0; i < kSoundNameCount; ++i) {
    const auto e = static_cast<EnumSoundName>(i);
    EXPECT_GT(Heard([&] { sound_->PlayOneShot(e, 1.0f); }), 0.05f) << SoundName(e);
  }
  engine_.RunFrames(120);  // the last effect rings out
  EXPECT_EQ(Heard([] {}), 0.f) << "nothing plays unasked";
}

TEST_F(Sound, TheSameEffectTwiceOverlaps) {
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }, 600));
  const float once = Heard([&] { sound_->PlayOneShot(EnumSoundName::金币收集, 0.4f); });
  const float twice = Heard([&] {
    sound_->PlayOneShot(EnumSoundName::金币收集, 0.4f);
    sound_->PlayOneShot(EnumSoundName::金币收集, 0.4f);
  });
  // Two copies started together add up sample by sample and double the peak; a restart of the
  // first would give a ratio near 1. At 0.4 each, the sum stays within 0.8 of full scale and does
  // not clip.
  EXPECT_NEAR(twice / once, 2.0f, 0.2f);
}

TEST_F(Sound, AnEffectNotLoadedYetIsSilentNotAFault) {
  // Emptying the sources puts the manager in the state it has before an effect has loaded.
  sound_->audioSources.clear();
  EXPECT_EQ(Heard([&] { sound_->PlayOneShot(EnumSoundName::胜利结算, 1.0f); }, 2), 0.f);
}

TEST_F(Sound, TheMusicPlayerPlaysFromTheStartOrFromATime) {
  EXPECT_EQ(sound_->GetSouceTime(), 0.f);
  EXPECT_EQ(sound_->GetClipTotalTime(), 0.f);
  auto clip = lb::AudioClip::Create("EN001", 48000 * 10, 2, 48000);
  clip->SetData(Sine(220, 48000, 48000 * 10, 2, 0.3f), 0);
  sound_->AudioPlay(clip, true);
  engine_.RunSeconds(1.0);
  EXPECT_TRUE(sound_->CheckNowPlay());
  EXPECT_NEAR(sound_->GetSouceTime(), 1.0f, 0.02f);
  EXPECT_FLOAT_EQ(sound_->GetClipTotalTime(), 10.f);
  sound_->AudioClipBenginTime(clip, 4.0f);
  engine_.RunSeconds(0.5);
  // Starting at 4 s and playing for half a second gives 4.5.
  EXPECT_NEAR(sound_->GetSouceTime(), 4.5f, 0.02f);
  sound_->AudioPause();
  EXPECT_FALSE(sound_->CheckNowPlay());
  sound_->AudioUnPause();
  EXPECT_TRUE(sound_->CheckNowPlay());
  sound_->AudioStop();
  EXPECT_FALSE(sound_->CheckNowPlay());
}

TEST_F(Sound, ASubclipIsTheFirstSecondsOfTheClip) {
  const int rate = 44100;
  auto clip = lb::AudioClip::Create("EN002", rate * 4, 2, rate);
  clip->SetData(Sine(330, rate, rate * 4, 2), 0);
  // Asking for 5 s of a 4 s clip hands back the same clip object, not a copy.
  EXPECT_EQ(SoundManager::MakeSubclip(clip, 5.f), clip);
  auto sub = SoundManager::MakeSubclip(clip, 2.5f);
  ASSERT_NE(sub, clip);
  EXPECT_EQ(sub->name(), "EN002");
  EXPECT_EQ(sub->channels(), 2);
  EXPECT_EQ(sub->frequency(), rate);
  // 2.5 s at 44100 Hz are 110250 samples per channel.
  EXPECT_EQ(sub->samples(), static_cast<int>(2.5 * rate));
  std::vector<float> a(2 * 100), b(2 * 100);
  // The offset counts samples per channel, while the buffer holds both channels: 200 floats are
  // the last 100 samples, from 110150 on.
  clip->GetData(a, sub->samples() - 100);
  sub->GetData(b, sub->samples() - 100);
  EXPECT_EQ(a, b);
}

TEST_F(Sound, ClickToolsSoundOnPressAndOnSwitchingOn) {
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(); }, 600));
  auto* buttonObject = lb::GameObject::CreateUI("Button");
  auto* button = buttonObject->AddComponent<lb::Button>();
  buttonObject->AddComponent<SoundButtonTool>();
  EXPECT_GT(Heard([&] { button->onClick.Invoke(); }), 0.01f);

  auto* toggleObject = lb::GameObject::CreateUI("Toggle");
  auto* toggle = toggleObject->AddComponent<lb::Toggle>();
  // Starts the toggle switched off without telling listeners, so that switching it on below is a
  // real change.
  toggle->SetIsOnWithoutNotify(false);
  toggleObject->AddComponent<SoundToggleTool>();
  EXPECT_GT(Heard([&] { toggle->SetIsOn(true); }), 0.01f);
  // An exact zero also needs the sound of switching on to have ended within its own half second.
  EXPECT_EQ(Heard([&] { toggle->SetIsOn(false); }), 0.f);
}

}  // namespace
}  // namespace lbtest
