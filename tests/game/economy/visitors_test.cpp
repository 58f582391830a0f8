// Buyers: who stands at which sale place, who strolls where, what a sale does to the buyer, the
// called visitor and the queue, and how a waiting buyer follows animals.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "game/core/animal_body.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/visitor.h"
#include "game/economy/visitors_manager.h"
#include "game/farm/animal_mating.h"
#include "game/farm/animal_moving.h"
#include "game/scenes/sale_builder.h"
#include "game/services/movement_system.h"
#include "tests/support/farm_fixture.h"

namespace {

namespace math = engine::math;
using engine::Vector3;
using game::Visitor;

// Thirty frames make a second, which is how the frame counts below translate into time.
constexpr float kDt = 1.0f / 30.0f;
constexpr float kRoadRadius = 12.0f;

class VisitorsTest : public testing_support::FarmTest {
 protected:
  VisitorsTest() { scene().CreateObject("Movement")->AddComponent<game::MovementSystem>(); }

  // Sale places in a row at z = 6, each buyer's spot one unit behind; road points on a circle round
  // the origin, so every leg has a direction of its own; every visitor starts at the origin.
  void Build(int placeCount, int visitorCount, int roadCount) {
    for (int p = 0; p < placeCount; ++p) {
      engine::GameObject* o = scene().CreateObject("Place " + std::to_string(p));
      // Places 0, 1 and 2 stand at x = -3, 0 and 3. With the spot's local offset the buyer of
      // place 0 waits at (-3, 0, 7).
      o->transform().SetPosition({-3.0f + 3.0f * static_cast<float>(p), 0.0f, 6.0f});
      engine::GameObject* spot = scene().CreateObject("Spot", &o->transform());
      spot->transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
      auto* place = o->AddComponent<game::SellFarmRayPlane>();
      place->Place = &spot->transform();
      places.push_back(place);
    }
    for (int k = 0; k < roadCount; ++k) {
      // Point 0 lies straight ahead at (0, 0, 12) and the next ones turn toward +x. Seven points
      // are about 51 degrees apart as seen from the origin.
      const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(roadCount);
      engine::GameObject* o = scene().CreateObject("Road " + std::to_string(k));
      o->transform().SetPosition({kRoadRadius * std::sin(a), 0.0f, kRoadRadius * std::cos(a)});
      road.push_back(&o->transform());
    }
    for (int v = 0; v < visitorCount; ++v) {
      visitors.push_back(game::BuildVisitorFigure(scene(), nullptr, v)->GetComponent<Visitor>());
    }
    manager = scene().CreateObject("VisitorsManager")->AddComponent<game::VisitorsManager>();
    // The lists are handed over before a frame runs, and their order matters: visitor i is
    // expected at place i, and the rest queue in list order.
    manager->SetVisitors(visitors);
    manager->SetFarmPlaces(places);
    manager->SetRoadPlaces(road);
  }

  // Rounds to the nearest frame, because the division may land just under a whole number and a
  // plain cast would then drop a frame.
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }

  // Runs one frame and tells, per visitor, the road point it walked straight toward (-1 for none).
  std::vector<int> Headings() {
    std::vector<Vector3> before;
    for (Visitor* v : visitors) before.push_back(v->transform().position());
    Frames(1, kDt);
    std::vector<int> out;
    for (std::size_t i = 0; i < visitors.size(); ++i) {
      const Vector3 step = visitors[i]->transform().position() - before[i];
      int best = -1;
      for (std::size_t k = 0; k < road.size() && math::Magnitude(step) > 1e-4f; ++k) {
        const Vector3 to = road[k]->position() - before[i];
        if (glm::dot(math::Normalized(step), math::Normalized(to)) > 0.999f) best = static_cast<int>(k);
      }
      out.push_back(best);
    }
    return out;
  }

  // Copies the free visitors out as plain pointers, in order, so a test can compare the whole
  // queue at once.
  std::vector<Visitor*> Queue() const {
    std::vector<Visitor*> out;
    for (const auto& v : manager->FreeVisitors()) out.push_back(v.get());
    return out;
  }

  Vector3 Spot(int place) const { return places[static_cast<std::size_t>(place)]->Place->position(); }
  bool AtSpot(const Visitor* v, int place) const {
    return math::Distance(v->transform().position(), Spot(place)) < 1e-3f;
  }

  // What a sale does on the buyer's side: the place loses its visitor, who takes the animal.
  Visitor* Sell(int place, game::AnimalMating* animal) {
    game::SellFarmRayPlane* p = places[static_cast<std::size_t>(place)];
    Visitor* buyer = p->CurrentVisitor.get();
    p->CurrentVisitor = nullptr;
    buyer->TakeAnimal(animal->gameObject()->GetComponent<game::AnimalBody>());
    return buyer;
  }

