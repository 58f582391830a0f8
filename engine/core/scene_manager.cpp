#include "engine/core/scene_manager.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {
struct Entry {
  std::string name;
  SceneManager::Builder builder;
};
struct State {
  std::vector<Entry> registry;
  std::unique_ptr<Scene> loaded;  // owned; Scene::Active() names it between frames
  std::optional<int> pending;
  bool pendingUnload = false;  // asked for during a frame: the scene goes once that frame is over
  bool starting = false;       // a fresh scene's starts are running: loads and unloads wait for them
};
State& S() {
  static State s;
  return s;
}

int IndexOf(std::string_view name) {
  auto& r = S().registry;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i].name == name) return static_cast<int>(i);
  return -1;
}

// A boot scene that loads the next one from its start, and that one's, chain within one call; a
// scene that keeps reloading itself from its start gets one load per frame past this many.
constexpr int kMaxChainedLoads = 8;

bool Busy(const State& s) { return s.starting || (s.loaded && s.loaded->inFrame()); }

void LoadNow(int index) {
  State& s = S();
  for (int chained = 0;; ++chained) {
    // The old scene goes completely before the new one is built: singletons of the new scene then
    // register over nothing stale.
    s.loaded.reset();
    Scene::SetActive(nullptr);
    auto scene = std::make_unique<Scene>(s.registry[static_cast<std::size_t>(index)].name);
    scene->SetBuildIndex(index);
    Scene::SetActive(scene.get());
    s.loaded = std::move(scene);
    {
      Scene::Batch batch(*s.loaded);
      s.registry[static_cast<std::size_t>(index)].builder(*s.loaded);
    }
    // Everything starts before anything is drawn: the first picture of a scene is of its built
    // state, and the first input after a load reaches the scene that was loaded.
    s.starting = true;
    s.loaded->RunPendingStarts();
    s.starting = false;
    if (std::exchange(s.pendingUnload, false)) {
      s.pending.reset();
      s.loaded.reset();
      Scene::SetActive(nullptr);
      return;
    }
    if (!s.pending || chained + 1 >= kMaxChainedLoads) return;
    index = *s.pending;
    s.pending.reset();
  }
}
}  // namespace

void SceneManager::Register(std::string name, Builder builder) {
  int i = IndexOf(name);
  if (i >= 0) {
    S().registry[static_cast<std::size_t>(i)].builder = std::move(builder);
    return;
  }
  S().registry.push_back({std::move(name), std::move(builder)});
}

void SceneManager::ClearRegistry() { S().registry.clear(); }
bool SceneManager::Has(std::string_view name) { return IndexOf(name) >= 0; }

bool SceneManager::LoadByIndex(int index) {
  State& s = S();
  if (index < 0 || index >= static_cast<int>(s.registry.size())) {
    LogError("scene", "no scene with build index " + std::to_string(index));
    return false;
  }
  if (Busy(s)) {
    s.pending = index;
  } else {
    LoadNow(index);
  }
  return true;
}

bool SceneManager::Load(std::string_view name) {
  int i = IndexOf(name);
  if (i < 0) {
    LogError("scene", "no scene named \"" + std::string(name) + "\"");
    return false;
  }
  return LoadByIndex(i);
}

bool SceneManager::Reload() {
  if (!S().loaded) return false;
  return LoadByIndex(S().loaded->buildIndex());
}

Scene* SceneManager::Active() { return Scene::Active(); }

void SceneManager::Frame(float dt) {
  State& s = S();
  if (!s.loaded) return;
  s.loaded->Frame(dt);
  if (std::exchange(s.pendingUnload, false)) {
    Unload();
    return;
  }
  if (s.pending) {
    int i = *s.pending;
    s.pending.reset();
    LoadNow(i);
  }
}

void SceneManager::Unload() {
  State& s = S();
  s.pending.reset();
  if (Busy(s)) {
    s.pendingUnload = true;
    return;
  }
  s.pendingUnload = false;
  s.loaded.reset();
  Scene::SetActive(nullptr);
}

}  // namespace engine
