/*
 * Checks the catalogue in two ways. The ShippedCatalogue tests load the game's own catalogue.json
 * and ask whether its content is complete and fits together: rarities, assembled creatures,
 * mirrored legs and legs that touch their body. The CatalogueContent tests feed small hand-written
 * JSON to Catalogue::FromJson, where broken entries must be logged and skipped while good ones
 * load. Their expected counts are tied to the entries in that JSON, so a change to one needs a
 * change to the other.
 */
#include "game/core/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/log/log.h"
#include "game/core/additional_animal_part.h"
#include "game/core/additional_head.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "tests/support/scene_fixture.h"

namespace game {
namespace {

using nlohmann::json;

// Loads the catalogue anew for each test, so a decorator set in one test does not reach another.
class ShippedCatalogue : public testing_support::SceneTest {
 protected:
  std::unique_ptr<Catalogue> catalogue = ContentLoader::LoadCatalogue(ContentLoader::ContentDir() / "catalogue.json");
};

TEST_F(ShippedCatalogue, CoversEveryPartAtEveryRarity) {
  const auto& animals = catalogue->Animals();
  // The counts of species, Usual heads and two-legged bodies are lower bounds, so adding species
  // does not break the test.
  ASSERT_GE(animals.size(), 14u);
  std::set<int> heads, bodies, legs;
  int usualHeads = 0, twoLegged = 0;
  for (const auto& a : animals) {
    heads.insert(a->Rare.HeadRare());
    bodies.insert(a->Rare.BodyRare());
    legs.insert(a->Rare.LegsRare());
    usualHeads += a->Rare.HeadRare() == 0;
    twoLegged += !a->HasBackLegs();
    EXPECT_FALSE(a->AnimalName.empty());
  }
  // The sets must match exactly: a missing rarity fails, and so does one outside 0 to 2.
  EXPECT_EQ(heads, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(bodies, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(legs, (std::set<int>{0, 1, 2}));
  EXPECT_GE(usualHeads, 4);
  EXPECT_GE(twoLegged, 2);
}

// Every species assembles; two-legged bodies have no back anchors, at least one body shows three
// heads and some parts keep their colour (one slot) while most take it.
TEST_F(ShippedCatalogue, EverySpeciesAssemblesIntoAColouredCreature) {
  int threeHeaded = 0, decorated = 0, singleSlotParts = 0;
  for (const auto& a : catalogue->Animals()) {
    SCOPED_TRACE(a->AnimalName);
    engine::GameObject* root = scene().Instantiate(*a->BodyPrefab);
    auto* body = root->GetComponent<AnimalBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->HeartStreamFX(), nullptr);
    EXPECT_EQ(body->HeartStreamFX()->shape, engine::ParticleShape::Heart);
    // Back anchors and back legs have to come together: a species with back legs needs a body that
    // can hold them, and one without must have no such anchor.
    EXPECT_EQ(body->LegBackLPlace() != nullptr, a->HasBackLegs());
    body->Initialize(*a);
    std::vector<AnimalPart*> parts;
    root->GetComponentsInChildren(parts);
    int heads = 0;
    for (auto* p : parts) {
      // Extra heads are built from the same template as the main one, so this counts them all; a
      // three-headed body gives 3.
      heads += p->gameObject()->prefab() == a->HeadPrefab;
      auto* r = p->gameObject()->GetComponentInChildren<engine::MeshRenderer>();
      ASSERT_NE(r, nullptr);
      // A one-slot part has no materials[1], so it is counted here and its colour is not read.
      if (r->slotCount() < 2) ++singleSlotParts;
      else EXPECT_EQ(r->materials[1].color, a->AnimalMaterial->MainColor);
    }
    threeHeaded += heads == 3;
    // Eyes are gathered over all heads, so a creature with three heads must report 6.
    EXPECT_EQ(body->Eyes().size(), 2u * static_cast<std::size_t>(heads)) << "two eyes on every head";
    std::vector<AdditionalAnimalPart*> decorations;
    root->GetComponentsInChildren(decorations);
    decorated += !decorations.empty();
    // Removes the creature before the next species is built, so they do not pile up in the scene.
    scene().Destroy(root);
  }
  EXPECT_GE(threeHeaded, 1);
  EXPECT_GE(decorated, 1);
  EXPECT_GE(singleSlotParts, 1);
}

// Compares the array pointers, not their contents. A species is recognised by its very leg array,
// so two species sharing one could not be told apart by their legs.
TEST_F(ShippedCatalogue, SpeciesSharingLegTemplatesKeepTheirOwnArrays) {
  const auto& animals = catalogue->Animals();
  for (std::size_t i = 0; i < animals.size(); ++i)
    for (std::size_t j = i + 1; j < animals.size(); ++j)
      EXPECT_NE(animals[i]->ForwardLegsPrefabs, animals[j]->ForwardLegsPrefabs);
}

TEST_F(ShippedCatalogue, BodyDecoratorsRunOnEveryBuiltBodyAndReplaceByKey) {
  int first = 0, second = 0;
  catalogue->SetBodyDecorator("farm", [&](engine::GameObject& root) {
    EXPECT_NE(root.GetComponent<AnimalBody>(), nullptr);
    ++first;
  });
  // Set under the same key before any body is built, so it takes the first decorator's place and
  // that one never runs.
  catalogue->SetBodyDecorator("farm", [&](engine::GameObject&) { ++second; });
  scene().Instantiate(*catalogue->Animals()[0]->BodyPrefab);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// A right leg is the left one reflected: its pieces sit at the opposite x.
TEST_F(ShippedCatalogue, RightLegMirrorsTheLeft) {
  const auto& legs = *catalogue->Animals()[0]->ForwardLegsPrefabs;
  auto* left = scene().Instantiate(*legs[0])->GetComponent<engine::MeshRenderer>();
  auto* right = scene().Instantiate(*legs[1])->GetComponent<engine::MeshRenderer>();
  ASSERT_EQ(left->pieces.size(), right->pieces.size());
  for (std::size_t i = 0; i < left->pieces.size(); ++i) {
    // Column 3 of the matrix holds the translation: [3][0] is x, which changes sign, and [3][2] is
    // z, which stays the same.
    EXPECT_FLOAT_EQ(left->pieces[i].local[3][0], -right->pieces[i].local[3][0]);
    EXPECT_FLOAT_EQ(left->pieces[i].local[3][2], right->pieces[i].local[3][2]);
  }
}

// True when `p` (in the piece's unit space) lies inside the unit primitive the renderer draws.
bool InsideUnitShape(engine::Primitive shape, const engine::Vector3& p) {
  // Squared distance from the y axis. The round shapes compare it with a squared radius, 0.5 * 0.5
  // = 0.25, and need no square root.
  const float radial = p.x * p.x + p.z * p.z;
  switch (shape) {
    case engine::Primitive::Box:
      return std::abs(p.x) <= 0.5f && std::abs(p.y) <= 0.5f && std::abs(p.z) <= 0.5f;
    case engine::Primitive::Sphere:
      return radial + p.y * p.y <= 0.25f;
    case engine::Primitive::Cylinder:
      // The unit cylinder is 2 high, from y -1 to 1, unlike the box, which ends at 0.5.
      return std::abs(p.y) <= 1.0f && radial <= 0.25f;
    case engine::Primitive::Cone: {
      const float r = 0.25f * (1.0f - p.y);  // 0.5 at the base (y -1), 0 at the apex (y 1)
      // Halfway up, at y 0, r is 0.25, so a point is inside while radial is at most 0.0625.
      return std::abs(p.y) <= 1.0f && radial <= r * r;
    }
    case engine::Primitive::Capsule: {
      // Distance in y beyond the straight middle section: 0 for y between -0.5 and 0.5, and 0.3
      // for y 0.8. The test below then treats the ends as half spheres of radius 0.5.
      const float y = p.y - std::clamp(p.y, -0.5f, 0.5f);
      return radial + y * y <= 0.25f;
    }
    case engine::Primitive::Quad:
      // A quad is flat and encloses no point.
      return false;
  }
  return false;
}

// Legs hang from anchors at their own length above the ground; a body that does not reach down to
// an anchor leaves that leg floating beside it (a skinny pig once stood apart from all four). Each
// leg's top must meet the body a little way above it. The widest gap shipped is a stick leg's
// under a duck's round side, about 0.14.
TEST_F(ShippedCatalogue, LegsHangBeneathTheirBody) {
  // Just above the widest gap shipped, so a leg placed noticeably further from its body fails.
  constexpr float kMostGap = 0.15f;
  for (const auto& a : catalogue->Animals()) {
    SCOPED_TRACE(a->AnimalName);
    engine::GameObject* root = scene().Instantiate(*a->BodyPrefab);
    auto* body = root->GetComponent<AnimalBody>();
    ASSERT_NE(body, nullptr);
    std::vector<engine::MeshRenderer*> renderers;  // the body's own pieces: no parts are attached yet
    // Has to be collected before any Initialize call; otherwise a leg's own pieces would count as
    // body and every anchor would seem to touch it.
    body->Model()->gameObject()->GetComponentsInChildren(renderers);
    auto inBody = [&](const engine::Vector3& p) {
      for (auto* r : renderers)
        for (const auto& piece : r->pieces) {
          // Takes a world point back into the piece's unit space, undoing first the renderer's
          // transform and then the piece's own placement, so one set of unit shapes serves pieces
          // of any size and rotation.
          const engine::Matrix4 toUnit = glm::inverse(r->transform().localToWorld() * piece.local);
          if (InsideUnitShape(piece.primitive, engine::Vector3(toUnit * engine::Vector4(p, 1.0f)))) return true;
        }
      return false;
    };
    for (engine::Transform* place : {body->LegForwardLPlace(), body->LegForwardRPlace(), body->LegBackLPlace(),
                                     body->LegBackRPlace()}) {
      // A two-legged body has no back anchors.
      if (place == nullptr) continue;
      bool meets = false;
      // Probes upwards from the anchor in steps of 0.005 and stops at the first point inside the
      // body, about 30 steps at most.
      for (float up = 0.0f; up <= kMostGap && !meets; up += 0.005f)
        meets = inBody(place->position() + engine::Vector3(0.0f, up, 0.0f));
      EXPECT_TRUE(meets) << "the leg at " << place->position().x << ", " << place->position().y << ", "
                         << place->position().z << " does not reach its body";
    }
    scene().Destroy(root);
  }
}

// One species is valid and each of the others is wrong in one way. GhostHead is wrong only through
// its head, which is itself rejected for an unknown shape.
json TinyContent() {
  return json::parse(R"({
    "materials": [{"name": "Red", "color": [1, 0, 0]}, {"name": "Nameless"}],
    "heads": {"h": {"sprite": "head_h", "model": {"colors": [[1,1,1],[1,1,1]], "pieces": [{"shape": "Sphere", "slot": 1}]}},
              "noSprite": {"model": {}},
              "badSlot": {"sprite": "x", "model": {"colors": [[1,1,1]], "pieces": [{"shape": "Box", "slot": 1}]}},
              "badShape": {"sprite": "x", "model": {"colors": [[1,1,1]], "pieces": [{"shape": "Teapot"}]}},
              "oneEye": {"sprite": "x", "model": {}, "eyes": [{"at": [0, 0, 0.2], "size": 0.05}]},
              "flatEye": {"sprite": "x", "model": {}, "eyes": [{"at": [0, 0, 0.2], "size": 0}, {"at": [0, 0, 0.2], "size": 0.05}]}},
    "legs": {"l": {"sprite": "legs_l", "model": {"colors": [[1,1,1]], "pieces": [{"shape": "Box", "at": [0, -0.1, 0]}]}}},
    "bodies": {"b": {"sprite": "body_b", "model": {"colors": [[1,1,1],[1,1,1]], "pieces": [{"shape": "Box", "slot": 1}]},
                     "anchors": {"head": [0, 0.7, 0.3], "forward": [0.1, 0.3, 0.2]}},
               "noAnchors": {"sprite": "x", "model": {}}},
    "species": [
      {"name": "Ok", "sprite": "s", "material": "Red", "head": "h", "body": "b", "forwardLegs": "l", "rare": {"head": 0, "body": 1, "legs": 2}},
      {"name": "GhostHead", "sprite": "s", "material": "Red", "head": "badShape", "body": "b", "forwardLegs": "l", "rare": {"head": 0, "body": 0, "legs": 0}},
      {"name": "NoRare", "sprite": "s", "material": "Red", "head": "h", "body": "b", "forwardLegs": "l"},
      {"name": "BadRare", "sprite": "s", "material": "Red", "head": "h", "body": "b", "forwardLegs": "l", "rare": {"head": 3, "body": 0, "legs": 0}},
      {"name": "Unpainted", "sprite": "s", "material": "Nameless", "head": "h", "body": "b", "forwardLegs": "l", "rare": {"head": 0, "body": 0, "legs": 0}},
      "not an object"
    ]})");
}

TEST(CatalogueContent, BadEntriesAreLoggedAndSkipped) {
  engine::LogCapture log;
  auto catalogue = Catalogue::FromJson(TinyContent());
  ASSERT_EQ(catalogue->Animals().size(), 1u);
  const auto& ok = *catalogue->Animals()[0];
  EXPECT_EQ(ok.AnimalName, "Ok");
  EXPECT_EQ(ok.Rare.BodyRare(), 1);
  EXPECT_EQ(ok.Rare.LegsRare(), 2);
  // A species that names no back legs gets an empty array, so code may ask for its size without a
  // null check.
  ASSERT_NE(ok.BackLegsPrefabs, nullptr);
  EXPECT_TRUE(ok.BackLegsPrefabs->empty());
  EXPECT_EQ(ok.HeadPrefab->PartSprite, "head_h");
  for (const char* name : {"noSprite", "badSlot", "badShape", "oneEye", "flatEye"})
    EXPECT_EQ(catalogue->Head(name), nullptr) << name;
  EXPECT_EQ(catalogue->Body("noAnchors"), nullptr);
  // Each skipped entry (a material, five heads, a body, five species) leaves one line.
  int contentLines = 0;
  // rfind with position 0 can match only at the start of the line, so this counts lines that begin
  // with the prefix.
  for (const auto& line : log.Lines()) contentLines += line.rfind("content: ", 0) == 0;
  // 1 + 5 + 1 + 5 = 12. GhostHead adds a line of its own besides the one for its head.
  EXPECT_EQ(contentLines, 12);
}

// Entries whose values have the wrong kind or no place in the game: each is skipped with a log line
// and the entries around them still load.
TEST(CatalogueContent, OddValuesSkipTheirEntryOnly) {
  // The head rarity of "Wide" is 2^32 + 1. Cut down to 32 bits it would become 1, a valid rarity,
  // so the range has to be checked on the full value.
  const json content = json::parse(R"({
    "materials": [{"name": 5, "color": [0, 0, 1]}, {"name": "Red", "color": [1, 0, 0]}],
    "heads": {"h": {"sprite": "x", "model": {}}},
    "legs": {"l": {"sprite": "x", "model": {}}},
    "bodies": {"b": {"sprite": "x", "model": {}, "anchors": {"head": [0, 0, 0], "forward": [0, 0, 0]}}},
    "species": [
      {"name": 7, "sprite": "s", "material": "Red", "head": "h", "body": "b", "forwardLegs": "l", "rare": {"head": 0, "body": 0, "legs": 0}},
      {"name": "Ok", "sprite": "s", "material": "Red", "head": "h", "body": "b", "forwardLegs": "l", "rare": {"head": 0, "body": 0, "legs": 0}},
      {"name": "Wide", "sprite": "s", "material": "Red", "head": "h", "body": "b", "forwardLegs": "l", "rare": {"head": 4294967297, "body": 0, "legs": 0}}
    ]})");
  engine::LogCapture log;
  std::unique_ptr<Catalogue> catalogue;
  ASSERT_NO_THROW(catalogue = Catalogue::FromJson(content));
  ASSERT_EQ(catalogue->Animals().size(), 1u);
  EXPECT_EQ(catalogue->Animals()[0]->AnimalName, "Ok");
  EXPECT_NE(catalogue->Material("Red"), nullptr);
  int contentLines = 0;
  for (const auto& line : log.Lines()) contentLines += line.rfind("content: ", 0) == 0;
  // The three are the material named 5, the species named 7 and "Wide".
  EXPECT_EQ(contentLines, 3);
}

TEST(CatalogueContent, MissingOrBrokenFilesGiveAnEmptyCatalogue) {
  engine::LogCapture log;
  // The result is used without a null check: even a missing file must give a catalogue object,
  // only an empty one.
  EXPECT_TRUE(ContentLoader::LoadCatalogue("/nonexistent/catalogue.json")->Animals().empty());
  // An array is valid JSON but has no named sections, so it also ends as an empty catalogue.
  EXPECT_TRUE(Catalogue::FromJson(json::array())->Animals().empty());
  EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
}  // namespace game
