#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "tests/engine/store/full_disk_vfs.h"

namespace engine {
namespace {

using namespace std::chrono;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second, raw connection to a store's file: what another process (or a tool) would see.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }
  // First column of the first row as text, "" when there is no row.
  std::string Text(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    std::string result;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      result = text != nullptr ? text : "";
    }
    sqlite3_finalize(statement);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "store_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "patchlings" / "save.db";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path file_;
};

// 2026-12-22 23:15:00 UTC
const UtcClock kFixedClock = [] {
  return system_clock::time_point(sys_days(year(2026) / 12 / 22) + hours(23) + minutes(15));
};

TEST(Store, KindsRoundTripAndMissingKeysReadTheDefault) {
  auto store = Store::OpenInMemory();
  EXPECT_EQ(store->GetInt("Money"), 0);
  EXPECT_EQ(store->GetInt("Money", 7), 7);
  EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
  EXPECT_EQ(store->GetFloat("Volume", 2.5f), 2.5f);
  EXPECT_EQ(store->GetString("Name"), "");
  EXPECT_EQ(store->GetString("Name", "none"), "none");
  EXPECT_FALSE(store->HasKey("Money"));

  for (int value : {0, 1, -1, INT_MAX, INT_MIN}) {
    store->SetInt("Int", value);
    EXPECT_EQ(store->GetInt("Int", 99), value);
  }
  for (float value : {0.0f, 0.1f, -3.75f, FLT_TRUE_MIN, FLT_MAX, -FLT_MAX,
                      std::numeric_limits<float>::infinity()}) {
    store->SetFloat("Float", value);
    EXPECT_EQ(store->GetFloat("Float", 99.0f), value);
  }
  store->SetFloat("Negative zero", -0.0f);
  EXPECT_TRUE(std::signbit(store->GetFloat("Negative zero", 1.0f)));
  for (const std::string& value :
       {std::string(), std::string("Fluffin"), std::string("caf\xc3\xa9 \xf0\x9f\x90\x91"),
        std::string("nul\0inside", 10), std::string(2048, 'z')}) {
    store->SetString("String", value);
    EXPECT_EQ(store->GetString("String", "default"), value);
  }
  // An empty view may carry no pointer at all; it is still the empty string, not a missing value.
  store->SetString("Empty view", std::string_view());
  EXPECT_EQ(store->GetString("Empty view", "default"), "");
  // Keys are whole byte strings too.
  store->SetInt("", 5);
  store->SetInt(std::string_view("a\0b", 3), 6);
  EXPECT_EQ(store->GetInt(""), 5);
  EXPECT_EQ(store->GetInt(std::string_view("a\0b", 3)), 6);
  EXPECT_EQ(store->GetInt("a"), 0);
}

TEST(Store, KeyOfOtherKindReadsDefault) {
  auto store = Store::OpenInMemory();
  store->SetString("Money", "12");
  EXPECT_EQ(store->GetInt("Money", 5), 5);
  EXPECT_EQ(store->GetFloat("Money", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("Money"), "12");
  EXPECT_TRUE(store->HasKey("Money"));

  // A set replaces the kind as well as the value.
  store->SetInt("Money", 3);
  EXPECT_EQ(store->GetString("Money", "d"), "d");
  EXPECT_EQ(store->GetInt("Money"), 3);
  store->SetFloat("Money", 3.0f);
  EXPECT_EQ(store->GetInt("Money", -1), -1);
  EXPECT_EQ(store->GetFloat("Money"), 3.0f);
}

TEST(Store, DeleteKeyAndDeleteAll) {
  auto store = Store::OpenInMemory();
  store->SetInt("A", 1);
  store->SetFloat("B", 2);
  store->SetString("C", "3");
  store->DeleteKey("B");
  store->DeleteKey("never set");
  EXPECT_TRUE(store->HasKey("A"));
  EXPECT_FALSE(store->HasKey("B"));
  EXPECT_EQ(store->GetFloat("B", 9), 9);
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("A"));
  EXPECT_FALSE(store->HasKey("C"));
  EXPECT_EQ(store->DumpJson(), nlohmann::ordered_json::object());
}

TEST(Store, NanIsRefusedAndLogged) {
  auto store = Store::OpenInMemory();
  store->SetFloat("Speed", 1.5f);
  LogCapture capture;
  store->SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store->GetFloat("Speed"), 1.5f);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], "store: cannot set Speed: NaN is not a storable float");
}

