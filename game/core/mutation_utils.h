#pragma once
// How many parts of a baby mutate, and into what. A successful mutation always brings in a part
// that neither parent has, of exactly the egg's rarity; with no such part in the catalogue the baby
// keeps what it inherited.
#include "game/core/animal_data.h"

namespace game {

class AnimalStorage;

class MutationUtils {
 public:
  // One less than the number of mutations: thresholds [startMutation, 10, 1] against r in [0, 100),
  // the largest index whose threshold is at least r, -1 when none is. So 2 in 100 give 2, 9 in 100
  // give 1, and exactly one mutation needs startMutation above 10.
  static int GetMutationCount(int startMutation);

  // Each may replace one part of `animalData` with the part of a random catalogue entry of rarity
  // `rare` whose part is neither parent's, and returns the part's rarity after the call (the
  // `partRare` passed in when nothing qualifies). Legs are named by their left forward template and
  // replaced as both arrays of the chosen entry; a body brings its entry's colour with it.
  static int MutateHeadPart(const AnimalStorage& animalStorage, AnimalData& animalData,
                            const PartTemplate* headParent1, const PartTemplate* headParent2, int headRare, int rare);
  static int MutateLegsPart(const AnimalStorage& animalStorage, AnimalData& animalData,
                            const PartTemplate* legsParent1, const PartTemplate* legsParent2, int legsRare, int rare);
  static int MutateBodyPart(const AnimalStorage& animalStorage, AnimalData& animalData,
                            const PartTemplate* bodyParent1, const PartTemplate* bodyParent2, int bodyRare, int rare);
};

}  // namespace game
