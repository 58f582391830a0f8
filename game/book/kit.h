#pragma once
// One entry of the collection book: the catalogue species it stands for (for a part entry, that
// species' head, body or forward legs) and whether the player has found it. Entries only open.
#include <vector>

#include "game/core/animal_storage.h"

namespace game {

struct Kit {
  AnimalStorage::Entry Data;
  bool Opened = false;
};

// A part kit: one group per rarity number, each holding its entries in catalogue order. A group
// may be empty when the catalogue has no part of that type at that rarity.
using KitGroups = std::vector<std::vector<Kit>>;

}  // namespace game
