/*
 * Checks how an animal is put together: a body is instantiated from its template, then Initialize
 * hangs a head and legs on the body's anchors and paints slot 1 in the animal's colour. The
 * templates come from a small catalogue parsed from JSON, and the expected counts follow from the
 * slots, anchors and extra head markers written there. Attached parts are mostly recognised by the
 * template their object was built from. The last tests cover the heart effect and the painting
 * rule on hand-made parts.
 */
#include "game/core/animal_body.h"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/transform.h"
#include "game/core/additional_animal_part.h"
#include "game/core/catalogue.h"
#include "tests/support/scene_fixture.h"

namespace game {
namespace {

using nlohmann::json;

// One head with two slots, a one-slot leg set and a two-slot one, and three bodies: four-legged
// with a mane, two-legged, and four-legged with two extra head markers.
json Content() {
  // Tests pick species by position: 0 is Four, 1 is Two and 2 is Hydra, so a new one belongs at
  // the end. Where a second colour exists it is white, which makes an unpainted slot 1 easy to
  // tell from a mint one.
  return json::parse(R"({
    "materials": [{"name": "Mint", "color": [0.2, 0.9, 0.6]}],
    "heads": {"h": {"sprite": "h", "model": {"colors": [[0.1,0.1,0.1],[1,1,1]], "pieces": [{"shape": "Sphere", "slot": 1}]}}},
    "legs": {"plain": {"sprite": "p", "model": {"colors": [[0.5,0.5,0.5]], "pieces": [{"shape": "Box"}]}},
             "fur": {"sprite": "f", "model": {"colors": [[0,0,0],[1,1,1]], "pieces": [{"shape": "Capsule", "slot": 1}]}}},
    "bodies": {
      "four": {"sprite": "b4", "model": {"colors": [[0,0,0],[1,1,1]], "pieces": [{"shape": "Box", "slot": 1}]},
               "anchors": {"head": [0, 0.7, 0.3], "forward": [0.1, 0.3, 0.2], "back": [0.1, 0.3, -0.2]},
               "decorations": [{"name": "Mane", "colors": [[0,0,0],[1,1,1]], "pieces": [{"shape": "Box", "slot": 1}]}]},
      "two": {"sprite": "b2", "model": {"colors": [[0,0,0],[1,1,1]], "pieces": [{"shape": "Box", "slot": 1}]},
              "anchors": {"head": [0, 0.7, 0.1], "forward": [0.1, 0.3, 0]}},
      "hydra": {"sprite": "b3", "model": {"colors": [[0,0,0],[1,1,1]], "pieces": [{"shape": "Box", "slot": 1}]},
                "anchors": {"head": [0, 0.7, 0.3], "forward": [0.1, 0.3, 0.2], "back": [0.1, 0.3, -0.2]},
                "extraHeads": [[0.3, 0.7, 0.3], [-0.3, 0.7, 0.3]]}},
    "species": [
      {"name": "Four", "sprite": "s", "material": "Mint", "head": "h", "body": "four", "forwardLegs": "fur", "backLegs": "plain", "rare": {"head": 0, "body": 0, "legs": 0}},
      {"name": "Two", "sprite": "s", "material": "Mint", "head": "h", "body": "two", "forwardLegs": "fur", "rare": {"head": 0, "body": 0, "legs": 0}},
      {"name": "Hydra", "sprite": "s", "material": "Mint", "head": "h", "body": "hydra", "forwardLegs": "fur", "backLegs": "fur", "rare": {"head": 2, "body": 2, "legs": 2}}
    ]})");
}

class AnimalBodyTest : public testing_support::SceneTest {
 protected:
  // Kept in the fixture because the tests hold plain references and pointers to its species and
  // templates while they run.
  std::unique_ptr<Catalogue> catalogue = Catalogue::FromJson(Content());
  // Has to equal the colour of the "Mint" material in Content, which every species there uses.
  const engine::Color mint{0.2f, 0.9f, 0.6f};

