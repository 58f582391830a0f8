#pragma once
// Points of interest the camera rig flies to when the game has something new to show (a nest an
// upgrade just opened, the scenery of a new stage): one at a time, each held `hold` seconds before
// the rig goes back to what it followed (CameraController::Show). A point waits while any of
// `covers` shows (the window it was bought in, the screen's fader) and while another flight is
// under way or the rig follows nothing.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/view/camera_controller.h"

namespace game {

class CameraShows : public engine::Component {
 public:
  static constexpr float kHold = 1.5f;  // seconds

  engine::Ref<CameraController> rig;
  std::vector<engine::Ref<engine::GameObject>> covers;
  float hold = kHold;

  void Show(engine::Transform& target);
  void Show(const engine::Vector3& point);
  bool Waiting() const { return !waiting_.empty(); }

  void OnFrame() override;

 private:
  struct Stop {
    engine::Ref<engine::Transform> target;  // absent for a point
    engine::Vector3 point{0.0f};
  };
  std::vector<Stop> waiting_;
};

}  // namespace game