  // Requires at least one trigger so far, since back() on an empty history is undefined.
  static const std::string& LastTrigger(const Visitor* v) {
    return v->gameObject()->GetComponent<engine::Animator>()->triggerHistory().back();
  }
  // Exact comparison is enough because the colours are read back, not computed. Alpha is left out.
  static bool Same(const engine::Color& a, const engine::Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
  static engine::Color Look(const Visitor* v) {
    return v->gameObject()->GetComponentInChildren<engine::MeshRenderer>()->materials[0].color;
  }

  std::vector<game::SellFarmRayPlane*> places;
  std::vector<engine::Transform*> road;
  std::vector<Visitor*> visitors;
  game::VisitorsManager* manager = nullptr;
};

struct DispatchCase {
  int places, visitors, road;
};

TEST_F(VisitorsTest, StartSendsOneVisitorToEachPlaceAndTheRestAlongTheRoad) {
  // The second case has fewer road points than visitors, so the strollers' points wrap round:
  // visitors 3 and 4 get points 1 and 0.
  for (DispatchCase c : {DispatchCase{3, 5, 5}, DispatchCase{3, 5, 2}, DispatchCase{2, 3, 7}, DispatchCase{1, 4, 3}}) {
    SCOPED_TRACE(std::to_string(c.places) + " places, " + std::to_string(c.visitors) + " visitors, " +
                 std::to_string(c.road) + " road points");
    // Build appends to these lists, so leftovers from the last round would shift the indices.
    places.clear();
    road.clear();
    visitors.clear();
    Build(c.places, c.visitors, c.road);
    // Taken on the first frame, while the visitors still set out from the origin, where the road
    // directions are far apart.
    const std::vector<int> headings = Headings();
    std::vector<Visitor*> expectedQueue;
    for (int i = 0; i < c.visitors; ++i) {
      Visitor* v = visitors[static_cast<std::size_t>(i)];
      if (i < c.places) {
        EXPECT_TRUE(v->Busy()) << "visitor " << i;
        EXPECT_EQ(places[static_cast<std::size_t>(i)]->CurrentVisitor.get(), v);
        EXPECT_EQ(LastTrigger(v), "Walk");
      } else {
        EXPECT_FALSE(v->Busy()) << "visitor " << i;
        EXPECT_EQ(headings[static_cast<std::size_t>(i)], i % c.road) << "visitor " << i;
        expectedQueue.push_back(v);
      }
    }
    EXPECT_EQ(Queue(), expectedQueue);
    Run(2.0f);  // speed 6 covers the 7 units or so to any place
    for (int i = 0; i < c.places; ++i) EXPECT_TRUE(AtSpot(visitors[static_cast<std::size_t>(i)], i)) << i;
    // The round removes its own objects and runs a frame, so that old visitors and places do not
    // mix with those of the next one.
    for (Visitor* v : visitors) scene().Destroy(v->gameObject());
    scene().Destroy(manager->gameObject());
    for (auto* p : places) scene().Destroy(p->gameObject());
    for (auto* r : road) scene().Destroy(r->gameObject());
    Frames(1, kDt);
  }
}

TEST_F(VisitorsTest, ASaleCallsTheHeadOfTheQueueAndTheBuyerRejoinsTheRoadCarryingTheAnimal) {
  // Visitors 0 to 2 get the places, so 3 and 4 stroll and the queue is 3, 4.
  Build(3, 5, 7);
  Run(2.0f);
  ASSERT_TRUE(AtSpot(visitors[0], 0));
  game::AnimalMating* animal = AddAnimal({-3.0f, 0.0f, 4.0f});
  Frames(1, kDt);
  // A Ref tests false once its object is destroyed, which lets the end of the test ask whether the
  // animal is gone. A raw pointer could not tell.
  engine::Ref<engine::GameObject> sold = animal->gameObject();
  auto* body = animal->gameObject()->GetComponent<game::AnimalBody>();

  Visitor* buyer = Sell(0, animal);
  ASSERT_EQ(buyer, visitors[0]);
  EXPECT_EQ(places[0]->CurrentVisitor.get(), visitors[3]) << "the head of the queue is called";
  EXPECT_TRUE(visitors[3]->Busy());
  // From 3, 4 the head leaves and the buyer is added at the end: 4, 0.
  EXPECT_EQ(Queue(), (std::vector<Visitor*>{visitors[4], buyer})) << "the buyer queues behind the strollers";
  EXPECT_FALSE(buyer->Busy());
  EXPECT_EQ(LastTrigger(buyer), "Jog");
  Frames(1, kDt);
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->GetComponent<game::AnimalMating>(), nullptr) << "off the farm";
  EXPECT_EQ(sold->GetComponent<game::AnimalMoving>(), nullptr);
  EXPECT_EQ(sold->layer(), 0);
  EXPECT_EQ(sold->GetComponent<engine::Animator>()->state(), "Egg");
  EXPECT_TRUE(sold->GetComponent<engine::Rigidbody>()->isKinematic);

