#include "game/view/camera_shows.h"

namespace game {

void CameraShows::Show(engine::Transform& target) { waiting_.push_back({&target, target.position()}); }

void CameraShows::Show(const engine::Vector3& point) { waiting_.push_back({{}, point}); }

void CameraShows::OnFrame() {
  if (waiting_.empty()) return;
  CameraController* camera = rig.get();
  // Still on the way or holding: the rig follows nothing until the show hands it back.
  if (!camera || !camera->FollowingTarget) return;
  for (const auto& cover : covers)
    if (const engine::GameObject* c = cover.get(); c && c->activeInHierarchy()) return;
  const Stop stop = waiting_.front();
  waiting_.erase(waiting_.begin());
  if (engine::Transform* target = stop.target.get())
    camera->Show(*target, hold);
  else
    camera->Show(stop.point, hold);
}

}  // namespace game
