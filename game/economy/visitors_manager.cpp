/*
 * Keeps two groups of buyers going: those standing at sale places and those in _freeVisitors, who
 * walk the road in endless legs. OnStart fills the places, queues everybody else and subscribes to
 * each visitor's purchase. AnimalTaken then swaps the groups' members, calling the head of the
 * queue to the emptied place and sending the buyer back to the road. Each leg's arrival callback
 * starts the next one through MoveVisitor, so a walk goes on until it is killed or a road point is
 * missing.
 */
#include "game/economy/visitors_manager.h"

#include <cstddef>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/visitor.h"
#include "game/services/movement_system.h"

namespace game {
namespace {

using engine::Vector3;

// The place's own marker wins; without one the visitor stands at the place object itself.
Vector3 StandingSpot(const SellFarmRayPlane& place) {
  if (const engine::Transform* spot = place.Place.get()) return spot->position();
  return place.transform().position();
}

void KillMove(Visitor& visitor) {
  if (MovementSystem* movement = MovementSystem::instance) movement->KillPositionTask(visitor.transform());
}

}  // namespace

void VisitorsManager::SetVisitors(const std::vector<Visitor*>& visitors) {
  _visitors.clear();
  for (Visitor* v : visitors) _visitors.emplace_back(v);
}

void VisitorsManager::SetFarmPlaces(const std::vector<SellFarmRayPlane*>& places) {
  _farmPlaces.clear();
  for (SellFarmRayPlane* p : places) _farmPlaces.emplace_back(p);
}

void VisitorsManager::SetRoadPlaces(const std::vector<engine::Transform*>& road) {
  _roadPlaces.clear();
  for (engine::Transform* t : road) _roadPlaces.emplace_back(t);
}

void VisitorsManager::OnStart() {
  _freeVisitors.clear();
  // Equal numbers are warned about as well: with one visitor at each place, the queue starts
  // empty.
  if (_visitors.size() <= _farmPlaces.size()) {
    engine::LogWarning("visitors", std::to_string(_visitors.size()) + " visitors for " +
                                       std::to_string(_farmPlaces.size()) +
                                       " sale places: a sale may find nobody to call");
  }
  // Place i gets visitor i. If either is gone the pair is skipped, and the later ones do not move
  // up.
  for (std::size_t i = 0; i < _farmPlaces.size() && i < _visitors.size(); ++i) {
    SellFarmRayPlane* place = _farmPlaces[i].get();
    Visitor* visitor = _visitors[i].get();
    if (!place || !visitor) continue;
    place->CurrentVisitor = visitor;
    visitor->MoveToFarm(StandingSpot(*place));
  }
  engine::Ref<VisitorsManager> self(this);
  for (std::size_t i = 0; i < _visitors.size(); ++i) {
    Visitor* visitor = _visitors[i].get();
    if (!visitor) continue;
    // Strollers are subscribed as well as those at the places, since a stroller becomes a buyer
    // once it is called.
    visitor->OnAnimalTaken.Subscribe([self](Visitor* buyer) {
      if (VisitorsManager* m = self.get()) m->AnimalTaken(buyer);
    });
    // Busy() is true for the visitors the loop above has just sent to a place, so that loop has to
    // run first.
    if (!visitor->Busy()) {
      _freeVisitors.emplace_back(visitor);
      // Using the list position as the road point spreads the strollers out: visitors 3 and 4 on a
      // road of 4 points start toward points 3 and 0.
      MoveVisitor(visitor, static_cast<int>(i));
    }
  }
}

void VisitorsManager::MoveVisitor(Visitor* visitor, int index, bool firstSkip) {
  if (!visitor) return;
  const int count = static_cast<int>(_roadPlaces.size());
  if (count == 0) {
    engine::LogWarning("visitors", "no road points: " + visitor->gameObject()->name() + " stays where it is");
    return;
  }
  // A road whose points all lie where the visitor stands would arrive at every leg inside the call
  // and walk on for ever within one frame: after one round it stays put.
  if (_legDepth > count) return;
  // The second modulo brings negative indexes into range: with 5 points, -1 becomes 4, and 7
  // becomes 2.
  const int at = ((index % count) + count) % count;
  const engine::Transform* point = _roadPlaces[static_cast<std::size_t>(at)].get();
  if (!point) {
    engine::LogWarning("visitors", "road point " + std::to_string(at) + " is gone: " +
                                       visitor->gameObject()->name() + " stays where it is");
    return;
  }
  engine::Ref<VisitorsManager> self(this);
  engine::Ref<Visitor> walker(visitor);
  // Counts only legs nested in one call, as an arrival on a later frame finds it back at 0. With 3
  // road points, legs can start at depths 0 to 3, and the call made at depth 4 returns.
  ++_legDepth;
  visitor->MoveTo(
      point->position(),
      [self, walker, at] {
        VisitorsManager* m = self.get();
        Visitor* v = walker.get();
        if (!m || !v) return;
        // The next leg starts before the drop-off, so it still starts jogging.
        m->MoveVisitor(v, at + 1, false);
        // Does nothing for a visitor with empty hands, so every leg can end with it.
        v->DropCarried();
      },
      Visitor::kWalkSpeed, "Walk", !firstSkip);
  --_legDepth;
}

// Takes the longest-waiting visitor off the queue, discarding destroyed ones on the way. The
// result is empty when nobody is left.
engine::Ref<Visitor> VisitorsManager::PopFree() {
  while (!_freeVisitors.empty()) {
    engine::Ref<Visitor> head = _freeVisitors.front();
    _freeVisitors.pop_front();
    if (head) return head;
  }
  return {};
}

// Relies on the sale having cleared the place's CurrentVisitor before the event is raised;
// otherwise the place does not count as empty.
void VisitorsManager::AnimalTaken(Visitor* buyer) {
  if (!buyer) return;
  // The place the sale has just emptied: the last one without a visitor.
  SellFarmRayPlane* place = nullptr;
  for (std::size_t i = _farmPlaces.size(); i-- > 0;) {
    SellFarmRayPlane* p = _farmPlaces[i].get();
    if (p && !p->CurrentVisitor) {
      place = p;
      break;
    }
  }
  if (place) {
    // The replacement is taken before the buyer joins the queue below, so a buyer is never called
    // straight back to the place it is leaving.
    if (engine::Ref<Visitor> next = PopFree()) {
      next->StopAllRoutines();
      KillMove(*next);
      next->MoveToFarm(StandingSpot(*place));
      place->CurrentVisitor = next;
    } else {
      engine::LogWarning("visitors", "nobody free to call to " + place->gameObject()->name());
    }
  }

  // The buyer steps back, then jogs to a random road point, and from there all free visitors are
  // spread over the road again.
  buyer->StopAllRoutines();
  _freeVisitors.emplace_back(buyer);
  engine::Ref<VisitorsManager> self(this);
  engine::Ref<Visitor> leaving(buyer);
  // Sends free visitor k to road point k, so three of them head for points 0, 1 and 2. The buyer
  // is normally in the queue itself and gets a leg here too. Its animal is dropped only after
  // that, because MoveTo picks "Jog" by what is being carried. Looks are kept, as these visitors
  // are redirected in mid-walk.
  auto reachedRoad = [self, leaving] {
    VisitorsManager* m = self.get();
    if (!m) return;
    for (std::size_t k = 0; k < m->_freeVisitors.size(); ++k) {
      Visitor* v = m->_freeVisitors[k].get();
      if (!v) continue;
      KillMove(*v);
      m->MoveVisitor(v, static_cast<int>(k), true);
    }
    if (Visitor* v = leaving.get()) v->DropCarried();
  };
  auto steppedBack = [self, leaving, reachedRoad] {
    VisitorsManager* m = self.get();
    Visitor* v = leaving.get();
    if (!m || !v) return;
    if (m->_roadPlaces.empty()) {
      engine::LogWarning("visitors", "no road points: " + v->gameObject()->name() + " stays where it is");
      return;
    }
    // The upper bound is exclusive, so the pick is always a valid index; the list was checked for
    // being empty just above.
    const int pick = engine::Random::Range(0, static_cast<int>(m->_roadPlaces.size()));
    const engine::Transform* point = m->_roadPlaces[static_cast<std::size_t>(pick)].get();
    if (!point) return;
    v->MoveTo(point->position(), reachedRoad, kLeaveSpeed, "Jog", false);
  };
  // The step back is one unit along the world's negative z, whichever way the buyer faces: from z
  // = 10 to z = 9.
  buyer->MoveTo(buyer->transform().position() - Vector3(0.0f, 0.0f, 1.0f), steppedBack, kLeaveSpeed, "Jog", false);
}

}  // namespace game
