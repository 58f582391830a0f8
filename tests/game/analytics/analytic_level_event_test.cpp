/*
 * Follows milestone events from the static AnalyticLevelEvent calls to the places where they leave
 * a trace: the captured log, the client's outbox and, where a count or marker is kept, the store.
 * The calls take no store or client, so the fixture installs its own as the active ones before a
 * test body runs and removes them afterwards. Since counts and markers are plain store keys, a
 * test can imitate an earlier run by writing them directly. Send failures are switched on and off
 * at the client, which shows what survives a failed send.
 */
#include "game/analytics/analytic_level_event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analytics/analytics.h"
#include "engine/log/log.h"
#include "engine/store/store.h"

namespace {

using game::AnalyticLevelEvent;

// A store and an analytics client of the test's own, with the log captured.
class AnalyticLevelEventTest : public ::testing::Test {
 protected:
  AnalyticLevelEventTest() : store_(engine::Store::OpenInMemory()), client_(*store_) {
    engine::SetActivePrefs(store_.get());
    engine::SetActiveAnalytics(&client_);
  }
  // The active pointers are cleared here because members are destroyed after this body; otherwise
  // they would still point at a destroyed client and store.
  ~AnalyticLevelEventTest() override {
    engine::SetActiveAnalytics(nullptr);
    engine::SetActivePrefs(nullptr);
  }

  // "name params" for each outbox row, in order.
  std::vector<std::string> Sent() const {
    std::vector<std::string> rows;
    for (const auto& row : client_.ReadOutbox()) rows.push_back(row.name + " " + row.params);
    return rows;
  }

  // Must stay declared before client_: members are built in declaration order and the client is
  // constructed from *store_. Destruction runs in reverse, so the store also outlives the client.
  std::unique_ptr<engine::Store> store_;
  engine::AnalyticsClient client_;
  engine::LogCapture log_;
};

TEST_F(AnalyticLevelEventTest, EachMilestoneLogsReportsAndSendsItsParametersInOrder) {
  // `log` lists the complete log expected from one call. It is empty for UpgradingFirstTime, which
  // sends a row without logging a line.
  struct Case {
    std::function<void()> call;
    std::vector<std::string> log;
    std::string row;
  };
  const Case cases[] = {
      {[] { AnalyticLevelEvent::SkipUsed(-3); }, {"analytics: skip used"}, R"(skip_used {"money":-3})"},
      {[] { AnalyticLevelEvent::AnimalOpened("Puffkin"); },
       {"analytics: animal opened: Puffkin"},
       R"(animal_opened {"animal_name":"Puffkin"})"},
      {[] { AnalyticLevelEvent::TutorialCompleted(); },
       {"analytics: tutorial completed"},
       R"(tutorial_completed {"state":1})"},
      // The balance after the sale (120 + 50), not the price.
      {[] { AnalyticLevelEvent::AnimalSold(170); },
       {"analytics: animal sold: 170"},
       R"(animal_sold {"animal_money":170})"},
      {[] { AnalyticLevelEvent::BookOpened(); }, {"analytics: book opened: "}, R"(book_opened {"state":1})"},
      {[] { AnalyticLevelEvent::UpgradePurchased(4, "NestMultiplier"); },
       {"analytics: upgrade NestMultiplier"},
       R"(upgrade {"upgrade_type":"NestMultiplier","upgrade_level":4})"},
      {[] { AnalyticLevelEvent::UpgradingFirstTime(); }, {}, R"(upgrade_first_time {"upgrade":1})"},
  };
  for (const Case& c : cases) {
    // Log and stored keys are reset so that every case starts alike; the log is compared as a
    // whole, so a line from the case before would fail it.
    log_.Clear();
    store_->DeleteAll();
    c.call();
    EXPECT_EQ(log_.Lines(), c.log) << c.row;
    const auto rows = Sent();
    // An ASSERT, because back() on an empty vector is undefined. Comparing the last row makes the
    // check independent of rows from earlier cases.
    ASSERT_FALSE(rows.empty()) << c.row;
    EXPECT_EQ(rows.back(), c.row);
    EXPECT_EQ(client_.BufferedCount(), 0u) << "sent at once: " << c.row;
  }
}

TEST_F(AnalyticLevelEventTest, EveryHatchCountsButOnlyEachFifthIsReported) {
  // The first argument is the money and the second the number of animals on the farm. The hatch
  // count is not passed in; each call raises "AnimalsCount" by one.
  for (int i = 1; i <= 4; ++i) AnalyticLevelEvent::AnimalCreated(100 + i, i);
  EXPECT_EQ(store_->GetInt("AnimalsCount"), 4);
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(log_.Lines().empty());

  // The fifth hatch is reported with the count as animals_level. The log shows the count divided
  // by five, here 5 / 5 = 1.
  AnalyticLevelEvent::AnimalCreated(120, 7);
  EXPECT_EQ(store_->GetInt("AnimalsCount"), 5);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], R"(level {"animals_level":5,"farm_animals_count":7,"money":120})");
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"analytics: animals count : 1 : 120"});

  // The counter lives in the store, so it goes on across restarts.
  store_->SetInt("AnimalsCount", 9);
  log_.Clear();
  // The stored 9 becomes 10, again a multiple of five, so this single call reports, and the log
  // shows 10 / 5 = 2. A negative balance is passed on unchanged.
  AnalyticLevelEvent::AnimalCreated(-5, 2);
  EXPECT_EQ(Sent().back(), R"(level {"animals_level":10,"farm_animals_count":2,"money":-5})");
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"analytics: animals count : 2 : -5"});
}

