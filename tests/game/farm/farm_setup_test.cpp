/*
 * Checks what the installed farm behaviour adds to a catalogue body when it is instantiated:
 * mating, moving, a rigid body, a crowd box and the animal layer. Most tests build a body straight
 * from its template, run frames and look at the result. Others install the behaviour again with
 * their own hooks or tuning, or remove it, and this must happen before the body is built, since
 * the parts are added to new bodies.
 */
#include "game/farm/farm_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "game/core/animal_body.h"
#include "game/core/catalogue.h"
#include "game/core/layers.h"
#include "tests/support/farm_fixture.h"

namespace {

using game::AnimalMating;

class FarmSetupTest : public testing_support::FarmTest {
 protected:
  // Sets up the body only. The mating component has no animal record yet, so a test that lets the
  // animal court must call SetAnimal first.
  engine::GameObject* Build(const game::AnimalData& species, const engine::Vector3& at = {0, 0, 0}) {
    engine::GameObject* root = scene().Instantiate(*species.BodyPrefab, at, engine::Quaternion{1, 0, 0, 0});
    root->GetComponent<game::AnimalBody>()->Initialize(species);
    return root;
  }
  template <typename T>
  static std::size_t Count(engine::GameObject* root) {
    // Looks for all components of the type, because GetComponent would return one and hide a
    // duplicate.
    std::vector<T*> found;
    root->GetComponents(found);
    return found.size();
  }
};

TEST_F(FarmSetupTest, EveryCatalogueBodyComesOutAFarmAnimalStandingOnTheGround) {
  std::vector<engine::GameObject*> roots;
  float x = -4.5f;
  for (const auto& species : Catalogue().Animals()) {
    roots.push_back(Build(*species, {x, 0.0f, 0.0f}));
    x += 0.7f;  // side by side: animals do not push each other, the ground holds them all
  }
  Frames(120);
  for (engine::GameObject* root : roots) {
    SCOPED_TRACE(root->name());
    EXPECT_NE(root->GetComponent<AnimalMating>(), nullptr);
    EXPECT_NE(root->GetComponent<game::AnimalMoving>(), nullptr);
    EXPECT_NE(root->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(root->transform().Find("CrowdBox"), nullptr);
    EXPECT_EQ(root->layer(), game::kAnimalLayer);
    EXPECT_NEAR(root->transform().position().y, 0.0f, 0.05f) << "neither sunk into the grass nor floating";
  }
}

// The poses keep a body's parts looked up from frame to frame: a leg taken off is let go as soon as
// it is removed (a write through a stale look-up is a use after free under the sanitizers), and
// the other legs keep swinging.
TEST_F(FarmSetupTest, APartThatGoesIsLetGoByThePosesAndTheRestKeepMoving) {
  engine::GameObject* root = Build(*Catalogue().Animals().front());
  // The legs swing only while a pose plays, and the last check needs them in motion.
  root->GetComponent<engine::Animator>()->SetTrigger("Walk");
  Frames(10);
  std::vector<engine::Transform*> legs;
  std::vector<engine::Transform*> stack{&root->transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    std::string name = t->gameObject()->name();
    // The name is lowered so that "Leg" and "leg" both match. The unsigned char parameter matters:
    // tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Asking for a renderer leaves out empty transforms that merely have "leg" in their name.
    if (name.find("leg") != std::string::npos && t->gameObject()->GetComponent<engine::MeshRenderer>())
      legs.push_back(t);
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
  ASSERT_GE(legs.size(), 2u);
  scene().Destroy(legs[0]->gameObject());
  Frames(1);  // gone at the end of this frame
  // Read after the removal, so the change seen below comes from frames in which the first leg no
  // longer exists. From here on legs[0] must not be touched.
  const engine::Quaternion before = legs[1]->localRotation();
  Frames(5);
  EXPECT_NE(legs[1]->localRotation(), before) << "the other legs still swing";
}

TEST_F(FarmSetupTest, InstallingAgainReplacesTheDecoratorInsteadOfAddingASecond) {
  int bursts = 0;
  game::FarmBehaviourHooks hooks;
  hooks.popHearts = [&]() -> engine::Transform* {
    ++bursts;
    return nullptr;
  };
  game::InstallFarmBehaviour(Catalogue(), game::DefaultFarmTuning(), hooks);
  game::InstallFarmBehaviour(Catalogue(), game::DefaultFarmTuning(), hooks);
  engine::GameObject* root = Build(Species("Pudding Pig"));
  EXPECT_EQ(Count<AnimalMating>(root), 1u);
  EXPECT_EQ(Count<game::AnimalMoving>(root), 1u);
  EXPECT_EQ(Count<engine::Rigidbody>(root), 1u);

  // The hooks in use are the last ones installed, not the fixture's.
  AnimalMating* leader = root->GetComponent<AnimalMating>();
  // Build gave the body its parts but no record, unlike AddAnimal, which makes the partner.
  leader->SetAnimal(RecordOf(Species("Pudding Pig")));
  AnimalMating* partner = AddAnimal({1.0f, 0, 0}, 100.0f);
  Frames(1);
  leader->SetTargetAnimal(partner, [] {});
  partner->SetTargetAnimal(leader, {});
  Frames(60);
  // One burst for the meeting, not one for each animal.
  EXPECT_EQ(bursts, 1);
  EXPECT_EQ(heartsShown, 0);
}

TEST_F(FarmSetupTest, CourtingSwitchesTheBodysOwnHeartStream) {
  AnimalMating* a = AddAnimal({-1.0f, 0, 0}, 100.0f, &Species("Moo Moo Cow"));
  AnimalMating* b = AddAnimal({1.0f, 0, 0}, 100.0f, &Species("Sky Griffin"));
  Frames(1);
  engine::ParticleEffect* stream = a->gameObject()->GetComponent<game::AnimalBody>()->HeartStreamFX();
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(stream->isPlaying());
  a->SetTargetAnimal(b, {});
  b->SetTargetAnimal(a, {});
  // No frame has run since the targets were set, so the stream starts within the call itself.
  EXPECT_TRUE(stream->isPlaying());
  EXPECT_EQ(heartStreamsOn, 2);
  Frames(120);  // met, paused, and back to idling
  EXPECT_FALSE(a->Busy());
  // Asks whether new hearts are still sent out, not whether the last ones have faded.
  EXPECT_FALSE(stream->isEmitting());
  EXPECT_EQ(heartStreamsOn, 0);
}

TEST_F(FarmSetupTest, AnimalsOnTheGroundLayerAreMovedToTheirOwn) {
  // Capturing starts before the install, so the warning is caught whether installing or building
  // writes it.
  engine::LogCapture log;
  game::FarmBehaviourTuning tuning;
  tuning.animalLayer = game::kGroundLayer;
  game::InstallFarmBehaviour(Catalogue(), tuning);
  engine::GameObject* root = Build(Species("Cotton Sheep"));
  EXPECT_EQ(root->layer(), game::kAnimalLayer);
  EXPECT_TRUE(log.Contains("farm: animal layer 8 is the ground's"));
  Frames(60);
  // An animal that the ground did not hold would have fallen well below this after 60 frames.
  EXPECT_GT(root->transform().position().y, -0.05f);
}

// Building still works without the behaviour: the template gives a body with its parts, but
// nothing that moves or mates.
TEST_F(FarmSetupTest, RemovedBehaviourLeavesPlainBodies) {
  game::RemoveFarmBehaviour(Catalogue());
  engine::GameObject* root = Build(Species("Nibbly Goat"));
  EXPECT_EQ(root->GetComponent<AnimalMating>(), nullptr);
  EXPECT_EQ(root->GetComponent<engine::Rigidbody>(), nullptr);
}

}  // namespace