TEST_F(StoreFileTest, ValuesSurviveReopenStoredAsNumbersAndText) {
  {
    auto store = Store::Open(file_);  // the directory does not exist yet
    EXPECT_EQ(store->File(), file_);
    store->SetInt("Money", 1250);
    store->SetFloat("Volume", 0.1f);
    store->SetString("Farm", "Clover Hill");
  }
  {
    RawDb raw(file_);
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 'Money'"),
              "int:integer");
    EXPECT_EQ(raw.Text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 'Volume'"),
              "float:real");
    EXPECT_EQ(raw.Text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 'Farm'"),
              "string:text");
    // The REAL holds the float's own value, not the decimal it was typed as.
    EXPECT_EQ(raw.Text("SELECT value = 0.100000001490116119384765625 FROM prefs WHERE key = 'Volume'"),
              "1");
    EXPECT_THROW(raw.Exec("INSERT INTO prefs VALUES ('Bad', 'bool', 1)"), std::runtime_error);
  }
  auto store = Store::Open(file_);
  EXPECT_EQ(store->GetInt("Money"), 1250);
  EXPECT_EQ(store->GetFloat("Volume"), 0.1f);
  EXPECT_EQ(store->GetString("Farm"), "Clover Hill");
  store->Checkpoint();
  EXPECT_EQ(std::filesystem::file_size(file_.string() + "-wal"), 0u);
}

TEST(Store, DumpJsonListsEveryKeySortedWithKindAndValue) {
  auto store = Store::OpenInMemory();
  store->SetString("b", "last");
  store->SetFloat("Volume", 0.1f);
  store->SetInt("Money", -40);
  store->SetFloat("Half", 0.5f);
  store->SetString("Farm", "Clover \"Hill\"");
  const nlohmann::ordered_json dump = store->DumpJson();
  // Byte order: upper case sorts before lower case; 0.1f reads back as 0.1, not its double widening.
  EXPECT_EQ(dump.dump(),
            R"({"Farm":{"kind":"string","value":"Clover \"Hill\""},)"
            R"("Half":{"kind":"float","value":0.5},)"
            R"("Money":{"kind":"int","value":-40},)"
            R"("Volume":{"kind":"float","value":0.1},)"
            R"("b":{"kind":"string","value":"last"}})");
  EXPECT_EQ(dump["Volume"]["value"].get<float>(), 0.1f);
}

TEST_F(StoreFileTest, StoredIntBeyondTheIntRangeReadsTheDefaultAndDumpsAsStored) {
  {
    auto store = Store::Open(file_);
    store->SetInt("Money", 1);
  }
  RawDb(file_).Exec(
      "INSERT INTO prefs VALUES ('Big', 'int', 4294967301), ('Low', 'int', -2147483649), "
      "('Edge', 'int', 2147483647)");
  auto store = Store::Open(file_);
  LogCapture capture;
  EXPECT_EQ(store->GetInt("Big", 7), 7);  // truncating would read 5
  EXPECT_EQ(store->GetInt("Low", 8), 8);
  EXPECT_EQ(store->GetInt("Edge"), INT_MAX);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"store: int Big is out of range, reading the default",
                                                       "store: int Low is out of range, reading the default"}));
  const nlohmann::ordered_json dump = store->DumpJson();
  EXPECT_EQ(dump["Big"]["value"].get<std::int64_t>(), 4294967301);
  EXPECT_EQ(dump["Low"]["value"].get<std::int64_t>(), -2147483649);
}

TEST(Store, TextThatIsNotUtf8IsEscapedInTheDump) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9 \xf0\x9f\x90\x91", "caf\xc3\xa9 \xf0\x9f\x90\x91"},  // two- and four-byte forms
      {"\xff", "\\xff"},
      {"a\xc3", "a\\xc3"},                        // cut off at the end
      {"\xc0\xaf", "\\xc0\\xaf"},              // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x82x", "\\xe2\\x82x"},            // a bad continuation
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeInvalidUtf8(c.in), c.out) << c.out;
  }
  auto store = Store::OpenInMemory();
  store->SetString("Name\xfe", "Flu\xff" "fin");
  std::string printed;
  ASSERT_NO_THROW(printed = store->DumpJson().dump());
  EXPECT_EQ(printed, R"({"Name\\xfe":{"kind":"string","value":"Flu\\xfffin"}})");
  EXPECT_EQ(store->GetString("Name\xfe"), "Flu\xff" "fin");  // the stored bytes themselves are untouched
}

TEST_F(StoreFileTest, TransactionIsInvisibleToOthersUntilTheOutermostScopeEnds) {
  auto store = Store::Open(file_);
  auto other = Store::Open(file_);
  {
    auto tx = store->BeginTransaction();
    store->SetInt("Money", 10);
    {
      Store::Transaction inner(*store);
      store->SetInt("Gems", 2);
    }
    EXPECT_EQ(store->GetInt("Gems"), 2);  // the writer sees its own sets
    EXPECT_FALSE(other->HasKey("Money"));
    EXPECT_FALSE(other->HasKey("Gems"));  // the inner scope joined the outer one
  }
  EXPECT_EQ(other->GetInt("Money"), 10);
  EXPECT_EQ(other->GetInt("Gems"), 2);
}

