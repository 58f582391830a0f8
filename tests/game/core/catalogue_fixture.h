#pragma once
// A catalogue made in code for rules that depend on which entry holds which part: each entry is
// described by the names of its parts, and entries naming the same part share its template.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/core/animal_data.h"
#include "game/core/animal_part.h"
#include "game/core/animal_storage.h"

namespace game::fixtures {

struct EntrySpec {
  std::string head, body, legs;  // legs: left forward template name; the right one is legs + "R"
  bool backLegs = true;
  PartRare rare;  // head, body, legs; the material is named after the body
};

class FixtureCatalogue {
 public:
  explicit FixtureCatalogue(const std::vector<EntrySpec>& specs) {
    for (const auto& s : specs) {
      auto e = std::make_shared<AnimalData>();
      e->AnimalName = s.head + "/" + s.body;
      e->HeadPrefab = Template(s.head);
      e->BodyPrefab = Template(s.body);
      e->ForwardLegsPrefabs = std::make_shared<const LegArray>(LegArray{Template(s.legs), Template(s.legs + "R")});
      e->BackLegsPrefabs = s.backLegs
                               ? std::make_shared<const LegArray>(LegArray{Template(s.legs), Template(s.legs + "R")})
                               : std::make_shared<const LegArray>();
      e->Rare = s.rare;
      e->AnimalMaterial = Material(s.body);
      entries.push_back(e);
    }
  }
  const PartTemplate* Template(const std::string& name) {
    auto& t = templates_[name];
    if (!t)
      t = std::make_unique<PartTemplate>(name, name, [name](engine::Scene& scene, engine::Transform* parent) {
        auto* go = scene.CreateObject(name, parent);
        go->AddComponent<AnimalPart>();
        return go;
      });
    return t.get();
  }
  const AnimalMaterial* Material(const std::string& name) {
    auto& m = materials_[name];
    if (!m) m = std::make_unique<AnimalMaterial>(AnimalMaterial{name, engine::Color::White()});
    return m.get();
  }
  void Fill(AnimalStorage& storage) const { storage.SetAnimals(entries); }

  std::vector<std::shared_ptr<AnimalData>> entries;

 private:
  std::map<std::string, std::unique_ptr<PartTemplate>> templates_;
  std::map<std::string, std::unique_ptr<AnimalMaterial>> materials_;
};

}  // namespace game::fixtures
