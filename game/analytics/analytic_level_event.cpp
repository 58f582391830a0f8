/*
 * Turns game milestones into named events and sends them straight away through the shared
 * analytics client. Each operation runs its body inside Guarded, which turns an exception from the
 * store or the client into a warning, so callers learn nothing of a failure. Two operations also
 * keep state in the preferences store, the hatch count and one key per opened row, and both write
 * it before sending.
 */
#include "game/analytics/analytic_level_event.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/analytics/analytics.h"
#include "engine/log/log.h"
#include "engine/store/store.h"

namespace game {

namespace {

constexpr std::string_view kModule = "analytics";

// Throws whatever the client throws, so call it from inside a Guarded body.
void Send(std::string_view event, engine::AnalyticsParams params) {
  engine::AnalyticsClient& client = engine::Analytics();
  client.Report(event, std::move(params));
  client.SendNow();
}

// Runs one operation so that nothing it throws reaches the game: a hatch or a purchase in progress
// must finish whatever the analytics client does.
template <typename Body>
void Guarded(std::string_view event, Body&& body) {
  // The body runs at once on the caller's thread, so lambdas may capture locals and string views
  // by reference.
  try {
    body();
  } catch (const std::exception& e) {
    engine::LogWarning(kModule, std::string(event) + " not sent: " + e.what());
  } catch (...) {
    engine::LogWarning(kModule, std::string(event) + " not sent: unknown failure");
  }
}

// Widens to 64 bits explicitly, so the value's integer type does not depend on the platform's int.
engine::AnalyticsValue Int(int value) { return std::int64_t{value}; }

}  // namespace

void AnalyticLevelEvent::AnimalCreated(int money, int farmAnimalsCount) {
  Guarded("level", [&] {
    engine::Store& store = engine::Prefs();
    const int count = store.GetInt(kAnimalsCountKey, 0) + 1;
    // Stored before the test so every hatch counts, reported or not.
    store.SetInt(kAnimalsCountKey, count);
    // The fifth, tenth and later multiples of five pass; a return here leaves the lambda, not just
    // the test.
    if (count % 5 != 0) return;
    // The log shows the number of groups of five while the event carries the raw count: at the
    // tenth hatch the log says 2 and animals_level is 10.
    engine::LogInfo(kModule, "animals count : " + std::to_string(count / 5) + " : " + std::to_string(money));
    Send("level", {{"animals_level", Int(count)},
                   {"farm_animals_count", Int(farmAnimalsCount)},
                   {"money", Int(money)}});
  });
}

void AnalyticLevelEvent::SkipUsed(int money) {
  Guarded("skip_used", [&] {
    engine::LogInfo(kModule, "skip used");
    Send("skip_used", {{"money", Int(money)}});
  });
}

void AnalyticLevelEvent::AnimalOpened(std::string_view animalName) {
  Guarded("animal_opened", [&] {
    engine::LogInfo(kModule, "animal opened: " + std::string(animalName));
    Send("animal_opened", {{"animal_name", std::string(animalName)}});
  });
}

void AnalyticLevelEvent::TutorialCompleted() {
  Guarded("tutorial_completed", [&] {
    engine::LogInfo(kModule, "tutorial completed");
    Send("tutorial_completed", {{"state", Int(1)}});
  });
}

void AnalyticLevelEvent::RowOpened(std::string_view rowName) {
  Guarded("row_opened", [&] {
    engine::Store& store = engine::Prefs();
    // Row names share the store with other keys, so a name equal to a key already in use counts as
    // reported.
    if (store.HasKey(rowName)) return;
    engine::LogInfo(kModule, "row opened: " + std::string(rowName));
    // Marked before sending, so if the send throws, the row is not reported again later.
    store.SetInt(rowName, 1);
    Send("row_opened", {{"name", std::string(rowName)}});
  });
}

void AnalyticLevelEvent::AnimalSold(int money) {
  Guarded("animal_sold", [&] {
    engine::LogInfo(kModule, "animal sold: " + std::to_string(money));
    Send("animal_sold", {{"animal_money", Int(money)}});
  });
}

void AnalyticLevelEvent::BookOpened() {
  Guarded("book_opened", [&] {
    engine::LogInfo(kModule, "book opened: ");
    Send("book_opened", {{"state", Int(1)}});
  });
}

void AnalyticLevelEvent::UpgradePurchased(int level, std::string_view upgradeType) {
  Guarded("upgrade", [&] {
    engine::LogInfo(kModule, "upgrade " + std::string(upgradeType));
    Send("upgrade", {{"upgrade_type", std::string(upgradeType)}, {"upgrade_level", Int(level)}});
  });
}

void AnalyticLevelEvent::UpgradingFirstTime() {
  // The only milestone without a log line of its own.
  Guarded("upgrade_first_time", [&] { Send("upgrade_first_time", {{"upgrade", Int(1)}}); });
}

}  // namespace game