// What --ack is built on: each write is heard before it runs, and a commit only once another
// connection can read what it carried.
TEST_F(StoreFileTest, TheWatcherHearsEachWriteBeforeItAndEachCommitAfterIt) {
  auto store = Store::Open(file_);
  auto other = Store::Open(file_);
  std::vector<std::string> heard;
  store->SetWatcher([&](const StoreEvent& e) {
    switch (e.kind) {
      case StoreEvent::Kind::kSetInt:
        // Not in the file yet, whatever the last commit left.
        heard.push_back("set " + std::string(e.key) + "=" + std::to_string(e.integer) + " other sees " +
                        std::to_string(other->GetInt(e.key, -1)));
        break;
      case StoreEvent::Kind::kSetString: heard.push_back("set " + std::string(e.key) + "=" + std::string(e.text)); break;
      case StoreEvent::Kind::kDelete: heard.push_back("delete " + std::string(e.key)); break;
      case StoreEvent::Kind::kCommitted:
        heard.push_back("committed, other sees " + std::to_string(other->GetInt("Money", -1)));
        break;
      case StoreEvent::Kind::kRolledBack: heard.push_back("rolled back"); break;
      default: heard.push_back("?"); break;
    }
  });
  store->SetInt("Money", 10);
  {
    Store::Transaction tx(*store);
    store->SetInt("Money", 20);
    store->SetString("Pen", "Fluffin");
  }
  try {
    Store::Transaction tx(*store);
    store->SetInt("Money", 30);
    throw std::runtime_error("purchase failed");
  } catch (const std::runtime_error&) {
  }
  store->DeleteKey("Pen");
  store->SetWatcher({});
  store->SetInt("Money", 40);  // no longer heard
  const std::vector<std::string> expected = {
      "set Money=10 other sees -1", "committed, other sees 10",
      "set Money=20 other sees 10", "set Pen=Fluffin", "committed, other sees 20",
      "set Money=30 other sees 20", "rolled back",
      "delete Pen", "committed, other sees 20",
  };
  EXPECT_EQ(heard, expected);
}

TEST_F(StoreFileTest, CommitEndsTheTransactionEarly) {
  auto store = Store::Open(file_);
  auto other = Store::Open(file_);
  Store::Transaction tx(*store);
  store->SetInt("A", 1);
  tx.Commit();
  EXPECT_EQ(other->GetInt("A"), 1);
  store->SetInt("B", 2);  // after the commit: a plain set, committed at once
  EXPECT_EQ(other->GetInt("B"), 2);
  tx.Commit();
}

TEST(Store, TransactionLeftByExceptionRollsBack) {
  auto store = Store::OpenInMemory();
  store->SetInt("Money", 100);
  try {
    Store::Transaction tx(*store);
    store->SetInt("Money", 50);
    store->SetString("Animal", "Fluffin");
    throw std::runtime_error("purchase failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store->GetInt("Money"), 100);
  EXPECT_FALSE(store->HasKey("Animal"));

  // The store is usable afterwards, with and without a transaction.
  { Store::Transaction tx(*store); store->SetInt("Money", 60); }
  EXPECT_EQ(store->GetInt("Money"), 60);
}

TEST(Store, InnerScopeLeftByExceptionRollsBackTheWholeGroup) {
  auto store = Store::OpenInMemory();
  LogCapture capture;
  {
    Store::Transaction outer(*store);
    store->SetInt("A", 1);
    try {
      Store::Transaction inner(*store);
      store->SetInt("B", 2);
      throw std::runtime_error("inner failed");
    } catch (const std::runtime_error&) {
    }
    store->SetInt("C", 3);
  }
  EXPECT_FALSE(store->HasKey("A"));
  EXPECT_FALSE(store->HasKey("B"));
  EXPECT_FALSE(store->HasKey("C"));
  EXPECT_TRUE(capture.Contains("store: transaction rolled back"));

  // The next transaction starts clean.
  { Store::Transaction tx(*store); store->SetInt("D", 4); }
  EXPECT_EQ(store->GetInt("D"), 4);
}

TEST_F(StoreFileTest, DamagedFileIsKeptBesideAndAFreshStoreTakesItsPlace) {
  struct Case {
    const char* name;
    void (*damage)(const std::filesystem::path&);
    const char* reason;  // what the log line says about the file
  };
  const Case cases[] = {
      {"garbage bytes",
       [](const std::filesystem::path& f) {
         WriteAll(f, std::string(4096, '\x5a') + "not a save at all");
         WriteAll(f.string() + "-wal", "stale journal");
       },
       "save.db is not a database"},
      {"prefs table of another shape",
       [](const std::filesystem::path& f) {
         RawDb raw(f);
         raw.Exec("CREATE TABLE prefs(name TEXT, amount INTEGER); INSERT INTO prefs VALUES ('x', 1)");
       },
       "save.db is damaged ("},
      {"broken page behind a valid header",
       [](const std::filesystem::path& f) {
         {
           RawDb raw(f);
           raw.Exec("PRAGMA journal_mode=DELETE; CREATE TABLE t(x); CREATE INDEX t_x ON t(x);");
           for (int i = 0; i < 50; ++i) {
             raw.Exec("INSERT INTO t VALUES (randomblob(200))");
           }
         }
         std::string bytes = ReadAll(f);
         for (std::size_t i = 4096; i < bytes.size(); i += 7) {
           bytes[i] = '\xff';
         }
         WriteAll(f, bytes);
       },
       "save.db is damaged ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(file_.parent_path());
    c.damage(file_);
    const std::string original = ReadAll(file_);
    const std::filesystem::path kept = file_.parent_path() / "save.db.damaged-20261222T231500Z";

    LogCapture capture;
    auto store = Store::Open(file_, kFixedClock);
    ASSERT_NE(store, nullptr);
    ASSERT_GE(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].rfind(std::string("store: ") + c.reason, 0), 0u) << capture.Lines()[0];
    EXPECT_NE(capture.Lines()[0].find(", kept as save.db.damaged-20261222T231500Z"), std::string::npos)
        << capture.Lines()[0];
    EXPECT_TRUE(ReadAll(kept) == original) << "the damaged copy is not the file as it was found";

    store->SetInt("Money", 5);
    store.reset();
    EXPECT_EQ(Store::Open(file_)->GetInt("Money"), 5);
  }
  // The exact line for the common case, and its journal kept with it.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(file_.parent_path());
  cases[0].damage(file_);
  LogCapture capture;
  Store::Open(file_, kFixedClock);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                 "store: save.db is not a database, kept as save.db.damaged-20261222T231500Z",
                                 "store: no key could be read from the damaged save"}));
  EXPECT_EQ(ReadAll(file_.parent_path() / "save.db.damaged-20261222T231500Z-wal"), "stale journal");

  // Damaged again in the same second: the earlier copy is not overwritten.
  WriteAll(file_, "garbage again");
  Store::Open(file_, kFixedClock);
  EXPECT_EQ(ReadAll(file_.parent_path() / "save.db.damaged-20261222T231500Z.2"), "garbage again");
}