TEST_F(AnalyticLevelEventTest, ARowIsReportedOnceEver) {
  AnalyticLevelEvent::RowOpened("heads_Rare");
  // Held back by the marker the first call stored under the row's own name, so neither the outbox
  // nor the log gets a second entry.
  AnalyticLevelEvent::RowOpened("heads_Rare");
  AnalyticLevelEvent::RowOpened("legs_Rare");
  EXPECT_EQ(Sent(), (std::vector<std::string>{R"(row_opened {"name":"heads_Rare"})",
                                              R"(row_opened {"name":"legs_Rare"})"}));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"analytics: row opened: heads_Rare",
                                                    "analytics: row opened: legs_Rare"}));
  EXPECT_EQ(store_->GetInt("heads_Rare"), 1);

  // A marker left by an earlier run, whatever its kind, still holds the row back.
  store_->SetString("bodies_Usual", "");
  AnalyticLevelEvent::RowOpened("bodies_Usual");
  // Still the two rows from above.
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(AnalyticLevelEventTest, AFailingClientIsLoggedAndNeverReachesTheCaller) {
  client_.SimulateFailure(true);
  EXPECT_NO_THROW(AnalyticLevelEvent::TutorialCompleted());
  EXPECT_NO_THROW(AnalyticLevelEvent::UpgradingFirstTime());
  // Five calls are needed, as the first four just count and the fifth is the one that tries to
  // send.
  for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(AnalyticLevelEvent::AnimalCreated(10, 3));
  EXPECT_NO_THROW(AnalyticLevelEvent::RowOpened("legs_Usual"));

  EXPECT_TRUE(log_.Contains("analytics: tutorial_completed not sent: "));
  EXPECT_TRUE(log_.Contains("analytics: upgrade_first_time not sent: "));
  EXPECT_TRUE(log_.Contains("analytics: level not sent: "));
  // The store effects stand: the hatch still counted, the row is still marked.
  EXPECT_EQ(store_->GetInt("AnimalsCount"), 5);
  // With the marker in place, another RowOpened for this name sends nothing, so delivery of this
  // row depends on the event the client has kept.
  EXPECT_TRUE(store_->HasKey("legs_Usual"));
  EXPECT_TRUE(Sent().empty());

  // The client keeps what it could not send and delivers it with the next event.
  client_.SimulateFailure(false);
  AnalyticLevelEvent::SkipUsed(1);
  // Four kept events (tutorial, first upgrade, the fifth hatch's level and the row) plus the skip
  // just sent make five.
  EXPECT_EQ(Sent().size(), 5u);
}

}  // namespace
