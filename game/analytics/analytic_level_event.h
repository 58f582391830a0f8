#pragma once
// The game's analytics milestones. Each operation logs its line, reports one event with its
// parameters in a fixed order and sends at once. Analytics must never disturb play: a failing client
// (for instance an outbox that cannot be written) is logged and the caller goes on as if it worked.
#include <string>
#include <string_view>

namespace game {

class AnalyticLevelEvent {
 public:
  AnalyticLevelEvent() = delete;

  // A hatched baby joined the farm. Every call counts under "AnimalsCount"; every fifth is reported.
  static void AnimalCreated(int money, int farmAnimalsCount);
  static void SkipUsed(int money);
  static void AnimalOpened(std::string_view animalName);
  static void TutorialCompleted();
  // Reported once per row ever: the row name itself is the store key that remembers it.
  static void RowOpened(std::string_view rowName);
  static void AnimalSold(int money);
  static void BookOpened();
  static void UpgradePurchased(int level, std::string_view upgradeType);
  static void UpgradingFirstTime();

  static constexpr const char* kAnimalsCountKey = "AnimalsCount";
};

}  // namespace game
