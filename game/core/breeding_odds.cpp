/*
 * Turns rolls into mutation counts and adds up a merge's odds by giving every possible roll an
 * equal share of the outcome it leads to.
 */
#include "game/core/breeding_odds.h"

namespace game {

int BreedingOdds::MutationCountForRoll(int startMutation, int roll) {
  const int thresholds[] = {startMutation, 10, 1};
  int result = -1;
  // The loop runs on after a match, so the last threshold that holds wins. With startMutation 30,
  // rolls 0 to 1 give 2, rolls 2 to 10 give 1, rolls 11 to 30 give 0 and the rest keep -1.
  for (int i = 0; i < 3; ++i)
    if (thresholds[i] >= roll) result = i;
  return result;
}

BreedingOdds::MergeOdds BreedingOdds::GetMergeOdds(int mutationPercent, bool firstMutationDone) {
  MergeOdds odds;
  const double each = 1.0 / kRollRange;
  for (int roll = 0; roll < kRollRange; ++roll) {
    const bool second = SecondParentForRoll(roll);
    for (Inheritance& feature : odds.features) (second ? feature.second : feature.first) += each;
    // Adding 1 turns the rule's -1 to 2 into slots 0 to 3. With a threshold of 30 the four slots
    // end near 0.69, 0.20, 0.09 and 0.02.
    if (firstMutationDone) odds.mutations[static_cast<std::size_t>(MutationCountForRoll(mutationPercent, roll) + 1)] += each;
  }
  if (!firstMutationDone) odds.mutations[1] = 1.0;
  return odds;
}

}  // namespace game
