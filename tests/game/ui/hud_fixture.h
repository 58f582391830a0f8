#pragma once
// The real HUD, built by the game's builder in a bare scene with the game configuration (the
// shipped rarity table) and the shipped catalogue, over an in-memory store.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/log/assert.h"
#include "engine/store/store.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/content_loader.h"
#include "game/core/game_config.h"
#include "game/ui/global_ui.h"
#include "game/ui/hud_builder.h"
#include "tests/support/scene_fixture.h"

namespace testing_support {

class HudTest : public SceneTest {
 protected:
  HudTest() {
    engine::SetActivePrefs(store.get());
    {
      engine::Scene::Batch batch(scene());
      scene().CreateObject("GameConfig")->AddComponent<game::GameConfig>()->SetProperties(&Properties());
      storage = scene().CreateObject("AnimalStorage")->AddComponent<game::AnimalStorage>();
      game::ContentLoader::SharedCatalogue().Fill(*storage);
    }
    ui = game::BuildHud(scene(), {storage});
    Frames(1);
  }
  void TearDown() override {
    SceneTest::TearDown();
    engine::SetActivePrefs(nullptr);
  }

  static const game::GameProperties& Properties() { return game::ContentLoader::SharedProperties(); }
  // A species of the shipped catalogue by name.
  static const game::AnimalData& Species(const std::string& name) {
    for (const auto& entry : game::ContentLoader::SharedCatalogue().Animals())
      if (entry->AnimalName == name) return *entry;
    ENGINE_ASSERT(false, "no such species in the shipped catalogue");
    return *game::ContentLoader::SharedCatalogue().Animals().front();
  }
  // A bred-looking record: the head, forward legs and body of three species, with these rarities.
  static game::AnimalData Mix(const std::string& head, const std::string& legs, const std::string& body,
                              game::PartRare rare) {
    game::AnimalData record;
    record.HeadPrefab = Species(head).HeadPrefab;
    record.ForwardLegsPrefabs = Species(legs).ForwardLegsPrefabs;
    record.BackLegsPrefabs = Species(legs).BackLegsPrefabs;
    record.BodyPrefab = Species(body).BodyPrefab;
    record.AnimalMaterial = Species(body).AnimalMaterial;
    record.Rare = rare;
    return record;
  }

  engine::GameObject* Named(const char* name) const { return scene_ptr()->FindObject(name); }
  const game::GlobalUI::Widgets& w() const { return ui->widgets(); }

  std::unique_ptr<engine::Store> store = engine::Store::OpenInMemory();
  game::AnimalStorage* storage = nullptr;
  game::GlobalUI* ui = nullptr;

 private:
  engine::Scene* scene_ptr() const { return engine::Scene::Active(); }
};

}  // namespace testing_support
