/*
 * Maps scene names to builder functions and swaps the active scene. LoadScene() only records a
 * name; ProcessPendingSceneLoad() later hands it to LoadSceneImmediate(), which clears the world,
 * sets the new active scene, runs the builder and then tells the listeners.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

#include <map>
#include <optional>

namespace lb {
namespace {
struct SceneState {
  std::map<std::string, SceneManager::Builder> builders;
  std::optional<std::string> pending;
  std::vector<std::pair<int, std::function<void(const Scene&)>>> loaded;
  int nextHandle = 2;
  int nextListener = 1;
};
// Created on first call, so registration also works during static initialisation.
SceneState& S() {
  static SceneState s;
  return s;
}
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }
bool SceneManager::IsRegistered(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
  if (!IsRegistered(name)) {
    Log::Error("Scene \"{0}\" is not registered", name);
    return;
  }
  S().pending = name;
}

bool SceneManager::LoadSceneImmediate(const std::string& name) {
  auto it = S().builders.find(name);
  if (it == S().builders.end()) {
    Log::Error("Scene \"{0}\" is not registered", name);
    return false;
  }
  // Reached only once the name is found, so an unknown scene leaves the current one untouched.
  World::DestroyForSceneLoad();
  World::ActiveScene() = Scene{name, S().nextHandle++};
  Builder builder = it->second;  // a copy: the builder may register scenes
  builder();
  Scene now = World::ActiveScene();
  // Iterates over a copy because a listener may add or remove listeners; one removed during the
  // pass is still called this time.
  auto listeners = S().loaded;
  for (auto& [id, fn] : listeners) fn(now);
  return true;
}

Scene SceneManager::GetActiveScene() { return World::ActiveScene(); }
bool SceneManager::IsLoadPending() { return S().pending.has_value(); }

int SceneManager::AddSceneLoaded(std::function<void(const Scene&)> fn) {
  int id = S().nextListener++;
  S().loaded.emplace_back(id, std::move(fn));
  return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
  auto& l = S().loaded;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->first == id) { l.erase(it); return; }
}

void SceneManager::ResetForTests() { S() = SceneState{}; }

// Called by the engine at the end of a frame.
void ProcessPendingSceneLoad() {
  if (!S().pending) return;
  std::string name = *S().pending;
  // Cleared before loading, so a LoadScene() made by the builder or a listener stays pending for
  // the next pass.
  S().pending.reset();
  SceneManager::LoadSceneImmediate(name);
}

}  // namespace lb
