#pragma once
// The odds of one merge, written once: which parent each part comes from and how many parts
// mutate. The merge itself (AnimalManager::MergeAnimals, MutationUtils::GetMutationCount) turns
// its draws into outcomes through the roll rules below, and GetMergeOdds counts the same rules over
// every roll, so what the egg panel promises is what breeding does.
#include <array>

namespace game {

class BreedingOdds {
 public:
  // Every roll is an integer drawn in [0, kRollRange).
  static constexpr int kRollRange = 100;
  // Rolls up to this one (inclusive) give the second parent's part: 51 in 100.
  static constexpr int kSecondParentMaxRoll = 50;
  // Inherited features in draw order; the first three are the part numbers' parts.
  static constexpr int kHead = 0, kLegs = 1, kBody = 2, kColour = 3;
  static constexpr int kFeatureCount = 4;
  static constexpr int kMaxMutations = 3;

  // Whether a roll gives the second parent's part.
  static bool SecondParentForRoll(int roll) { return roll <= kSecondParentMaxRoll; }
  // One less than the number of mutations for a roll: thresholds [startMutation, 10, 1], the
  // largest index whose threshold is at least the roll, -1 when none is.
  static int MutationCountForRoll(int startMutation, int roll);

  struct Inheritance {
    double first = 0.0;   // chance the part is the first parent's
    double second = 0.0;  // the second parent's
  };
  struct MergeOdds {
    std::array<Inheritance, kFeatureCount> features{};    // by kHead, kLegs, kBody, kColour
    std::array<double, kMaxMutations + 1> mutations{};  // chance of exactly 0, 1, 2, 3 mutations
  };
  // The odds of a merge with this threshold (an egg's MutationPercent). Before the device's first
  // merge (`firstMutationDone` false) a merge mutates exactly once.
  static MergeOdds GetMergeOdds(int mutationPercent, bool firstMutationDone);
};

}  // namespace game
