/*
 * Checks how an AnalyticsClient turns reported events into outbox rows. Report stamps an event
 * with the client's clock and buffers it; SendNow writes the whole buffer to the store's outbox,
 * or throws and leaves both buffer and outbox as they were; ReadOutbox gives the rows back for
 * comparison. The tests use an in-memory store, except the one that needs SQLite itself to refuse
 * a write: that one uses a file, so a second connection can plant a trigger.
 */
#include "engine/analytics/analytics.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace engine {
namespace {

using namespace std::chrono;

// 2024-05-01 12:00:00 UTC, moved on by hand.
struct FakeClock {
  system_clock::time_point now = system_clock::time_point(sys_days(year(2024) / 5 / 1) + hours(12));
  UtcClock Function() {
    // The lambda reads now through this, so moving now on reaches a client that already holds the
    // function; the FakeClock must stay in place as long as the client may call it.
    return [this] { return now; };
  }
};

TEST(Analytics, SendNowWritesEventsInReportOrderWithParameterOrderKept) {
  auto store = Store::OpenInMemory();
  AnalyticsClient client(*store);
  FakeClock clock;
  client.SetClock(clock.Function());

  client.Report("egg_hatched", {{"species", "Fluffin"}, {"rarity", std::int64_t{3}}, {"area", "north"}});
  // 12:00:00 plus 61.999 s is 12:01:01.999, and the row is expected to read 12:01:01: stamps are
  // cut to whole seconds, not rounded.
  clock.now += seconds(61) + milliseconds(999);
  client.Report("animal_sold", {{"price", std::int64_t{250}}});
  clock.now += hours(1);  // sending later does not change when the events happened
  EXPECT_EQ(client.BufferedCount(), 2u);
  client.SendNow();
  EXPECT_EQ(client.BufferedCount(), 0u);
  client.Report("tutorial_done", {});
  client.SendNow();
  client.SendNow();  // nothing buffered: nothing written

  const std::vector<OutboxRow> rows = client.ReadOutbox();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "egg_hatched");
  EXPECT_EQ(rows[0].at, "2024-05-01T12:00:00Z");
  EXPECT_EQ(rows[0].params, R"({"species":"Fluffin","rarity":3,"area":"north"})");
  EXPECT_EQ(rows[1].name, "animal_sold");
  EXPECT_EQ(rows[1].at, "2024-05-01T12:01:01Z");
  EXPECT_EQ(rows[1].params, R"({"price":250})");
  EXPECT_EQ(rows[2].name, "tutorial_done");
  EXPECT_EQ(rows[2].at, "2024-05-01T13:01:01Z");
  EXPECT_EQ(rows[2].params, "{}");
  // Ids must rise across sends as well as within one: rows 0 and 1 come from the first SendNow,
  // row 2 from the second.
  EXPECT_LT(rows[0].id, rows[1].id);
  EXPECT_LT(rows[1].id, rows[2].id);
}

TEST(Analytics, ParamsJsonWritesIntsAsNumbersAndStringsAsStrings) {
  struct Case {
    AnalyticsParams params;
    const char* json;
  };
  // Keys keep the order given (z before a), a string of digits stays quoted, and a repeated key
  // gives one member holding the last value, even when its type differs.
  const Case cases[] = {
      {{}, "{}"},
      {{{"z", std::int64_t{1}}, {"a", std::int64_t{2}}}, R"({"z":1,"a":2})"},
      {{{"big", std::int64_t{LLONG_MIN}}}, R"({"big":-9223372036854775808})"},
      {{{"n", "42"}}, R"({"n":"42"})"},
      {{{"quote", "say \"hi\"\n"}}, R"({"quote":"say \"hi\"\n"})"},
      {{{"name", "caf\xc3\xa9"}}, "{\"name\":\"caf\xc3\xa9\"}"},
      {{{"bad", "\xff"}}, "{\"bad\":\"\xef\xbf\xbd\"}"},  // not UTF-8: replaced, never thrown
      {{{"k", std::int64_t{1}}, {"k", "again"}}, R"({"k":"again"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnalyticsClient::ParamsJson(c.params), c.json);
  }
}

