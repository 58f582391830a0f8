#pragma once
// Asks the app's loop for 60 frames per second.
#include "engine/core/component.h"
#include "engine/time/time.h"

namespace game {

class UnlockFPS : public engine::Component {
 public:
  static constexpr int kTargetFrameRate = 60;
  void OnStart() override { engine::MutableTime().targetFrameRate = kTargetFrameRate; }
};

}  // namespace game