TEST_F(StoreFileTest, UnopenablePathFallsBackToMemory) {
  std::filesystem::create_directories(file_);  // a directory where the file should be
  LogCapture capture;
  auto store = Store::Open(file_);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0],
            "store: cannot open " + file_.string() +
                " (not a regular file), keeping prefs in memory for this run");
  store->SetInt("Money", 3);
  EXPECT_EQ(store->GetInt("Money"), 3);
  EXPECT_TRUE(std::filesystem::is_directory(file_));
}

TEST_F(StoreFileTest, FailedSqliteCallIsLoggedOncePerKindAndReturnsTheDefault) {
  auto store = Store::Open(file_);
  store->SetInt("Money", 5);
  RawDb(file_).Exec("DROP TABLE prefs");

  LogCapture capture;
  for (int i = 0; i < 100; ++i) {
    store->SetInt("Money", 6);
  }
  // The refused write is kept and read back; a key the table would have held reads its default.
  EXPECT_EQ(store->GetInt("Money", -1), 6);
  EXPECT_EQ(store->GetString("Farm", "d"), "d");
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("Money"));
  EXPECT_EQ(store->DumpJson(), nlohmann::ordered_json::object());
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"store: cannot set Money: no such table: prefs"});
  EXPECT_EQ(store->SaveProblem(), "Progress can't be saved: SQL logic error");
}

class StoreFullDiskTest : public StoreFileTest {
 protected:
  testing::FullDiskVfs disk_;
};

TEST_F(StoreFullDiskTest, AFullDiskIsLoggedOnceShownAndSavingResumesWhenThereIsRoom) {
  auto store = Store::Open(file_);
  ASSERT_FALSE(store->SaveProblem());
  store->SetInt("Money", 1);

  LogCapture capture;
  disk_.SetFull(true);
  for (int i = 0; i < 1000; ++i) {
    store->SetString("Farm" + std::to_string(i % 3), std::string(3000, 'x'));
    auto tx = store->BeginTransaction();
    store->SetInt("Money", i);
  }
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"store: cannot set Farm0: database or disk is full"});
  EXPECT_EQ(store->SaveProblem(), "Progress can't be saved: the disk is full");

  disk_.SetFull(false);
  store->SetInt("Money", 2000);
  EXPECT_FALSE(store->SaveProblem());
  EXPECT_EQ(capture.Lines().back(), "store: saving works again");
  // A new failure after the recovery is news again.
  disk_.SetFull(true);
  store->SetInt("Money", 2001);
  EXPECT_EQ(capture.Lines().back(), "store: cannot set Money: database or disk is full");
  // Closing with room on the disk again writes what it refused.
  disk_.SetFull(false);
  store.reset();
  EXPECT_EQ(Store::Open(file_)->GetInt("Money"), 2001);
}

