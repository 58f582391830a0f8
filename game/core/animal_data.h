#pragma once
// One combination of parts: a designed species in the catalogue, or a bred or loaded animal whose
// pieces point into catalogue entries. Templates, leg arrays and the material are shared, never
// copied: identity is what CompareTo, the save format and the book rely on.
#include <memory>
#include <string>
#include <vector>

#include "game/core/animal_material.h"
#include "game/core/part_rare.h"
#include "game/core/part_template.h"

namespace game {

// A pair of leg templates (element 0 left, element 1 right) owned by one catalogue entry. Back legs
// may be an empty array (two-legged bodies).
using LegArray = std::vector<const PartTemplate*>;
using LegArrayRef = std::shared_ptr<const LegArray>;

struct AnimalData {
  std::string AnimalName;    // species name; empty in bred and loaded records
  std::string AnimalSprite;  // species picture id; empty in bred and loaded records
  const game::AnimalMaterial* AnimalMaterial = nullptr;
  const PartTemplate* HeadPrefab = nullptr;
  const PartTemplate* BodyPrefab = nullptr;
  PartRare Rare;
  LegArrayRef ForwardLegsPrefabs;
  LegArrayRef BackLegsPrefabs;

  // Same head template, same body template and the very same forward-leg array: the record is
  // exactly this species. Material and rarities do not count.
  bool CompareTo(const AnimalData& other) const {
    return HeadPrefab == other.HeadPrefab && BodyPrefab == other.BodyPrefab &&
           ForwardLegsPrefabs == other.ForwardLegsPrefabs;
  }

  // Element 0 of the forward legs (the template the catalogue lookups use), or null.
  const PartTemplate* LeftForwardLeg() const {
    return ForwardLegsPrefabs && !ForwardLegsPrefabs->empty() ? ForwardLegsPrefabs->front() : nullptr;
  }
  bool HasBackLegs() const { return BackLegsPrefabs && !BackLegsPrefabs->empty(); }
};

using AnimalRecord = std::shared_ptr<AnimalData>;

}  // namespace game
