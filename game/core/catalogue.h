#pragma once
// The content behind the animal catalogue: every part template built from content/catalogue.json
// (each a small tree of primitives with its colour slots and anchors), the body colours, the leg
// arrays and the species in catalogue order. It owns them all and outlives every scene, so records
// can point into it by address.
//
// Bad content (a missing or mistyped field, a species naming a part that does not exist) is logged
// ("content: ...") and that entry is skipped; the rest loads.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/core/animal_data.h"

namespace engine {
class GameObject;
}

namespace game {

class AnimalStorage;
struct ModelNode;

class Catalogue {
 public:
  // Runs on the root of every body built from this catalogue, after the body's own pieces, anchors
  // and heart stream exist (and before its components are created). The farm adds its behaviour
  // (mating, moving, physics, animator, outline) this way.
  using BodyDecorator = std::function<void(engine::GameObject& bodyRoot)>;

  Catalogue();
  ~Catalogue();
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  static std::unique_ptr<Catalogue> FromJson(const nlohmann::json& content);

  // Species in catalogue order.
  const std::vector<std::shared_ptr<AnimalData>>& Animals() const { return _animals; }
  // Hands the species to a scene's catalogue component.
  void Fill(AnimalStorage& storage) const;

  const PartTemplate* Head(const std::string& name) const;
  const PartTemplate* Body(const std::string& name) const;
  // The left (0) or right (1) template of a leg set.
  const PartTemplate* Leg(const std::string& name, int side) const;
  const AnimalMaterial* Material(const std::string& name) const;

  // Installs `decorator` under `key`; a second call with the same key replaces the first (a scene
  // built again installs its hooks again). Decorators run in the order their keys were first added.
  void SetBodyDecorator(const std::string& key, BodyDecorator decorator);
  void RemoveBodyDecorator(const std::string& key);

  // While one is alive, bodies are built as bare models and no decorator runs: the pictures of the
  // book are drawn from bodies after the farm has installed its behaviour, and a picture must not
  // get the farm's outline, collider or walk.
  class PlainBodies {
   public:
    explicit PlainBodies(const Catalogue& catalogue) : _catalogue(catalogue) { ++_catalogue._plainBodies; }
    ~PlainBodies() { --_catalogue._plainBodies; }
    PlainBodies(const PlainBodies&) = delete;
    PlainBodies& operator=(const PlainBodies&) = delete;

   private:
    const Catalogue& _catalogue;
  };

 private:
  void LoadMaterials(const nlohmann::json& content);
  void LoadHeads(const nlohmann::json& content);
  void LoadLegs(const nlohmann::json& content);
  void LoadBodies(const nlohmann::json& content);
  void LoadSpecies(const nlohmann::json& content);
  void RunBodyDecorators(engine::GameObject& root) const;

  std::vector<std::unique_ptr<PartTemplate>> _templates;
  std::vector<std::unique_ptr<AnimalMaterial>> _materials;
  std::map<std::string, const PartTemplate*> _heads;
  std::map<std::string, const PartTemplate*> _bodies;
  std::map<std::string, std::array<const PartTemplate*, 2>> _legs;
  std::map<std::string, const AnimalMaterial*> _materialsByName;
  std::vector<std::shared_ptr<AnimalData>> _animals;
  std::vector<std::pair<std::string, BodyDecorator>> _decorators;
  mutable int _plainBodies = 0;  // PlainBodies alive
};

}  // namespace game