// A full disk must not cost the player what happened meanwhile once it has room again: an upgrade
// bought, a hatch (a transaction), the money after them. Refused writes are read back as set, and
// written (before anything newer) by the next write, a checkpoint or a retry; the notice goes only
// when all of them are in the file.
TEST_F(StoreFullDiskTest, RefusedWritesAreKeptReadBackAndWrittenFirstWhenThereIsRoom) {
  auto store = Store::Open(file_);
  store->SetInt("Level", 1);
  store->SetInt("Money", 100);
  store->SetString("Eggs", "egg");
  std::vector<std::string> heard;
  store->SetWatcher([&](const StoreEvent& e) {
    if (e.kind == StoreEvent::Kind::kCommitted) heard.push_back("committed");
    if (e.kind == StoreEvent::Kind::kSetInt) heard.push_back(std::string(e.key) + "=" + std::to_string(e.integer));
  });

  disk_.SetFull(true);
  store->SetInt("Level", 2);
  {
    auto hatch = store->BeginTransaction();
    store->SetString("Animals", "baby");
    store->DeleteKey("Eggs");
  }
  store->SetInt("Money", 40);
  EXPECT_EQ(store->GetInt("Level"), 2);
  EXPECT_EQ(store->GetString("Animals"), "baby");
  EXPECT_FALSE(store->HasKey("Eggs"));
  EXPECT_EQ(store->GetInt("Money"), 40);
  EXPECT_TRUE(store->HasUnsavedWrites());
  EXPECT_FALSE(store->SaveUnsavedWrites());
  EXPECT_TRUE(store->SaveProblem());

  disk_.SetFull(false);
  heard.clear();
  store->SetInt("Money", 90);
  EXPECT_FALSE(store->HasUnsavedWrites());
  EXPECT_FALSE(store->SaveProblem());
  // The kept ones in one commit, then the new one: the watcher (the kill harness) hears both.
  EXPECT_EQ(heard, (std::vector<std::string>{"Level=2", "Money=40", "committed", "Money=90", "committed"}));
  auto other = Store::Open(file_);
  EXPECT_EQ(other->GetInt("Level"), 2);
  EXPECT_EQ(other->GetString("Animals"), "baby");
  EXPECT_FALSE(other->HasKey("Eggs"));
  EXPECT_EQ(other->GetInt("Money"), 90);

  // Kept writes that joined a transaction rolled back on purpose are kept again; its own are gone.
  disk_.SetFull(true);
  store->SetInt("Level", 3);
  disk_.SetFull(false);
  try {
    auto tx = store->BeginTransaction();
    store->SetInt("Money", 1);
    throw std::runtime_error("a bug");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store->GetInt("Level"), 3);
  EXPECT_EQ(store->GetInt("Money"), 90);
  EXPECT_TRUE(store->HasUnsavedWrites());
  store->Checkpoint();
  EXPECT_FALSE(store->HasUnsavedWrites());
  EXPECT_EQ(other->GetInt("Level"), 3);
  EXPECT_EQ(other->GetInt("Money"), 90);
}

TEST_F(StoreFileTest, ARemovedSaveFolderIsShownAndTheSaveWrittenAgainWhenItCanBe) {
  auto store = Store::Open(file_);
  store->SetInt("Money", 1);
  store->SetString("Farm", "three animals");
  // Removed, and a file where the folder was: SQLite writes on into the removed file without
  // complaint, and the folder cannot be made again yet.
  std::filesystem::remove_all(file_.parent_path());
  WriteAll(file_.parent_path(), "in the way");
  LogCapture capture;
  for (int i = 0; i < 200; ++i) {
    store->SetInt("Money", i);
  }
  store->Checkpoint();
  EXPECT_EQ(store->SaveProblem(), "Progress can't be saved: the save folder is gone");
  EXPECT_EQ(capture.Lines(),
            std::vector<std::string>{"store: " + file_.string() +
                                     ": its folder was removed, progress is not saved until it can be written again"});
  // Once the way is clear the next look writes everything out again, and sets go there.
  std::filesystem::remove(file_.parent_path());
  store->SetInt("Money", 500);
  store->Checkpoint();
  EXPECT_FALSE(store->SaveProblem());
  EXPECT_EQ(capture.Lines().back(), "store: wrote the save again at " + file_.string() + ", saving works again");
  store->SetInt("Money", 501);
  store.reset();
  auto reopened = Store::Open(file_);
  EXPECT_EQ(reopened->GetInt("Money"), 501);
  EXPECT_EQ(reopened->GetString("Farm"), "three animals");
}