TEST(Analytics, FailedSendThrowsAndKeepsTheBuffer) {
  auto store = Store::OpenInMemory();
  AnalyticsClient client(*store);
  client.Report("first", {{"n", std::int64_t{1}}});
  client.Report("second", {{"n", std::int64_t{2}}});
  client.SimulateFailure(true);
  EXPECT_THROW(client.SendNow(), AnalyticsError);
  // The second attempt shows that a failure does not use up the buffer: both events are still
  // counted after two throws.
  EXPECT_THROW(client.SendNow(), AnalyticsError);
  EXPECT_EQ(client.BufferedCount(), 2u);
  EXPECT_TRUE(client.ReadOutbox().empty());

  client.SimulateFailure(false);
  client.Report("third", {});
  client.SendNow();
  const std::vector<OutboxRow> rows = client.ReadOutbox();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "first");
  EXPECT_EQ(rows[1].name, "second");
  EXPECT_EQ(rows[2].name, "third");
}

TEST(Analytics, UnwritableOutboxThrowsWithTheReasonAndWritesNothing) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer; afterwards
  // pattern holds the real directory name, which the cleanup at the end relies on.
  std::string pattern = (std::filesystem::temp_directory_path() / "analytics_test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path file = std::filesystem::path(pattern) / "save.db";
  {
    // The inner block closes the client and then the store before their directory is deleted.
    auto store = Store::Open(file);
    AnalyticsClient client(*store);
    // A trigger is part of the database file, so one created through this second connection also
    // fires for the store's inserts. The outbox table must exist by now, or CREATE TRIGGER would
    // fail.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // Rows go in one at a time; the trigger fails the second one, so the first must not stay.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON analytics_outbox WHEN NEW.name = "
                           "'second' BEGIN SELECT RAISE(ABORT, 'outbox refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    client.Report("first", {});
    client.Report("second", {});
    try {
      client.SendNow();
      ADD_FAILURE() << "SendNow did not throw";
    } catch (const AnalyticsError& error) {
      EXPECT_NE(std::string(error.what()).find("outbox refused"), std::string::npos) << error.what();
    }
    EXPECT_EQ(client.BufferedCount(), 2u);
    EXPECT_TRUE(client.ReadOutbox().empty());

    // A failed send inside the game's own transaction leaves the game's sets alone.
    {
      // The send fails while this outer transaction is open. Money still reading 7 after the block
      // shows that undoing the send's rows did not undo the caller's write.
      Store::Transaction tx(*store);
      store->SetInt("Money", 7);
      EXPECT_THROW(client.SendNow(), AnalyticsError);
    }
    EXPECT_EQ(store->GetInt("Money"), 7);

    ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    client.SendNow();
    EXPECT_EQ(client.ReadOutbox().size(), 2u);
  }
  std::filesystem::remove_all(pattern);
}

TEST(Analytics, GlobalClientIsTheInstalledOneElseOneWritingToPrefs) {
  auto store = Store::OpenInMemory();
  SetActivePrefs(store.get());
  AnalyticsClient& built_in = Analytics();
  built_in.Report("boot", {});
  built_in.SendNow();
  EXPECT_EQ(store->ReadOutbox().size(), 1u);

  AnalyticsClient mine(*store);
  // The client is installed by address, so it has to be uninstalled again before mine goes out of
  // scope.
  SetActiveAnalytics(&mine);
  EXPECT_EQ(&Analytics(), &mine);
  SetActiveAnalytics(nullptr);
  EXPECT_EQ(&Analytics(), &built_in);
  SetActivePrefs(nullptr);
}

}  // namespace
}  // namespace engine
