#pragma once
// The buyers as a group: one assigned to each sale place, the rest strolling the road in the order
// they became free. When a buyer takes an animal, the stroller at the head of the queue is called to
// the empty place and the buyer jogs off to the road and joins the queue.
#include <deque>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class SellFarmRayPlane;
class Visitor;

class VisitorsManager : public engine::Component {
 public:
  static constexpr float kLeaveSpeed = 1.2f;

  // ---- scene set-up ----
  // Every visitor; the first ones, one per sale place, start at the places. There should be more
  // visitors than places, so a sale always finds someone to call.
  void SetVisitors(const std::vector<Visitor*>& visitors);
  void SetFarmPlaces(const std::vector<SellFarmRayPlane*>& places);
  // The road points, walked in order and wrapping around.
  void SetRoadPlaces(const std::vector<engine::Transform*>& road);

  // Sends a free visitor along the road from road point `index` (modulo the count). With
  // `firstSkip` the first leg keeps the visitor's look.
  void MoveVisitor(Visitor* visitor, int index, bool firstSkip = false);
  // A buyer took its animal: subscribed to every visitor's OnAnimalTaken.
  void AnimalTaken(Visitor* visitor);

  const std::deque<engine::Ref<Visitor>>& FreeVisitors() const { return _freeVisitors; }
  const std::vector<engine::Ref<SellFarmRayPlane>>& FarmPlaces() const { return _farmPlaces; }

  void OnStart() override;

 private:
  engine::Ref<Visitor> PopFree();

  std::vector<engine::Ref<Visitor>> _visitors;
  std::vector<engine::Ref<SellFarmRayPlane>> _farmPlaces;
  std::vector<engine::Ref<engine::Transform>> _roadPlaces;
  std::deque<engine::Ref<Visitor>> _freeVisitors;
  int _legDepth = 0;  // legs started inside one another's arrival, within one call
};

}  // namespace game