  Run(2.0f);
  EXPECT_EQ(buyer->Carried(), body) << "sunk, then carried";
  EXPECT_EQ(sold->transform().parent(), &buyer->transform());

  // Follow the buyer until it reaches the road: its animal goes, and the whole queue is spread over
  // the road from point 0 in queue order, without new looks.
  std::optional<std::vector<int>> after;
  int reachedPoint = -1;
  // At most 40 seconds; the loop ends on the first frame after which the buyer carries nothing.
  for (int frame = 0; frame < 40 * 30 && !after; ++frame) {
    // Sampled before each frame, so the comparison covers exactly the frame in which the animal is
    // dropped.
    const engine::Color looks[2] = {Look(visitors[4]), Look(buyer)};
    Frames(1, kDt);
    if (buyer->Carried()) continue;
    // Where it reached the road: it has taken at most one step of its next leg since.
    for (std::size_t k = 0; k < road.size(); ++k)
      if (math::Distance(buyer->transform().position(), road[k]->position()) < 0.1f) reachedPoint = static_cast<int>(k);
    EXPECT_EQ(LastTrigger(buyer), "Jog") << "the leg starting at the drop-off still jogs";
    EXPECT_TRUE(Same(Look(visitors[4]), looks[0]));
    EXPECT_TRUE(Same(Look(buyer), looks[1]));
    after = Headings();
  }
  ASSERT_TRUE(after) << "the buyer never reached the road";
  // Visitor 4 is first in the queue and gets point 0; the buyer is second and gets point 1.
  EXPECT_EQ((*after)[4], 0);
  EXPECT_EQ((*after)[0], reachedPoint == 1 ? 2 : 1) << "a buyer already on point 1 walks on to 2";
  EXPECT_FALSE(sold) << "the sold animal is gone once the buyer is on the road";
  EXPECT_EQ(places[0]->CurrentVisitor.get(), visitors[3]);
  EXPECT_TRUE(AtSpot(visitors[3], 0));
}

TEST_F(VisitorsTest, ABuyerCalledBackWhileLeavingStaysAtItsPlace) {
  Build(1, 2, 7);
  Run(2.0f);
  game::AnimalMating* first = AddAnimal({-3.0f, 0.0f, 4.0f});
  game::AnimalMating* second = AddAnimal({3.0f, 0.0f, 4.0f});
  Frames(1, kDt);
  engine::Ref<engine::GameObject> firstSold = first->gameObject();

  // Visitor 1 is called to the place and visitor 0, leaving with the animal, becomes the whole
  // queue.
  Visitor* leaving = Sell(0, first);
  Run(0.5f);  // still stepping back, animal in hand or sinking
  ASSERT_FALSE(leaving->Busy());
  // The called visitor buys while still on its way; the leaving one is the only one free.
  Visitor* second_buyer = Sell(0, second);
  ASSERT_NE(second_buyer, leaving);
  EXPECT_EQ(places[0]->CurrentVisitor.get(), leaving);
  Frames(1, kDt);
  EXPECT_FALSE(firstSold) << "the animal it carried is dropped when it is called";

  // Its stepping back and its walk to the road were pending: neither may take it away again.
  for (int frame = 0; frame < 40 * 30; ++frame) {
    Frames(1, kDt);
    ASSERT_TRUE(leaving->Busy()) << "frame " << frame;
  }
  EXPECT_TRUE(AtSpot(leaving, 0));
  EXPECT_EQ(Queue(), (std::vector<Visitor*>{second_buyer}));
}

