/*
 * Takes an egg from countdown to hatching on objects instantiated from the rarity templates, then
 * checks the press event and the template's parts. A test picks the starting time, lets scene
 * frames lower it or cuts it with Skip, then calls Spawn and watches the crush event, the nest's
 * Busy flag and the object's removal. Being ripe and being able to hatch are separate: a frame
 * sets the first, while Spawn judges the second from the time left when it is called.
 */
#include "game/eggs/egg_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "game/eggs/egg_templates.h"
#include "game/farm/nest_object.h"
#include "tests/support/scene_fixture.h"

namespace {

class EggObjectTest : public testing_support::SceneTest {
 protected:
  // SetTimer fills both the full time and the running one before a frame has passed, so a test
  // starts from exactly `timer`.
  game::EggObject* MakeEgg(float timer, int rarity = 0) {
    engine::GameObject* o = scene().Instantiate(templates_.Get(rarity));
    auto* egg = o->GetComponent<game::EggObject>();
    egg->SetTimer(timer);
    return egg;
  }
  game::NestObject* MakeNest() {
    auto* nest = scene().CreateObject("Nest")->AddComponent<game::NestObject>();
    // Starts reserved, so that a hatch can be seen to release it.
    nest->Busy = true;
    return nest;
  }
  game::EggTemplates templates_;
};

TEST_F(EggObjectTest, CountsDownByFrameTimeAndRipensOnlyBelowZero) {
  game::EggObject* egg = MakeEgg(1.0f);
  // Quarters are exact in binary floating point, so 1.0 less four steps lands on zero itself and
  // tests the strict comparison.
  Frames(4, 0.25f);
  EXPECT_FLOAT_EQ(egg->CurrentTimer(), 0.0f);
  EXPECT_FALSE(egg->IsRiped()) << "exactly zero left is not yet ripe";
  Frames(1, 0.25f);
  EXPECT_TRUE(egg->IsRiped());
  EXPECT_FLOAT_EQ(egg->CurrentTimer(), -0.25f);
  // A timer still running would reach -2.75 here.
  Frames(10, 0.25f);
  EXPECT_FLOAT_EQ(egg->CurrentTimer(), -0.25f) << "a ripe egg's timer stops";
  EXPECT_FLOAT_EQ(egg->Timer(), 1.0f);
}

TEST_F(EggObjectTest, EggWithNoTimeIsRipeAfterItsFirstFrame) {
  game::EggObject* egg = MakeEgg(0.0f);
  EXPECT_FALSE(egg->IsRiped());
  Frames(1);
  EXPECT_TRUE(egg->IsRiped());
  EXPECT_EQ(egg->Timer(), 0.0f);
}

TEST_F(EggObjectTest, SkipAndRefillOnARipeEggLeaveItRipeWithTheCountdownStopped) {
  game::EggObject* egg = MakeEgg(0.05f);
  Frames(4);
  ASSERT_TRUE(egg->IsRiped());
  egg->Skip();
  Frames(3);
  EXPECT_EQ(egg->CurrentTimer(), 0.0f);
  // Refilling changes the time but does not clear the ripe state.
  egg->SetTimer(30.0f);
  Frames(3);
  EXPECT_TRUE(egg->IsRiped());
  EXPECT_EQ(egg->CurrentTimer(), 30.0f);
}

TEST_F(EggObjectTest, SkipRipensACountingEggInItsNextFrame) {
  game::EggObject* egg = MakeEgg(600.0f);
  Frames(2);
  egg->Skip();
  // Skip cuts the time without marking the egg ripe, so the Spawn below succeeds on an unripe egg.
  EXPECT_FALSE(egg->IsRiped());
  EXPECT_TRUE(egg->Spawn()) << "no time left is within the hatch slack at once";
}

TEST_F(EggObjectTest, SpawnHatchesOnlyWithAtMostATenthOfASecondLeft) {
  struct Case {
    float left;
    bool hatches;
  };
  // 0.1f is a hair above the double 0.1, so the limit must be inclusive and compared as a float.
  // There is no lower bound: -2 hatches too.
  const Case cases[] = {{0.1f, true}, {0.11f, false}, {0.0f, true}, {-2.0f, true}, {5.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left);
    game::EggObject* egg = MakeEgg(c.left);
    game::NestObject* nest = MakeNest();
    egg->SetNest(nest);
    int crushed = 0;
    egg->OnCrushed.Subscribe([&](game::EggObject* e) {
      EXPECT_EQ(e, egg);
      ++crushed;
    });
    // Taken before Spawn, because the reference turns false once the object is destroyed and the
    // raw pointer must not be used by then.
    engine::Ref<engine::GameObject> object = egg->gameObject();
    EXPECT_EQ(egg->Spawn(), c.hatches);
    EXPECT_EQ(crushed, c.hatches ? 1 : 0);
    EXPECT_EQ(nest->Busy, !c.hatches);
    scene().FlushDestroyed();
    EXPECT_EQ(static_cast<bool>(object), !c.hatches);
  }
}

TEST_F(EggObjectTest, SpawnedEggStaysReadableUntilTheFrameEndsAndHatchesOnce) {
  game::EggObject* egg = MakeEgg(0.0f);
  int crushed = 0;
  egg->OnCrushed.Subscribe([&](game::EggObject*) { ++crushed; });
  engine::Ref<game::EggObject> ref = egg;
  EXPECT_TRUE(egg->Spawn());
  EXPECT_TRUE(ref);
  // The time left still allows a hatch, so Spawn has to remember that it already succeeded.
  EXPECT_FALSE(egg->Spawn()) << "a second crack before removal must not breed a second baby";
  EXPECT_EQ(crushed, 1);
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(EggObjectTest, SpawnWithoutSubscribersOrNestOnlyRemovesTheEgg) {
  game::EggObject* egg = MakeEgg(0.0f);
  engine::Ref<engine::GameObject> object = egg->gameObject();
  EXPECT_TRUE(egg->Spawn());
  Frames(1);
  EXPECT_FALSE(object);
}

TEST_F(EggObjectTest, PointerPressRaisesSelectedWithTheEgg) {
  game::EggObject* egg = MakeEgg(10.0f);
  std::vector<game::EggObject*> selected;
  egg->OnSelected.Subscribe([&](game::EggObject* e) { selected.push_back(e); });
  egg->OnPointerPress();
  EXPECT_EQ(selected, std::vector<game::EggObject*>{egg});
}

TEST_F(EggObjectTest, EachRarityHasItsOwnTemplateWithColliderKickAndHiddenCracks) {
  EXPECT_NE(templates_[0], templates_[1]);
  EXPECT_NE(templates_[1], templates_[2]);
  // Index 7 shares template 0 rather than yielding null.
  EXPECT_EQ(templates_[7], templates_[0]);
  for (int r = 0; r < game::EggTemplates::kCount; ++r) {
    SCOPED_TRACE(r);
    game::EggObject* egg = MakeEgg(1.0f, r);
    EXPECT_EQ(egg->gameObject()->prefab(), templates_[r]);
    EXPECT_NE(egg->gameObject()->GetComponent<engine::Collider>(), nullptr);
    auto* animator = egg->gameObject()->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    animator->SetTrigger("Kick");
    // No frame has run, so the trigger must change the state at once.
    EXPECT_EQ(animator->state(), "Kick");
    ASSERT_EQ(egg->CrackStages(), game::EggTemplates::kCrackStages);
    const engine::Transform* cracks = egg->transform().Find("Cracks");
    auto shown = [&] {
      int n = 0;
      for (int i = 0; i < cracks->childCount(); ++i) n += cracks->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
      return n;
    };
    EXPECT_EQ(shown(), 0);
    // Stage n shows the first n cracks: 2 shows children 0 and 1 and leaves child 2 hidden.
    egg->SetCrackStage(2);
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(cracks->GetChild(1)->gameObject()->activeSelf());
    EXPECT_FALSE(cracks->GetChild(2)->gameObject()->activeSelf());
  }
}

}  // namespace
