#pragma once
// Scenes are named builder functions. Loading happens between frames: objects that do not
// survive scene loads are destroyed, then the builder fills the new scene.
#include <functional>
#include <string>
#include <vector>

namespace lb {

struct Scene {
  std::string name;
  int handle = 0;
  bool IsValid() const { return handle > 0; }
};

class SceneManager {
public:
  using Builder = std::function<void()>;
  static void Register(const std::string& name, Builder builder);
  static bool IsRegistered(const std::string& name);
  // Takes effect at the end of the current frame; the last request of a frame wins.
  static void LoadScene(const std::string& name);
  // Builds the scene now (before the first frame, or from tests between frames).
  static bool LoadSceneImmediate(const std::string& name);
  static Scene GetActiveScene();
  static bool IsLoadPending();
  // Called after every load, with the new scene.
  static int AddSceneLoaded(std::function<void(const Scene&)> fn);
  static void RemoveSceneLoaded(int id);
  static void ResetForTests();
};

}  // namespace lb