// Every way a save can be found broken at start. Each begins from a real save of many pages.
TEST_F(StoreFileTest, DamagedSavesTable) {
  constexpr int kKeys = 300;
  auto make_save = [&] {
    std::filesystem::remove_all(dir_);
    auto store = Store::Open(file_);
    auto tx = store->BeginTransaction();
    for (int i = 0; i < kKeys; ++i) {
      store->SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    tx.Commit();
    store->Checkpoint();
  };
  auto page = [&](int index) { return static_cast<std::size_t>(index) * 4096; };
  // kUsable: no claim about what it holds, only that it opens and saves.
  enum class Expect { kOpens, kUsable, kFresh, kKeptAside, kCannotSave };
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    Expect expect;
    int min_salvaged = 0;            // for kKeptAside
    const char* problem = "";        // for kCannotSave, part of SaveProblem()
    bool needs_permissions = false;  // root reads and writes whatever the modes say
  };
  const Case cases[] = {
      {"zero-length save.db", [](const auto& f) { WriteAll(f, ""); }, Expect::kFresh},
      {"truncated in the middle",
       [](const auto& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); },
       Expect::kKeptAside, 50},
      {"missing last page",
       [&](const auto& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) - page(1)); },
       Expect::kKeptAside, kKeys / 2},
      {"bad header",
       [](const auto& f) {
         std::string bytes = ReadAll(f);
         bytes.replace(0, 16, "Not a save file!");
         WriteAll(f, bytes);
       },
       Expect::kKeptAside, kKeys},
      {"garbage page in the middle",
       [&](const auto& f) {
         std::string bytes = ReadAll(f);
         const std::size_t middle = page(static_cast<int>(bytes.size() / 4096 / 2));
         bytes.replace(middle, 4096, std::string(4096, '\xa5'));
         WriteAll(f, bytes);
       },
       Expect::kKeptAside, kKeys / 2},
      {"stray -wal", [](const auto& f) { WriteAll(f.string() + "-wal", std::string(5000, '')); },
       Expect::kOpens},
      {"stray -shm", [](const auto& f) { WriteAll(f.string() + "-shm", std::string(32768, '<')); },
       Expect::kOpens},
      {"-wal of another save",
       [&](const auto& f) {
         const std::filesystem::path other = dir_ / "other" / "save.db";
         {
           auto store = Store::Open(other);
           for (int i = 0; i < 50; ++i) store->SetString("other" + std::to_string(i), std::string(500, 'o'));
           std::filesystem::copy_file(other.string() + "-wal", f.string() + "-wal",
                                      std::filesystem::copy_options::overwrite_existing);
         }
       },
       // Its frames are well-formed, so SQLite replays them over this file: the other save's keys
       // come back. Nothing in the journal names the file it belongs to.
       Expect::kUsable},
      {"save.db is a directory",
       [](const auto& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directories(f);
       },
       Expect::kCannotSave, 0, "save.db is not a file"},
      {"save.db cannot be read (a link to itself)",
       [](const auto& f) {
         std::filesystem::remove(f);
         std::filesystem::create_symlink(f, f);
       },
       Expect::kCannotSave, 0, "Progress can't be saved: "},
      {"the data folder is a file",
       [](const auto& f) {
         std::filesystem::remove_all(f.parent_path());
         WriteAll(f.parent_path(), "not a folder");
       },
       Expect::kCannotSave, 0, "the save folder cannot be made"},
      {"read-only data folder",
       [](const auto& f) {
         std::filesystem::remove(f);
         std::filesystem::permissions(f.parent_path(), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
       },
       Expect::kCannotSave, 0, "Progress can't be saved: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_permissions && geteuid() == 0) {
      continue;
    }
    make_save();
    c.damage(file_);
    std::error_code ec;
    const std::string original = std::filesystem::is_regular_file(file_, ec) ? ReadAll(file_) : "";
    LogCapture capture;
    auto store = Store::Open(file_, kFixedClock);
    ASSERT_NE(store, nullptr);
    const std::filesystem::path kept = file_.parent_path() / "save.db.damaged-20261222T231500Z";
    switch (c.expect) {
      case Expect::kOpens:
        EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
        EXPECT_EQ(store->GetString("key7"), std::string(200, 'h'));
        EXPECT_EQ(store->DumpJson().size(), static_cast<std::size_t>(kKeys));
        break;
      case Expect::kUsable:
        break;
      case Expect::kFresh:
        EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0];
        EXPECT_FALSE(std::filesystem::exists(kept));
        break;
      case Expect::kKeptAside: {
        ASSERT_EQ(capture.Lines().size(), 2u);
        EXPECT_NE(capture.Lines()[0].find("kept as save.db.damaged-20261222T231500Z"), std::string::npos)
            << capture.Lines()[0];
        EXPECT_TRUE(ReadAll(kept) == original) << "the damaged copy is not the file as it was found";
        EXPECT_EQ(capture.Lines()[0].find('\n'), std::string::npos) << "one event, one line";
        int saved = -1;
        int lost = -1;
        ASSERT_EQ(std::sscanf(capture.Lines()[1].c_str(), "store: salvaged %d keys from the damaged save, %d lost",
                              &saved, &lost),
                  2)
            << capture.Lines()[1];
        EXPECT_GE(saved, c.min_salvaged);
        EXPECT_EQ(static_cast<int>(store->DumpJson().size()), saved);
        EXPECT_LE(saved + lost, kKeys);
        // What was salvaged is what was saved, not whatever the broken page held.
        const nlohmann::ordered_json salvaged = store->DumpJson();
        for (const auto& [key, entry] : salvaged.items()) {
          const int i = std::stoi(key.substr(3));
          EXPECT_EQ(entry["value"], std::string(200, static_cast<char>('a' + i % 26))) << key;
        }
        break;
      }
      case Expect::kCannotSave:
        ASSERT_TRUE(store->SaveProblem());
        EXPECT_NE(store->SaveProblem()->find(c.problem), std::string::npos) << *store->SaveProblem();
        break;
    }
    if (c.expect != Expect::kCannotSave) {
      EXPECT_FALSE(store->SaveProblem());
      store->SetInt("Money", 5);
      store.reset();
      EXPECT_EQ(Store::Open(file_)->GetInt("Money"), 5);
    }
    std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove(file_.parent_path(), ec);  // a file where the folder was
  }
}