TEST_F(VisitorsTest, ABuyerSoldToJustAfterArrivingKeepsJogging) {
  Build(1, 2, 7);
  // Stops on the first frame at the spot, so the sale falls within the half second before the pose
  // would freeze.
  for (int frame = 0; frame < 120 && !AtSpot(visitors[0], 0); ++frame) Frames(1, kDt);
  ASSERT_TRUE(AtSpot(visitors[0], 0));
  game::AnimalMating* animal = AddAnimal({-3.0f, 0.0f, 4.0f});
  Visitor* buyer = Sell(0, animal);
  // Past the half second after which an arrival freezes the pose.
  auto* animator = buyer->gameObject()->GetComponent<engine::Animator>();
  // Thirty frames are one second, twice the delay of the freeze.
  for (int frame = 0; frame < 30; ++frame) {
    Frames(1, kDt);
    ASSERT_TRUE(animator->enabled()) << "the pose froze on a buyer who had left, frame " << frame;
  }
  EXPECT_EQ(animator->state(), "Jog");
  EXPECT_FALSE(buyer->Busy());
}

// A waiting visitor and one animal at a chosen distance in front of it, standing still.
class TrackingTest : public VisitorsTest {
 protected:
  TrackingTest() {
    visitor = game::BuildVisitorFigure(scene(), nullptr, 0)->GetComponent<Visitor>();
    Frames(1, kDt);
    // The target is the point where the figure was built, so there is no walk to wait for.
    visitor->MoveToFarm(Vector3(0.0f));  // already there: waiting at once
    Run(1.0f);                           // the arrival pose has frozen; no clap before 4 s
    engine::GameObject* o = scene().CreateObject("Still animal");
    auto* collider = o->AddComponent<engine::BoxCollider>();
    collider->size = Vector3(0.8f);
    o->AddComponent<game::AnimalMating>()->SetEnabled(false);  // there, but not wandering off
    animal = &o->transform();
    neck = visitor->transform().Find("Body/Neck");
    hands = {visitor->transform().Find("Body/HandL"), visitor->transform().Find("Body/HandR")};
  }
  // Moves the one animal along the visitor's line of sight. With no distance it is not removed but
  // put 80 units away, beyond the 20 at which the visitor notices it.
  void PlaceAt(std::optional<float> distance) {
    animal->SetPosition(distance ? Vector3(0.0f, 0.0f, *distance) : Vector3(0.0f, 0.0f, 80.0f));
  }
  static float Degrees(const engine::Quaternion& a, const engine::Quaternion& b) { return math::Angle(a, b); }

  Visitor* visitor = nullptr;
  engine::Transform* animal = nullptr;
  engine::Transform* neck = nullptr;
  std::vector<engine::Transform*> hands;
};

TEST_F(TrackingTest, HeadAndHandsFollowTheNearestAnimalByDistance) {
  enum class Hands { Reach, Rest, Unchanged };
  // One row of the table: where the animal goes after the common lead-in, and what lock and hands
  // should be then.
  struct Case {
    std::optional<float> distance;
    bool clapLock;  // after first standing at 2.5, which sets it
    Hands hands;
  };
  // At 2.5 the lock stays; from 3.0 on it is released while the hands still reach, up to 4.0. At
  // 4.5 the hands drop. Beyond 20 units nothing is updated, so the lock and the hands keep what
  // they had at 2.5.
  const Case cases[] = {{std::nullopt, true, Hands::Unchanged}, {2.5f, true, Hands::Reach},
                        {3.0f, false, Hands::Reach},          {3.5f, false, Hands::Reach},
                        {4.0f, false, Hands::Reach},          {4.5f, false, Hands::Rest},
                        {20.1f, true, Hands::Unchanged}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance ? std::to_string(*c.distance) : std::string("no animal"));
    // The same lead-in for each row, so a row does not depend on where the previous one left the
    // hands and the lock.
    PlaceAt(1.5f);
    Run(1.0f);
    PlaceAt(2.5f);
    Run(1.0f);
    ASSERT_TRUE(visitor->ClapLock());
    // Kept to prove that the hands do not move at all when the animal goes out of sight.
    const engine::Quaternion reached[2] = {hands[0]->rotation(), hands[1]->rotation()};

    PlaceAt(c.distance);
    Run(1.5f);
    EXPECT_EQ(visitor->ClapLock(), c.clapLock);
    const bool seen = c.distance && *c.distance <= 20.0f;
    // Without an animal in range the neck goes back to looking straight ahead, unlike the hands,
    // which stay where they were.
    const Vector3 look = seen ? animal->position() - neck->position() : math::kForward;
    EXPECT_LT(Degrees(neck->rotation(), math::LookRotation(math::Normalized(look))), 1.0f) << "neck";
    for (int i = 0; i < 2; ++i) {
      const engine::Transform* hand = hands[static_cast<std::size_t>(i)];
      switch (c.hands) {
        case Hands::Unchanged:
          EXPECT_LT(Degrees(hand->rotation(), reached[i]), 0.01f) << "hand " << i;
          break;
        case Hands::Rest:
          EXPECT_GT(glm::dot(hand->forward(), Vector3(0, -1, 0)), 0.999f) << "hand " << i << " hangs down";
          break;
        case Hands::Reach: {
          const Vector3 to = math::Normalized(animal->position() - hand->position());
          // 0.95 allows about 18 degrees, looser than for the hanging hand, which must be within
          // about 3.
          EXPECT_GT(glm::dot(hand->forward(), to), 0.95f) << "hand " << i << " points at the animal";
          break;
        }
      }
    }
  }
}

