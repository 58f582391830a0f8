#pragma once
// A scene with a MovementSystem and one object to move, driven by chosen frame times. `frame`
// counts the frames run since the fixture started, so a callback can record when it ran (0 means
// inside the start call).
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/time/time.h"
#include "game/services/movement_system.h"
#include "tests/support/scene_fixture.h"

namespace services_test {

class MovementTest : public testing_support::SceneTest {
 public:
  // Public so that table-driven cases can drive the fixture from free lambdas.
  using SceneTest::scene;

  MovementTest() {
    service = scene().CreateObject("Services")->AddComponent<game::MovementSystem>();
    mover = &scene().CreateObject("Mover")->transform();
  }

  game::MovementSystem& ms() { return *service; }
  // The frame time the start call sees is the one of the last frame; set it as a frame would.
  void SetFrameTime(float dt) {
    frameTime = dt;
    engine::MutableTime().delta = dt;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      scene().Frame(frameTime);
    }
  }
  // A callback that records the frame it ran in.
  game::MovementSystem::Action Record(int* at, int* calls) {
    return [this, at, calls] {
      *at = frame;
      ++*calls;
    };
  }

  game::MovementSystem* service = nullptr;
  engine::Transform* mover = nullptr;
  float frameTime = 1.0f / 60.0f;
  int frame = 0;
};

}  // namespace services_test