TEST_F(StoreFullDiskTest, AFullDiskAtStartCannotSave) {
  {
    auto store = Store::Open(file_);
    store->SetInt("Money", 5);
    store->Checkpoint();
  }
  disk_.SetFull(true);
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing save" : "no save yet");
    if (!existing) std::filesystem::remove_all(file_.parent_path());
    LogCapture capture;
    auto store = Store::Open(file_);
    EXPECT_EQ(store->SaveProblem(), "Progress can't be saved: the disk is full");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("keeping prefs in memory for this run"), std::string::npos);
  }
  disk_.SetFull(false);
}

TEST_F(StoreFileTest, NoSetCopiesTheWalIntoTheFileOnTheCallersThread) {
  auto store = Store::Open(file_);
  store->SetCheckpointPages(1 << 30);  // the background copy never starts
  const std::string value(3000, 'v');
  for (int i = 0; i < 1500; ++i) {
    store->SetString("Farm", value);  // one page or more a set: SQLite's own threshold is 1000
  }
  EXPECT_GT(std::filesystem::file_size(file_.string() + "-wal"), 1500u * 4096u);
  store->Checkpoint();
  EXPECT_EQ(std::filesystem::file_size(file_.string() + "-wal"), 0u);
  EXPECT_EQ(store->GetString("Farm"), value);
}

TEST_F(StoreFileTest, RollingBackupsKeepTheNewestThree) {
  auto store = Store::Open(file_);
  const std::filesystem::path backups = dir_ / "backups";
  WallClock::SetManual(system_clock::time_point(sys_days(year(2026) / 12 / 22) + hours(23)));
  for (int i = 0; i < 5; ++i) {
    store->SetInt("Money", i);
    EXPECT_FALSE(store->RollBackup(backups).empty());
    WallClock::Advance(601);
  }
  WallClock::UseSystem();
  const std::vector<std::filesystem::path> kept = Store::Backups(backups);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].filename(), "save-20261222T234004Z.db");
  EXPECT_EQ(kept[2].filename(), "save-20261222T232002Z.db");
  // Each is a whole save of its moment, with nothing beside it.
  EXPECT_EQ(Store::CheckSaveFile(kept[0]), "");
  EXPECT_EQ(RawDb(kept[0]).Text("SELECT value FROM prefs WHERE key = 'Money'"), "4");
  EXPECT_EQ(RawDb(kept[2]).Text("SELECT value FROM prefs WHERE key = 'Money'"), "2");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(backups), {}), 3);
}

TEST_F(StoreFileTest, ADamagedSaveWithoutItsFarmIsReplacedByTheNewestGoodBackup) {
  const std::filesystem::path backups = dir_ / "backups";
  {
    auto store = Store::Open(file_);
    store->SetString("Animals", "older farm");
    std::filesystem::create_directories(backups);
    std::string error;
    ASSERT_TRUE(store->BackupTo(backups / "save-20261220T100000Z.db", error)) << error;
    store->SetString("Animals", "newer farm");
    ASSERT_TRUE(store->BackupTo(backups / "save-20261221T100000Z.db", error)) << error;
  }
  WriteAll(backups / "save-20261222T100000Z.db", "the newest backup is damaged too");
  WriteAll(file_, "not a database");
  const Store::Recovery recovery{backups, "Animals"};

  LogCapture capture;
  auto store = Store::Open(file_, kFixedClock, recovery);
  EXPECT_EQ(store->GetString("Animals"), "newer farm");
  EXPECT_EQ(capture.Lines().back(),
            "store: the farm could not be read from the damaged save; restored backups/save-20261221T100000Z.db");

  // A damaged save whose farm salvage brings back keeps it; no backup is used.
  store->SetString("Animals", "salvaged farm");
  store.reset();
  std::string bytes = ReadAll(file_);
  bytes.replace(0, 16, "Not a save file!");
  WriteAll(file_, bytes);
  EXPECT_EQ(Store::Open(file_, kFixedClock, recovery)->GetString("Animals"), "salvaged farm");

  // No good backup: fresh, and said so.
  std::filesystem::remove_all(backups);
  WriteAll(file_, "not a database");
  capture.Clear();
  EXPECT_FALSE(Store::Open(file_, kFixedClock, recovery)->HasKey("Animals"));
  EXPECT_EQ(capture.Lines().back(), "store: no backup to restore, the game starts fresh");
}

