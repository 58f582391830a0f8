#pragma once
// A fresh scene with the engine's global state reset: every test that runs frames starts here.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/random/random.h"
#include "engine/time/time.h"

namespace testing_support {

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    engine::ResetTime();
    engine::Input::Reset();
    engine::Random::Seed(1234);
    scene_ = std::make_unique<engine::Scene>("Test");
    engine::Scene::SetActive(scene_.get());
  }
  // The scene goes in TearDown, while members of the derived fixture are still alive for the
  // hooks that teardown runs.
  void TearDown() override {
    scene_.reset();
    engine::Scene::SetActive(nullptr);
    engine::ResetTime();
  }
  engine::Scene& scene() { return *scene_; }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) scene_->Frame(dt);
  }

 private:
  std::unique_ptr<engine::Scene> scene_;
};

}  // namespace testing_support
