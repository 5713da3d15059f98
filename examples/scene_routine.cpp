// A scene with a routine: a scene is a named builder; a component's routine waits on game
// time, the next frame and a condition, and ends when its object goes with the scene.
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace {

int beats = 0;
bool left = false;

// Counts a beat every half second until the scene is left.
class Metronome : public lb::Component {
public:
  void Start() override { StartCoroutine(Beat()); }
  void OnDestroy() override { left = true; }

private:
  lb::Routine Beat() {
    co_await lb::NextFrame{};
    for (;;) {
      co_await lb::WaitForSeconds{0.5f};  // scaled time: a paused game (time scale 0) stops it
      ++beats;
      std::printf("beat %d at %.2f s\n", beats, lb::Time::time());
    }
  }
};

}  // namespace

int main() {
  // The simulated clock: fixed 1/60 s frames, no device, the same run every time.
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  lb::SceneManager::Register("Stage", [] { lb::GameObject::Create("metronome")->AddComponent<Metronome>(); });
  lb::SceneManager::Register("Empty", [] {});
  lb::SceneManager::LoadSceneImmediate("Stage");

  engine.RunSeconds(2.1);
  const int before = beats;
  // Loading another scene destroys the metronome at the end of the frame: its routine stops.
  lb::SceneManager::LoadScene("Empty");
  engine.RunSeconds(2);
  std::printf("%d beats, scene %s, metronome gone: %s\n", beats, lb::SceneManager::GetActiveScene().name.c_str(),
              left ? "yes" : "no");
  return before == 4 && beats == before && left ? 0 : 1;
}