TEST_F(StoreFileTest, CheckSaveFileAcceptsOnlyWholeSavesOfKnownKinds) {
  std::filesystem::create_directories(dir_);
  const std::filesystem::path good = dir_ / "good.db";
  {
    auto store = Store::Open(good);
    store->SetInt("Money", 5);
    std::string error;
    ASSERT_TRUE(store->BackupTo(dir_ / "export.db", error));
  }
  EXPECT_EQ(Store::CheckSaveFile(dir_ / "export.db"), "");
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
  };
  const Case cases[] = {
      {"missing", [](const auto&) {}, "is not a file"},
      {"a folder", [](const auto& f) { std::filesystem::create_directories(f); }, "is not a file"},
      {"empty", [](const auto& f) { WriteAll(f, ""); }, "is not a save"},
      {"text", [](const auto& f) { WriteAll(f, "Money=5\n"); }, "is not a save"},
      {"another database",
       [](const auto& f) { RawDb(f).Exec("CREATE TABLE scores(name, points)"); }, "has no table of saved keys"},
      {"an unknown kind",
       [](const auto& f) {
         RawDb raw(f);
         raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value); INSERT INTO prefs VALUES ('a', 'bool', 1)");
       },
       "holds 1 keys of no known kind"},
      {"a kind that does not match its value",
       [](const auto& f) {
         RawDb raw(f);
         raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value); "
                  "INSERT INTO prefs VALUES ('a', 'int', 'five'), ('b', 'string', 2)");
       },
       "holds 2 keys of no known kind"},
      {"a garbage page",
       [&](const auto& f) {
         std::filesystem::copy_file(dir_ / "export.db", f);
         {
           RawDb raw(f);
           raw.Exec("CREATE TABLE filler(x); CREATE INDEX filler_x ON filler(x)");
           for (int i = 0; i < 40; ++i) raw.Exec("INSERT INTO filler VALUES (randomblob(300))");
         }
         std::string bytes = ReadAll(f);
         bytes.replace(2 * 4096, 4096, std::string(4096, '\x33'));
         WriteAll(f, bytes);
       },
       "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir_ / (std::string(c.name) + ".db");
    c.make(file);
    EXPECT_NE(Store::CheckSaveFile(file).find(c.says), std::string::npos) << Store::CheckSaveFile(file);
  }

  auto store = Store::Open(file_);
  store->SetInt("Money", 1);
  store->SetString("Extra", "goes");
  std::string error;
  ASSERT_TRUE(store->ReplaceWith(dir_ / "export.db", error)) << error;
  EXPECT_EQ(store->DumpJson(), nlohmann::ordered_json::parse(R"({"Money":{"kind":"int","value":5}})"));
}

TEST(Store, PrefsIsTheInstalledStoreElseABuiltInOne) {
  Store& built_in = Prefs();
  EXPECT_EQ(&Prefs(), &built_in);
  built_in.SetInt("Probe", 1);

  auto mine = Store::OpenInMemory();
  SetActivePrefs(mine.get());
  EXPECT_EQ(&Prefs(), mine.get());
  EXPECT_FALSE(Prefs().HasKey("Probe"));

  SetActivePrefs(nullptr);
  EXPECT_EQ(&Prefs(), &built_in);
  EXPECT_EQ(Prefs().GetInt("Probe"), 1);
  built_in.DeleteAll();
}

// A child process sets keys in a loop and reports each finished set through a pipe; the parent
// kills it with SIGKILL mid-loop, reopens the file and expects every reported key.
class StoreKillTest : public StoreFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoreKillTest, KilledProcessLosesNoFinishedSet) {
  const bool grouped = GetParam();  // each step sets two keys in one transaction
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto store = Store::Open(file_);
    for (int i = 0; i < 1000000; ++i) {
      if (grouped) {
        Store::Transaction tx(*store);
        store->SetInt("a" + std::to_string(i), i);
        store->SetString("b" + std::to_string(i), std::to_string(i));
      } else {
        store->SetInt("k" + std::to_string(i), i);
      }
      if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
        _exit(2);
      }
    }
    _exit(0);
  }
  close(fds[1]);
  int last = -1;
  int reported = 0;
  while (reported < 400 && read(fds[0], &reported, sizeof reported) == sizeof reported) {
    last = reported;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  while (read(fds[0], &reported, sizeof reported) == sizeof reported) {
    last = reported;
  }
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  ASSERT_GE(last, 400);

  auto store = Store::Open(file_);
  for (int i = 0; i <= last; ++i) {
    if (grouped) {
      ASSERT_EQ(store->GetInt("a" + std::to_string(i), -1), i);
      ASSERT_EQ(store->GetString("b" + std::to_string(i)), std::to_string(i));
    } else {
      ASSERT_EQ(store->GetInt("k" + std::to_string(i), -1), i) << "key " << i << " of " << last;
    }
  }
  if (grouped) {
    // The step in flight at the kill is all there or not at all.
    const std::string next = std::to_string(last + 1);
    EXPECT_EQ(store->HasKey("a" + next), store->HasKey("b" + next));
  }
}

INSTANTIATE_TEST_SUITE_P(Store, StoreKillTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Transactions" : "SingleSets"; });

}  // namespace
}  // namespace engine
