#pragma once
// A book over a small catalogue of its own: species named by the templates they use, so a test can
// make two species share a head or give one a rarity no other has. Store and analytics are the
// test's own, in memory.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/book/book_manager.h"
#include "game/core/animal_storage.h"
#include "game/core/part_template.h"
#include "tests/support/scene_fixture.h"

namespace testing_support {

struct SpeciesSpec {
  std::string name;
  std::string head, body, legs;  // template names: equal names are the very same template
  int headRare = 0, bodyRare = 0, legsRare = 0;
};

class BookTest : public SceneTest {
 protected:
  BookTest() : store_(engine::Store::OpenInMemory()), client_(*store_) {
    engine::SetActivePrefs(store_.get());
    engine::SetActiveAnalytics(&client_);
  }
  void TearDown() override {
    SceneTest::TearDown();
    engine::SetActiveAnalytics(nullptr);
    engine::SetActivePrefs(nullptr);
  }

  // A catalogue record for each entry described, sharing templates by name across every catalogue of the test
  // (so a grown catalogue still names the same parts).
  std::vector<game::AnimalStorage::Entry> Catalogue(const std::vector<SpeciesSpec>& specs) {
    std::vector<game::AnimalStorage::Entry> entries;
    for (const SpeciesSpec& s : specs) {
      auto data = std::make_shared<game::AnimalData>();
      data->AnimalName = s.name;
      data->AnimalSprite = "animal_" + s.name;
      data->HeadPrefab = Template("head_" + s.head);
      data->BodyPrefab = Template("body_" + s.body);
      data->ForwardLegsPrefabs = Legs(s.legs);
      data->Rare = game::PartRare(s.headRare, s.bodyRare, s.legsRare);
      entries.push_back(std::move(data));
    }
    return entries;
  }

  // A started book over `specs` (a new storage and book each call; the store stays).
  game::BookManager* StartBook(const std::vector<SpeciesSpec>& specs) {
    engine::GameObject* object = scene().CreateObject("Book " + std::to_string(books_++));
    auto* storage = object->AddComponent<game::AnimalStorage>();
    storage->SetAnimals(Catalogue(specs));
    auto* book = object->AddComponent<game::BookManager>();
    book->SetAnimalStorage(storage);
    Frames(1);
    return book;
  }

  // A bred record with the head, body and legs of three (possibly equal) species of `specs`.
  game::AnimalData Mix(const SpeciesSpec& head, const SpeciesSpec& body, const SpeciesSpec& legs) {
    game::AnimalData record;
    record.HeadPrefab = Template("head_" + head.head);
    record.BodyPrefab = Template("body_" + body.body);
    record.ForwardLegsPrefabs = Legs(legs.legs);
    record.Rare = game::PartRare(head.headRare, body.bodyRare, legs.legsRare);
    return record;
  }

  static std::vector<bool> Opened(const std::vector<game::Kit>& kits) {
    std::vector<bool> out;
    for (const auto& k : kits) out.push_back(k.Opened);
    return out;
  }
  static std::vector<std::vector<bool>> Opened(const game::KitGroups& groups) {
    std::vector<std::vector<bool>> out;
    for (const auto& g : groups) out.push_back(Opened(g));
    return out;
  }

  // "name params" for each analytics event sent, in order.
  std::vector<std::string> Sent() const {
    std::vector<std::string> rows;
    for (const auto& row : client_.ReadOutbox()) rows.push_back(row.name + " " + row.params);
    return rows;
  }

  engine::Store& store() { return *store_; }

 private:
  const game::PartTemplate* Template(const std::string& name) {
    auto& slot = templates_[name];
    if (!slot) slot = std::make_unique<game::PartTemplate>(name, name, [](engine::Scene&, engine::Transform*) {
      return static_cast<engine::GameObject*>(nullptr);
    });
    return slot.get();
  }
  game::LegArrayRef Legs(const std::string& name) {
    auto& slot = legs_[name];
    if (!slot) {
      const game::PartTemplate* leg = Template("legs_" + name);
      slot = std::make_shared<const game::LegArray>(game::LegArray{leg, leg});
    }
    return slot;
  }

  std::unique_ptr<engine::Store> store_;
  engine::AnalyticsClient client_;
  std::map<std::string, std::unique_ptr<game::PartTemplate>> templates_;
  std::map<std::string, game::LegArrayRef> legs_;
  int books_ = 0;

 protected:
  engine::LogCapture log_;
};

}  // namespace testing_support