  // Gives the bare body only; head and legs appear when the test calls Initialize on it.
  engine::GameObject* Build(const PartTemplate* body) { return scene().Instantiate(*body); }
  // Compares template pointers, so a part of the same look but from another template is not
  // counted.
  static int ChildrenFrom(engine::Transform* place, const PartTemplate* part) {
    int n = 0;
    for (auto* c : place->children()) n += c->gameObject()->prefab() == part;
    return n;
  }
  // Reads the first renderer found from the object downwards. That renderer needs at least two
  // slots, since materials[1] is read without a check.
  static engine::Color Slot1(engine::GameObject* go) {
    return go->GetComponentInChildren<engine::MeshRenderer>()->materials[1].color;
  }
};

TEST_F(AnimalBodyTest, AttachesEveryPartAtItsAnchorAndColoursIt) {
  const auto& four = *catalogue->Animals()[0];
  auto* root = Build(four.BodyPrefab);
  auto* body = root->GetComponent<AnimalBody>();
  body->Initialize(four);

  ASSERT_EQ(body->HeadPlace()->childCount(), 1);
  auto* head = body->HeadPlace()->GetChild(0);
  EXPECT_EQ(head->gameObject()->prefab(), four.HeadPrefab);
  EXPECT_EQ(head->localPosition(), engine::Vector3(0.0f));
  // In a leg array, element 0 is the left leg and element 1 the right one.
  EXPECT_EQ(ChildrenFrom(body->LegForwardLPlace(), (*four.ForwardLegsPrefabs)[0]), 1);
  EXPECT_EQ(ChildrenFrom(body->LegForwardRPlace(), (*four.ForwardLegsPrefabs)[1]), 1);
  EXPECT_EQ(ChildrenFrom(body->LegBackLPlace(), (*four.BackLegsPrefabs)[0]), 1);
  EXPECT_EQ(ChildrenFrom(body->LegBackRPlace(), (*four.BackLegsPrefabs)[1]), 1);

  EXPECT_EQ(Slot1(root), mint);
  EXPECT_EQ(Slot1(head->gameObject()), mint);
  // The mane belongs to the body's template and is not attached by Initialize, yet it has to take
  // the colour as well.
  EXPECT_EQ(Slot1(body->Model()->Find("Mane")->gameObject()), mint);
  EXPECT_EQ(Slot1(body->LegForwardLPlace()->GetChild(0)->gameObject()), mint);
  // The plain back legs have one slot, which keeps its template colour.
  auto* backLeg = body->LegBackLPlace()->GetChild(0)->gameObject()->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(backLeg->slotCount(), 1);
  EXPECT_EQ(backLeg->materials[0].color, engine::Color(0.5f, 0.5f, 0.5f));
}

// Painting has to change the instance's own materials. If it wrote to those of the template, the
// second body, which is never initialized, would come out mint instead of white.
TEST_F(AnimalBodyTest, ColouringOneAnimalLeavesTheNextFromTheSameTemplateUntouched) {
  const auto& four = *catalogue->Animals()[0];
  auto* first = Build(four.BodyPrefab);
  first->GetComponent<AnimalBody>()->Initialize(four);
  auto* second = Build(four.BodyPrefab);
  EXPECT_EQ(Slot1(first), mint);
  EXPECT_EQ(Slot1(second), engine::Color(1, 1, 1));
}

TEST_F(AnimalBodyTest, BackLegsNeedBothTheLegsAndTheAnchors) {
  const auto& four = *catalogue->Animals()[0];
  const auto& two = *catalogue->Animals()[1];
  // A head and two forward legs make 3 parts; a back pair raises that to 5, but only when the body
  // has back anchors and the leg array is not empty.
  struct Case {
    const char* name;
    const PartTemplate* body;
    bool withBackLegs;
    int expectedParts;  // head + legs (the body's own part not counted)
  } cases[] = {
      {"four-legged body, no back legs", four.BodyPrefab, false, 3},
      {"two-legged body given back legs", two.BodyPrefab, true, 3},
      {"four-legged body with back legs", four.BodyPrefab, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* root = Build(c.body);
    // An empty array, not a null one, is how a caller says that there are no back legs.
    static const LegArray kNone;
    root->GetComponent<AnimalBody>()->Initialize(four.HeadPrefab, *four.ForwardLegsPrefabs,
                                                 c.withBackLegs ? *four.BackLegsPrefabs : kNone, mint);
    std::vector<AnimalPart*> parts;
    root->GetComponentsInChildren(parts);
    int attached = 0;
    // The search also returns the part on the root, and the mane counts as an additional part;
    // neither was attached by Initialize, so both are left out.
    for (auto* p : parts) attached += p->gameObject() != root && !dynamic_cast<AdditionalAnimalPart*>(p);
    EXPECT_EQ(attached, c.expectedParts);
  }
}

TEST_F(AnimalBodyTest, ExtraHeadMarkersEachGetAColouredHead) {
  const auto& hydra = *catalogue->Animals()[2];
  auto* root = Build(hydra.BodyPrefab);
  root->GetComponent<AnimalBody>()->Initialize(hydra);
  std::vector<AnimalPart*> parts;
  root->GetComponentsInChildren(parts);
  int heads = 0;
  for (auto* p : parts)
    if (p->gameObject()->prefab() == hydra.HeadPrefab) {
      ++heads;
      EXPECT_EQ(Slot1(p->gameObject()), mint);
    }
  // One head sits at the ordinary head anchor and two more at the extraHeads markers.
  EXPECT_EQ(heads, 3);
}

TEST_F(AnimalBodyTest, HeartStreamStartsAndStops) {
  auto* root = Build(catalogue->Animals()[0]->BodyPrefab);
  auto* body = root->GetComponent<AnimalBody>();
  // A freshly built body has its heart effect idle; it runs only once it is switched on.
  EXPECT_FALSE(body->HeartStreamFX()->isPlaying());
  body->SetActiveHeartStream(true);
  EXPECT_TRUE(body->HeartStreamFX()->isEmitting());
  body->SetActiveHeartStream(false);
  EXPECT_FALSE(body->HeartStreamFX()->isEmitting());
}

TEST_F(AnimalBodyTest, SetColorSkipsInactivePiecesAndSingleSlotRenderers) {
  auto* part = scene().CreateObject("Part")->AddComponent<AnimalPart>();
  auto* hidden = scene().CreateObject("Hidden", &part->transform());
  // Two slots are needed here, so that being inactive is the only reason for the piece to stay
  // unpainted.
  hidden->AddComponent<engine::MeshRenderer>()->materials.resize(2);
  hidden->SetActive(false);
  auto* shown = scene().CreateObject("Shown", &part->transform());
  auto* renderer = shown->AddComponent<engine::MeshRenderer>();
  renderer->materials.resize(2);
  part->SetColor(mint);
  EXPECT_EQ(renderer->materials[1].color, mint);
  // The hidden piece keeps the default colour even though its slot 1 exists.
  EXPECT_EQ(hidden->GetComponent<engine::MeshRenderer>()->materials[1].color, engine::Color{});

  auto* single = scene().CreateObject("Single")->AddComponent<AnimalPart>();
  auto* one = single->gameObject()->AddComponent<engine::MeshRenderer>();
  single->SetColor(mint);
  // With a single slot there is no slot 1 to paint, and slot 0 must not be painted in its place.
  EXPECT_EQ(one->materials[0].color, engine::Color{});
}

}  // namespace
}  // namespace game