TEST_F(TrackingTest, ClapsOnlyWhileNoAnimalIsClose) {
  // Counts over the whole trigger history, so the second count would include earlier claps; the
  // first check makes sure there were none.
  auto claps = [&] {
    int n = 0;
    for (const std::string& t : visitor->gameObject()->GetComponent<engine::Animator>()->triggerHistory())
      n += t == "Clap" ? 1 : 0;
    return n;
  };
  PlaceAt(2.5f);
  // More than twice the longest wait of 14 seconds, so a clap that was not held back would have
  // shown up.
  Run(30.0f);
  EXPECT_EQ(claps(), 0) << "an animal within 3 units keeps the hands busy";
  PlaceAt(3.5f);
  Run(14.0f);  // the longest wait there is
  EXPECT_GE(claps(), 1);
}

TEST_F(VisitorsTest, WithoutARoadVisitorsStandWhereTheyAre) {
  // Started before Build so that it also catches what the manager logs as it starts.
  engine::LogCapture log;
  Build(1, 2, 0);
  Run(2.0f);
  game::AnimalMating* animal = AddAnimal({0.0f, 0.0f, 3.0f});
  Frames(1, kDt);
  Visitor* buyer = Sell(0, animal);
  Run(3.0f);
  EXPECT_TRUE(log.Contains("visitors: no road points"));
  // The missing road stops only the strolling: the free visitor is still called to the place and
  // walks there.
  EXPECT_EQ(places[0]->CurrentVisitor.get(), visitors[1]);
  EXPECT_TRUE(AtSpot(visitors[1], 0));
  EXPECT_FALSE(buyer->Busy());
}

TEST_F(VisitorsTest, ASaleWithNobodyFreeLeavesThePlaceEmpty) {
  engine::LogCapture log;
  // The only visitor takes the only place, which leaves the queue empty at the moment of the sale.
  Build(1, 1, 5);
  Run(2.0f);
  EXPECT_TRUE(log.Contains("visitors: 1 visitors for 1 sale places"));
  game::AnimalMating* animal = AddAnimal({0.0f, 0.0f, 3.0f});
  Frames(1, kDt);
  Visitor* buyer = Sell(0, animal);
  EXPECT_TRUE(log.Contains("visitors: nobody free to call"));
  // The buyer joins the queue too late to be called for its own sale, so it is not sent back to
  // the place it is leaving.
  EXPECT_FALSE(places[0]->CurrentVisitor);
  EXPECT_EQ(Queue(), (std::vector<Visitor*>{buyer}));
  // Without looks a walk starts all the same.
  buyer->SetMaterials({});
  // Long enough for the buyer to go through its departure and set out on new walks with an empty
  // list of materials.
  Run(20.0f);
  EXPECT_FALSE(buyer->Busy());
}

TEST_F(VisitorsTest, ABuyerOrAnimalGoneBeforeTheAnimalHasSunkLeavesNothingCarried) {
  Build(1, 2, 5);
  Run(2.0f);
  game::AnimalMating* first = AddAnimal({0.0f, 0.0f, 3.0f});
  game::AnimalMating* second = AddAnimal({2.0f, 0.0f, 3.0f});
  Frames(1, kDt);

  engine::Ref<engine::GameObject> sinking = first->gameObject();
  Visitor* gone = Sell(0, first);
  // Destroyed in the same frame as the sale, before the animal has had time to sink. What is still
  // pending then has to cope with a buyer that no longer exists.
  scene().Destroy(gone->gameObject());
  Run(2.0f);
  ASSERT_TRUE(sinking);
  EXPECT_EQ(sinking->transform().parent(), nullptr) << "no buyer to be carried by";

  // The opposite case: visitor 1, called by the first sale, stays alive and its animal is
  // destroyed at once. It must not end up holding a destroyed body.
  Visitor* buyer = Sell(0, second);
  scene().Destroy(second->gameObject());
  Run(2.0f);
  EXPECT_EQ(buyer->Carried(), nullptr);
}

}  // namespace
