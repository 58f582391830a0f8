#include "engine/store/store.h"

#include "engine/time/time.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <exception>
#include <map>
#include <set>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/log/assert.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// A store event; only the fields its kind uses are given.
StoreEvent Event(StoreEvent::Kind kind, std::string_view key = {}, int integer = 0, float real = 0,
                 std::string_view text = {}) {
  StoreEvent event;
  event.kind = kind;
  event.key = key;
  event.integer = integer;
  event.real = real;
  event.text = text;
  return event;
}

constexpr std::string_view kModule = "store";

// One table for every preference. `value` has no declared type, so SQLite keeps each value in the
// class it was given: INTEGER for ints, REAL for floats, TEXT for strings.
constexpr const char* kPrefsSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','string')), value NOT NULL)";
constexpr const char* kOutboxSchema =
    "CREATE TABLE IF NOT EXISTS analytics_outbox(id INTEGER PRIMARY KEY, at TEXT, name TEXT, "
    "params TEXT)";

// Every SQLite file starts with these 16 bytes; an empty file is a new database.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// Statement text per operation, in the order of Store::Op.
constexpr const char* kStatementText[] = {
    "SELECT value FROM prefs WHERE key = ?1 AND kind = 'int'",
    "SELECT value FROM prefs WHERE key = ?1 AND kind = 'float'",
    "SELECT value FROM prefs WHERE key = ?1 AND kind = 'string'",
    "SELECT 1 FROM prefs WHERE key = ?1",
    "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, 'int', ?2)",
    "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, 'float', ?2)",
    "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, 'string', ?2)",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, value FROM prefs ORDER BY key",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT analytics_outbox",
    "RELEASE analytics_outbox",
    "ROLLBACK TO analytics_outbox",
    "INSERT INTO analytics_outbox(at, name, params) VALUES (?1, ?2, ?3)",
    "SELECT id, at, name, params FROM analytics_outbox ORDER BY id",
};

// Resets a statement when the call that used it returns, so no statement keeps a read open.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() { sqlite3_reset(statement_); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

// Binds without copying. An empty view may have a null data pointer, which SQLite would bind as
// NULL, so empty text always points at a literal.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  const char* data = text.empty() ? "" : text.data();
  sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) {
    return {};
  }
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// The shortest decimal that reads back as the same float, as a double: 0.1f dumps as 0.1.
double FloatForJson(float value) {
  if (!std::isfinite(value)) {
    return static_cast<double>(value);
  }
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value);
  double result = static_cast<double>(value);
  std::from_chars(buffer, written.ptr, result);
  return result;
}

bool IsDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

struct OpenAttempt {
  std::unique_ptr<Store> store;
  int code = SQLITE_OK;
  std::string error;
};

bool StartsLikeDatabase(const std::filesystem::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    return true;  // missing or unreadable: SQLite creates it or says why not
  }
  char header[16];
  const std::size_t read = std::fread(header, 1, sizeof(header), in);
  std::fclose(in);
  return read == 0 || std::string_view(header, read) == kSqliteHeader;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path result = path;
  result += std::string(suffix);
  return result;
}

constexpr std::string_view kCannotSave = "Progress can't be saved: ";

// What the player is told for a write that failed with SQLite's primary code `primary`.
std::string ProblemText(int primary) {
  switch (primary) {
    case SQLITE_FULL:
      return "the disk is full";
    case SQLITE_READONLY:
      return "the save is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "another program is using the save";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "the save is damaged";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return "the save folder cannot be written";
    default:
      return sqlite3_errstr(primary);
  }
}

// Writes that go this long without a look at the file do not lose much if the folder went away.
constexpr int kWritesBetweenFileChecks = 64;

unsigned long long InodeOf(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return 0;
  }
  return static_cast<unsigned long long>(info.st_ino);
}

// One row read back from a damaged file.
struct SalvagedRow {
  std::string kind;
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string text;
};

bool RowFits(const SalvagedRow& row) {
  return (row.kind == "int" && row.type == SQLITE_INTEGER) ||
         (row.kind == "float" && (row.type == SQLITE_FLOAT || row.type == SQLITE_INTEGER)) ||
         (row.kind == "string" && row.type == SQLITE_TEXT);
}

SalvagedRow ReadRow(sqlite3_stmt* statement, int kind_column) {
  SalvagedRow row;
  row.kind = std::string(ColumnText(statement, kind_column));
  row.type = sqlite3_column_type(statement, kind_column + 1);
  row.integer = sqlite3_column_int64(statement, kind_column + 1);
  row.real = sqlite3_column_double(statement, kind_column + 1);
  if (row.type == SQLITE_TEXT) {
    row.text = std::string(ColumnText(statement, kind_column + 1));
  }
  return row;
}

struct SalvageScan {
  std::map<std::string, SalvagedRow> rows;  // readable rows of a known kind
  std::set<std::string> keys;               // every key seen, readable or not
};

// Reads what it can of a copy of the damaged file: every row a table scan reaches, then, through
// the key index, the rows the scan could not reach past a broken page.
SalvageScan ScanCopy(const std::filesystem::path& copy) {
  SalvageScan scan;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return scan;
  }
  auto each = [&](const char* sql, auto&& on_row, auto&& bind) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      return;
    }
    bind(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      on_row(statement);
    }
    sqlite3_finalize(statement);
  };
  auto no_bind = [](sqlite3_stmt*) {};
  each("SELECT key, kind, value FROM prefs",
       [&](sqlite3_stmt* st) {
         std::string key(ColumnText(st, 0));
         scan.keys.insert(key);
         SalvagedRow row = ReadRow(st, 1);
         if (RowFits(row)) {
           scan.rows.emplace(std::move(key), std::move(row));
         }
       },
       no_bind);
  std::vector<std::pair<std::string, sqlite3_int64>> indexed;
  each("SELECT key, rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1",
       [&](sqlite3_stmt* st) { indexed.emplace_back(std::string(ColumnText(st, 0)), sqlite3_column_int64(st, 1)); },
       no_bind);
  for (const auto& [key, rowid] : indexed) {
    scan.keys.insert(key);
    if (scan.rows.count(key) != 0) {
      continue;
    }
    each("SELECT kind, value FROM prefs WHERE rowid = ?1",
         [&, key = key](sqlite3_stmt* st) {
           SalvagedRow row = ReadRow(st, 0);
           if (RowFits(row)) {
             scan.rows.emplace(key, std::move(row));
           }
         },
         [rowid = rowid](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, rowid); });
  }
  sqlite3_close_v2(db);
  return scan;
}

// Makes the header of a copy of a damaged file good enough to read the pages that are left: a
// broken first line hides every page, and a page count larger than the file (a truncated file)
// makes SQLite refuse even the schema.
void RepairHeader(const std::filesystem::path& copy) {
  std::FILE* file = std::fopen(copy.c_str(), "r+b");
  if (file == nullptr) {
    return;
  }
  unsigned char header[100];
  if (std::fread(header, 1, sizeof(header), file) == sizeof(header)) {
    std::memcpy(header, kSqliteHeader.data(), kSqliteHeader.size());
    const unsigned size_field = (static_cast<unsigned>(header[16]) << 8) | header[17];
    const std::uint64_t page_size = size_field == 1 ? 65536 : size_field;
    std::error_code ec;
    const std::uint64_t bytes = std::filesystem::file_size(copy, ec);
    if (!ec && page_size >= 512 && (page_size & (page_size - 1)) == 0) {
      const std::uint64_t pages_there = bytes / page_size;
      const std::uint64_t pages_claimed = (std::uint64_t{header[28]} << 24) | (std::uint64_t{header[29]} << 16) |
                                          (std::uint64_t{header[30]} << 8) | header[31];
      if (pages_there < pages_claimed) {
        header[28] = static_cast<unsigned char>(pages_there >> 24);
        header[29] = static_cast<unsigned char>(pages_there >> 16);
        header[30] = static_cast<unsigned char>(pages_there >> 8);
        header[31] = static_cast<unsigned char>(pages_there);
      }
    }
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), file);
  }
  std::fclose(file);
}

// Copies `from` to `to` (replacing it); false if `from` cannot be read.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

}  // namespace

std::string EscapeInvalidUtf8(std::string_view text) {
  // Length of the well-formed UTF-8 sequence at `i`, or 0: no overlong forms, no surrogates,
  // nothing past U+10FFFF.
  auto sequence_at = [&](std::size_t i) -> std::size_t {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // bounds of the second byte
    if (b0 >= 0xc2 && b0 <= 0xdf) {
      length = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      length = 3;
      if (b0 == 0xe0) low = 0xa0;
      if (b0 == 0xed) high = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      length = 4;
      if (b0 == 0xf0) low = 0x90;
      if (b0 == 0xf4) high = 0x8f;
    } else {
      return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
      if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    }
    return length;
  };
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequence_at(i);
    if (length == 0) {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto b = static_cast<unsigned char>(text[i]);
      result += "\\x";
      result += kHex[b >> 4];
      result += kHex[b & 0xf];
      ++i;
    } else {
      result.append(text.substr(i, length));
      i += length;
    }
  }
  return result;
}

std::string FormatUtc(std::chrono::system_clock::time_point t, const char* format) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
  const auto as_time_t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (gmtime_r(&as_time_t, &parts) == nullptr) {
    return {};
  }
  char buffer[64];
  const std::size_t size = std::strftime(buffer, sizeof(buffer), format, &parts);
  return std::string(buffer, size);
}

// Copies the WAL into the main file on a thread of its own, over a connection of its own, when
// asked. A passive checkpoint takes no lock a writer waits for, so the game's sets go on meanwhile;
// SQLite keeps the file whole if the process dies in the middle of one.
class Store::Checkpointer {
 public:
  explicit Checkpointer(std::filesystem::path file) : file_(std::move(file)), thread_([this] { Run(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Cheap enough for every commit: no allocation, and a wake-up only when none is pending.
  void Request() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (requested_) {
        return;
      }
      requested_ = true;
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    sqlite3* db = nullptr;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (stopping_) {
          break;
        }
        requested_ = false;
      }
      if (db == nullptr &&
          sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
        continue;  // the next request tries again; the WAL only grows meanwhile
      }
      // A failure (a busy lock, a full disk) leaves the WAL as it is; the next request retries and
      // the checkpoint at focus loss reports it.
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
  }

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is ready
};

Store::Store(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

int Store::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  auto* store = static_cast<Store*>(self);
  if (pages >= store->checkpointPages_ && store->checkpointer_) {
    store->checkpointer_->Request();
  }
  return SQLITE_OK;
}

Store::~Store() {
  ENGINE_ASSERT(transactionDepth_ == 0, "Store destroyed while a Transaction on it is alive");
  if (HasUnsavedWrites()) {
    watcher_ = nullptr;  // whoever watched may be gone already; nothing waits for these
    const std::size_t count = unsaved_.size() + (unsavedDeleteAll_ ? 1 : 0);
    if (!SaveUnsavedWrites()) {
      LogError(kModule, std::to_string(count) + (count == 1 ? " change" : " changes") +
                            " the disk refused could not be written before closing, and " +
                            (count == 1 ? "is" : "are") + " lost");
    }
  }
  checkpointer_.reset();  // before the connection closes, so the last close can fold the WAL
  for (sqlite3_stmt*& statement : statements_) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  sqlite3_close_v2(db_);
}

bool Store::Prepare(int& code, std::string& error) {
  auto fail = [&](int rc) {
    code = sqlite3_extended_errcode(db_);
    if (code == SQLITE_OK) {
      code = rc;
    }
    error = sqlite3_errmsg(db_);
    return false;
  };
  sqlite3_extended_result_codes(db_, 1);
  // Another process holding the file (a second copy of the game) should not fail a set at once.
  sqlite3_busy_timeout(db_, 1000);
  // Everything that can find the file damaged runs before anything writes to it, so a damaged
  // file is kept exactly as it was found.
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
  if (rc != SQLITE_OK) {
    return fail(rc);
  }
  rc = sqlite3_step(check);
  const std::string verdict = rc == SQLITE_ROW ? std::string(ColumnText(check, 0)) : std::string();
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) {
    return fail(rc);
  }
  if (verdict != "ok") {
    code = SQLITE_CORRUPT;
    error = verdict;
    return false;
  }
  // Creating prefs is a no-op when a table of that name exists; preparing the dump then proves it
  // has the columns the store reads.
  rc = sqlite3_exec(db_, kPrefsSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    return fail(rc);
  }
  rc = sqlite3_prepare_v3(db_, kStatementText[kDump], -1, SQLITE_PREPARE_PERSISTENT,
                          &statements_[kDump], nullptr);
  if (rc != SQLITE_OK) {
    return fail(rc);
  }
  rc = sqlite3_exec(db_, kOutboxSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    return fail(rc);
  }
  static_assert(std::size(kStatementText) == kOpCount);
  for (int op = 0; op < kOpCount; ++op) {
    if (statements_[op] != nullptr) {
      continue;
    }
    rc = sqlite3_prepare_v3(db_, kStatementText[op], -1, SQLITE_PREPARE_PERSISTENT,
                            &statements_[op], nullptr);
    if (rc != SQLITE_OK) {
      return fail(rc);
    }
  }
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                    nullptr);
  if (rc != SQLITE_OK) {
    return fail(rc);
  }
  return true;
}

std::unique_ptr<Store> Store::OpenInMemory() {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  ENGINE_ASSERT(rc == SQLITE_OK, "cannot open an in-memory SQLite database");
  std::unique_ptr<Store> store(new Store(db, {}));
  int code = SQLITE_OK;
  std::string error;
  const bool ready = store->Prepare(code, error);
  ENGINE_ASSERT(ready, "cannot set up an in-memory store");
  return store;
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file) {
  // The engine's wall clock, so a run started at a chosen instant names its damaged copies by it.
  return Open(file, [] { return WallClock::NowUtc(); });
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, const UtcClock& clock) {
  return Open(file, clock, Recovery{});
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, const UtcClock& clock,
                                   const Recovery& recovery) {
  const std::string display = file.filename().string();
  // `problem` is what the player is told; by default the SQLite code's words, else the reason.
  auto in_memory = [&](std::string_view reason, int code = SQLITE_OK, std::string problem = {}) {
    LogError(kModule, "cannot open " + file.string() + " (" + std::string(reason) +
                          "), keeping prefs in memory for this run");
    std::unique_ptr<Store> store = OpenInMemory();
    store->inMemoryFallback_ = true;
    if (problem.empty()) {
      problem = code != SQLITE_OK ? ProblemText(code & 0xff) : std::string(reason);
    }
    store->saveProblem_ = std::string(kCannotSave) + problem;
    return store;
  };
  if (file.empty()) {
    return in_memory("no file name");
  }
  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      return in_memory(ec.message(), SQLITE_OK, "the save folder cannot be made (" + ec.message() + ")");
    }
  }
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
    return in_memory("not a regular file", SQLITE_OK, display + " is not a file");
  }

  auto attempt_open = [&]() {
    OpenAttempt attempt;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
      attempt.code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
      attempt.error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close_v2(db);
      return attempt;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
      // Every set would fail; say so once instead.
      attempt.code = SQLITE_READONLY;
      attempt.error = "the file is read-only";
      sqlite3_close_v2(db);
      return attempt;
    }
    std::unique_ptr<Store> store(new Store(db, file));
    if (!store->Prepare(attempt.code, attempt.error)) {
      return attempt;
    }
    // One real write before the game starts: a full disk or a folder that refuses new files shows
    // here, not as a session that is quietly lost. Rewriting user_version changes nothing else.
    const int probe = sqlite3_exec(db,
                                   "BEGIN IMMEDIATE; PRAGMA user_version = 0; COMMIT;",
                                   nullptr, nullptr, nullptr);
    if (probe != SQLITE_OK) {
      attempt.code = sqlite3_extended_errcode(db);
      attempt.error = std::string("cannot write: ") + sqlite3_errmsg(db);
      if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      return attempt;
    }
    store->fileInode_ = InodeOf(file);
    // SQLite's own checkpoint would run inside whichever set crosses its threshold, on the game's
    // thread, for milliseconds: a dropped frame. Replacing its hook turns it off.
    sqlite3_wal_hook(db, &Store::OnWalCommit, store.get());
    store->checkpointer_ = std::make_unique<Checkpointer>(file);
    attempt.store = std::move(store);
    return attempt;
  };

  // A file that does not even start like a database is judged here, before SQLite opens it (and
  // possibly rewrites its journal).
  OpenAttempt first;
  if (!StartsLikeDatabase(file)) {
    first.code = SQLITE_NOTADB;
    first.error = "file is not a database";
  } else {
    first = attempt_open();
  }
  if (first.store) {
    return std::move(first.store);
  }
  if (!IsDamageCode(first.code)) {
    return in_memory(first.error, first.code);
  }

  // The file is there but is not a usable save: keep it beside for a look later and start afresh.
  const auto now = clock ? clock() : WallClock::NowUtc();
  const std::string stamp = FormatUtc(now, "%Y%m%dT%H%M%SZ");
  std::filesystem::path damaged = WithSuffix(file, ".damaged-" + stamp);
  for (int n = 2; std::filesystem::exists(damaged, ec); ++n) {
    damaged = WithSuffix(file, ".damaged-" + stamp + "." + std::to_string(n));
  }
  std::filesystem::rename(file, damaged, ec);
  if (ec) {
    return in_memory(first.error + ", and it cannot be moved aside: " + ec.message());
  }
  // The journal files belong to the damaged copy: SQLite pairs "<name>-wal" with "<name>".
  for (const char* companion : {"-wal", "-shm"}) {
    const std::filesystem::path from = WithSuffix(file, companion);
    if (std::filesystem::exists(from, ec)) {
      std::filesystem::rename(from, WithSuffix(damaged, companion), ec);
      if (ec) {
        std::filesystem::remove(from, ec);
      }
    }
  }
  // SQLite's integrity report runs over several lines; the log keeps one line per event.
  std::replace(first.error.begin(), first.error.end(), '\n', ' ');
  const std::string what = (first.code & 0xff) == SQLITE_NOTADB
                               ? display + " is not a database"
                               : display + " is damaged (" + first.error + ")";
  LogError(kModule, what + ", kept as " + damaged.filename().string());

  OpenAttempt fresh = attempt_open();
  if (!fresh.store) {
    return in_memory(fresh.error, fresh.code);
  }
  const bool farm_back = fresh.store->Salvage(damaged, recovery.essential_key);
  if (!farm_back && !recovery.backup_dir.empty()) {
    fresh.store->RestoreNewestBackup(recovery.backup_dir);
  }
  return std::move(fresh.store);
}

bool Store::Salvage(const std::filesystem::path& damaged, const std::string& essential_key) {
  // SQLite reads a copy, never the kept file: opening may replay or rewrite its journal.
  const std::filesystem::path copy = WithSuffix(file_, ".salvage");
  auto remove_copy = [&] {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::filesystem::remove(WithSuffix(copy, suffix), ec);
    }
  };
  auto scan_copy = [&](bool with_wal) {
    remove_copy();
    SalvageScan scan;
    if (!CopyFile(damaged, copy)) {
      return scan;
    }
    if (with_wal && !CopyFile(WithSuffix(damaged, "-wal"), WithSuffix(copy, "-wal"))) {
      return scan;  // no journal beside it: the plain scan covers that
    }
    RepairHeader(copy);
    return ScanCopy(copy);
  };
  // With its journal the copy holds the newest sets; a journal that belongs to another file may make
  // it worse, so the plain file is read too and the better of the two kept.
  SalvageScan best = scan_copy(true);
  SalvageScan plain = scan_copy(false);
  remove_copy();
  if (plain.rows.size() > best.rows.size()) {
    best = std::move(plain);
  }
  if (best.keys.empty()) {
    LogWarning(kModule, "no key could be read from the damaged save");
    return essential_key.empty();
  }
  int saved = 0;
  {
    Transaction tx(*this);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)", -1,
                           &insert, nullptr) == SQLITE_OK) {
      for (const auto& [key, row] : best.rows) {
        BindText(insert, 1, key);
        BindText(insert, 2, row.kind);
        if (row.kind == "string") {
          BindText(insert, 3, row.text);
        } else if (row.kind == "float") {
          sqlite3_bind_double(insert, 3, row.type == SQLITE_FLOAT ? row.real : static_cast<double>(row.integer));
        } else {
          sqlite3_bind_int64(insert, 3, row.integer);
        }
        if (sqlite3_step(insert) == SQLITE_DONE) {
          ++saved;
        }
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
  }
  const std::size_t lost = best.keys.size() - static_cast<std::size_t>(saved);
  const std::string line = "salvaged " + std::to_string(saved) + " keys from the damaged save, " +
                           std::to_string(lost) + " lost";
  if (lost == 0) {
    LogInfo(kModule, line);
  } else {
    LogWarning(kModule, line);
  }
  return essential_key.empty() || best.rows.count(essential_key) != 0;
}

bool Store::RestoreNewestBackup(const std::filesystem::path& dir) {
  for (const std::filesystem::path& backup : Backups(dir)) {
    if (!CheckSaveFile(backup).empty()) {
      continue;
    }
    std::string error;
    if (ReplaceWith(backup, error)) {
      LogWarning(kModule, "the farm could not be read from the damaged save; restored " +
                              backup.parent_path().filename().string() + "/" + backup.filename().string());
      return true;
    }
  }
  LogWarning(kModule, "no backup to restore, the game starts fresh");
  return false;
}

bool Store::BackupTo(const std::filesystem::path& target, std::string& error) const {
  std::error_code ec;
  if (target.has_parent_path()) {
    std::filesystem::create_directories(target.parent_path(), ec);
  }
  const std::filesystem::path partial = WithSuffix(target, ".partial");
  std::filesystem::remove(partial, ec);
  sqlite3* out = nullptr;
  int rc = sqlite3_open_v2(partial.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", db_, "main");
    if (backup == nullptr) {
      rc = sqlite3_extended_errcode(out);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      const int finish = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? finish : rc;
    }
  }
  if (rc != SQLITE_OK) {
    error = std::string("cannot write ") + target.string() + ": " +
            (out != nullptr ? sqlite3_errmsg(out) : sqlite3_errstr(rc));
    sqlite3_close_v2(out);
    std::filesystem::remove(partial, ec);
    return false;
  }
  // One self-contained file: no journal beside it.
  sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close_v2(out);
  std::filesystem::rename(partial, target, ec);
  if (ec) {
    error = "cannot write " + target.string() + ": " + ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

std::filesystem::path Store::RollBackup(const std::filesystem::path& dir, int keep) const {
  std::string stamp = FormatUtc(WallClock::NowUtc(), "%Y%m%dT%H%M%SZ");
  std::filesystem::path target = dir / ("save-" + stamp + ".db");
  std::error_code ec;
  // Two backups in one second (a quit right after the periodic one): the newer takes the name.
  std::string error;
  if (!BackupTo(target, error)) {
    LogError(kModule, "no backup: " + error);
    return {};
  }
  std::vector<std::filesystem::path> all = Backups(dir);
  for (std::size_t i = static_cast<std::size_t>(keep < 1 ? 1 : keep); i < all.size(); ++i) {
    std::filesystem::remove(all[i], ec);
  }
  return target;
}

std::vector<std::filesystem::path> Store::Backups(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == std::string_view("save-20260101T000000Z.db").size() && name.rfind("save-", 0) == 0 &&
        name.compare(name.size() - 3, 3, ".db") == 0) {
      found.push_back(it->path());
    }
  }
  // The UTC stamp sorts as the time it names.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.filename() > b.filename(); });
  return found;
}

std::string Store::CheckSaveFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return file.string() + " is not a file";
  }
  if (!StartsLikeDatabase(file) || std::filesystem::file_size(file, ec) == 0) {
    return file.string() + " is not a save";
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string why = file.string() + " cannot be opened: " + sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    return why;
  }
  auto first_text = [&](const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      out = sqlite3_errmsg(db);
      return false;
    }
    const int rc = sqlite3_step(statement);
    out = rc == SQLITE_ROW ? std::string(ColumnText(statement, 0)) : std::string(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW;
  };
  std::string verdict;
  std::string problem;
  if (!first_text("PRAGMA integrity_check(1)", verdict) || verdict != "ok") {
    problem = file.string() + " is damaged (" + verdict + ")";
  } else if (!first_text("SELECT count(*) FROM prefs WHERE NOT ((kind = 'int' AND typeof(value) = 'integer') "
                         "OR (kind = 'float' AND typeof(value) IN ('real', 'integer')) "
                         "OR (kind = 'string' AND typeof(value) = 'text')) OR typeof(key) != 'text'",
                         verdict)) {
    problem = file.string() + " has no table of saved keys (" + verdict + ")";
  } else if (verdict != "0") {
    problem = file.string() + " holds " + verdict + " keys of no known kind";
  }
  sqlite3_close_v2(db);
  return problem;
}

bool Store::ReplaceWith(const std::filesystem::path& file, std::string& error) {
  sqlite3_stmt* attach = nullptr;
  if (sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS incoming", -1, &attach, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  const std::string name = file.string();
  BindText(attach, 1, name);
  const int attached = sqlite3_step(attach);
  sqlite3_finalize(attach);
  if (attached != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  ENGINE_ASSERT(transactionDepth_ == 0, "ReplaceWith inside a Transaction");
  const bool ok = sqlite3_exec(db_,
                               "BEGIN IMMEDIATE; DELETE FROM main.prefs; INSERT INTO main.prefs(key, kind, value) "
                               "SELECT key, kind, value FROM incoming.prefs; COMMIT;",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    error = sqlite3_errmsg(db_);
    if (sqlite3_get_autocommit(db_) == 0) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  } else {
    unsaved_.clear();  // every key is the imported save's now
    unsavedDeleteAll_ = false;
    WriteDone();
  }
  sqlite3_exec(db_, "DETACH DATABASE incoming", nullptr, nullptr, nullptr);
  return ok;
}

void Store::LogFailure(std::string_view what, std::string_view key) const {
  const int primary = sqlite3_extended_errcode(db_) & 0xff;
  if (loggedFailures_.test(static_cast<std::size_t>(primary))) {
    return;  // a disk that is full stays full for every set of the frame: one line says it
  }
  loggedFailures_.set(static_cast<std::size_t>(primary));
  std::string line(what);
  if (!key.empty()) {
    line.append(" ").append(key);
  }
  line.append(": ").append(sqlite3_errmsg(db_));
  LogError(kModule, line);
}

void Store::WriteFailed(std::string_view what, std::string_view key) {
  const int primary = sqlite3_extended_errcode(db_) & 0xff;
  LogFailure(what, key);
  if (!saveProblem_) {
    saveProblem_ = std::string(kCannotSave) + ProblemText(primary);
  }
  if (!file_.empty()) {
    CheckFileIsThere();
  }
}

void Store::WriteDone() {
  if (sqlite3_get_autocommit(db_) == 0) {
    return;  // inside a transaction: the commit decides
  }
  Heard(Event(StoreEvent::Kind::kCommitted));
  if (file_.empty()) {
    return;
  }
  if (++writesSinceCheck_ >= kWritesBetweenFileChecks) {
    writesSinceCheck_ = 0;
    CheckFileIsThere();
  }
  if (saveProblem_ && !inMemoryFallback_ && !fileGone_ && !HasUnsavedWrites()) {
    saveProblem_.reset();
    loggedFailures_.reset();
    LogInfo(kModule, "saving works again");
  }
}

void Store::CheckFileIsThere() {
  if (file_.empty() || inMemoryFallback_) {
    return;
  }
  if (!fileGone_) {
    const unsigned long long inode = InodeOf(file_);
    if (inode != 0 && inode == fileInode_) {
      return;
    }
    fileGone_ = true;
    std::error_code ec;
    const bool folder_gone = !std::filesystem::is_directory(file_.parent_path(), ec);
    saveProblem_ = std::string(kCannotSave) + (folder_gone ? "the save folder is gone" : "the save file is gone");
    LogError(kModule, file_.string() + (folder_gone ? ": its folder was removed" : " was removed or replaced") +
                          ", progress is not saved until it can be written again");
  }
  // Everything is still in this store: writing it out again loses nothing.
  if (transactionDepth_ == 0 && WriteFileAgain()) {
    fileGone_ = false;
    saveProblem_.reset();
    loggedFailures_.reset();
    LogInfo(kModule, "wrote the save again at " + file_.string() + ", saving works again");
  }
}

bool Store::WriteFileAgain() {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec || std::filesystem::exists(file_, ec)) {
    return false;  // no folder, or someone else's file there: leave it alone
  }
  std::string error;
  if (!BackupTo(file_, error)) {
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  // A whole second store on the new file; on success its connection and statements become ours and
  // the old ones go with it.
  std::unique_ptr<Store> fresh(new Store(db, file_));
  int code = SQLITE_OK;
  if (!fresh->Prepare(code, error)) {
    return false;
  }
  checkpointer_.reset();
  std::swap(db_, fresh->db_);
  std::swap(statements_, fresh->statements_);
  sqlite3_wal_hook(db_, &Store::OnWalCommit, this);
  checkpointer_ = std::make_unique<Checkpointer>(file_);
  fileInode_ = InodeOf(file_);
  return true;
}

bool Store::Exec(Op op, std::string_view what) {
  StatementUse use(Statement(op));
  if (sqlite3_step(use.get()) != SQLITE_DONE) {
    LogFailure(what, {});
    return false;
  }
  return true;
}

int Store::GetInt(std::string_view key, int def) const {
  if (HasUnsavedWrites()) {
    if (const Write* kept = FindUnsaved(key)) return kept->kind == StoreEvent::Kind::kSetInt ? kept->integer : def;
  }
  StatementUse use(Statement(kGetInt));
  BindText(use.get(), 1, key);
  const int rc = sqlite3_step(use.get());
  if (rc == SQLITE_ROW) {
    const sqlite3_int64 value = sqlite3_column_int64(use.get(), 0);
    if (value < INT_MIN || value > INT_MAX) {
      // Only a hand-edited or foreign file gets here; truncating would read a different number.
      LogError(kModule, "int " + std::string(key) + " is out of range, reading the default");
      return def;
    }
    return static_cast<int>(value);
  }
  if (rc != SQLITE_DONE) {
    LogFailure("cannot read", key);
  }
  return def;
}

float Store::GetFloat(std::string_view key, float def) const {
  if (HasUnsavedWrites()) {
    if (const Write* kept = FindUnsaved(key)) return kept->kind == StoreEvent::Kind::kSetFloat ? kept->real : def;
  }
  StatementUse use(Statement(kGetFloat));
  BindText(use.get(), 1, key);
  const int rc = sqlite3_step(use.get());
  if (rc == SQLITE_ROW) {
    const double value = sqlite3_column_double(use.get(), 0);
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
      // Only a hand-edited file gets here; converting would be undefined.
      LogError(kModule, "float " + std::string(key) + " is out of range, reading the default");
      return def;
    }
    return static_cast<float>(value);
  }
  if (rc != SQLITE_DONE) {
    LogFailure("cannot read", key);
  }
  return def;
}

std::string Store::GetString(std::string_view key, std::string_view def) const {
  if (HasUnsavedWrites()) {
    if (const Write* kept = FindUnsaved(key)) {
      return kept->kind == StoreEvent::Kind::kSetString ? kept->text : std::string(def);
    }
  }
  StatementUse use(Statement(kGetString));
  BindText(use.get(), 1, key);
  const int rc = sqlite3_step(use.get());
  if (rc == SQLITE_ROW) {
    return std::string(ColumnText(use.get(), 0));
  }
  if (rc != SQLITE_DONE) {
    LogFailure("cannot read", key);
  }
  return std::string(def);
}

bool Store::HasKey(std::string_view key) const {
  if (HasUnsavedWrites()) {
    if (const Write* kept = FindUnsaved(key)) return kept->kind != StoreEvent::Kind::kDelete;
  }
  StatementUse use(Statement(kHasKey));
  BindText(use.get(), 1, key);
  const int rc = sqlite3_step(use.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    LogFailure("cannot read", key);
  }
  return rc == SQLITE_ROW;
}

void Store::SetInt(std::string_view key, int value) {
  Apply(Event(StoreEvent::Kind::kSetInt, key, value));
}

void Store::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    // SQLite turns NaN into NULL, which no stored value may be.
    LogError(kModule, "cannot set " + std::string(key) + ": NaN is not a storable float");
    return;
  }
  Apply(Event(StoreEvent::Kind::kSetFloat, key, 0, value));
}

void Store::SetString(std::string_view key, std::string_view value) {
  Apply(Event(StoreEvent::Kind::kSetString, key, 0, 0, value));
}

void Store::DeleteKey(std::string_view key) { Apply(Event(StoreEvent::Kind::kDelete, key)); }

void Store::DeleteAll() { Apply(Event(StoreEvent::Kind::kDeleteAll)); }

void Store::Apply(const StoreEvent& write) {
  // What the disk refused before goes first: a newer write must never land under an older one.
  const bool clear = !HasUnsavedWrites() || SaveUnsavedWrites();
  Heard(write);
  if (clear && Run(write)) {
    if (sqlite3_get_autocommit(db_) == 0) {
      transactionWrites_.push_back({std::string(write.key), Write::Of(write), false});
    }
    WriteDone();
    return;
  }
  if (clear) {
    WriteFailed(write.kind == StoreEvent::Kind::kDeleteAll ? "cannot delete every key"
                : write.kind == StoreEvent::Kind::kDelete  ? "cannot delete"
                                                           : "cannot set",
                write.key);
  }
  Keep(write);
  Heard(Event(StoreEvent::Kind::kFailed));
}

bool Store::Run(const StoreEvent& write) {
  using Kind = StoreEvent::Kind;
  const Op op = write.kind == Kind::kSetInt     ? kSetInt
                : write.kind == Kind::kSetFloat  ? kSetFloat
                : write.kind == Kind::kSetString ? kSetString
                : write.kind == Kind::kDelete    ? kDelete
                                                 : kDeleteAll;
  StatementUse use(Statement(op));
  if (op != kDeleteAll) {
    BindText(use.get(), 1, write.key);
  }
  if (op == kSetInt) {
    sqlite3_bind_int64(use.get(), 2, write.integer);
  } else if (op == kSetFloat) {
    sqlite3_bind_double(use.get(), 2, static_cast<double>(write.real));
  } else if (op == kSetString) {
    BindText(use.get(), 2, write.text);
  }
  return sqlite3_step(use.get()) == SQLITE_DONE;
}

bool Store::SaveUnsavedWrites() {
  if (!HasUnsavedWrites()) {
    return true;
  }
  // Inside a transaction they join it (and are kept again if its commit fails); else they go in
  // one of their own, all or none.
  const bool own = sqlite3_get_autocommit(db_) != 0;
  if (own && !Exec(kBegin, "cannot begin writing the changes the disk refused")) {
    return false;
  }
  bool ok = true;
  if (unsavedDeleteAll_) {
    Heard(Event(StoreEvent::Kind::kDeleteAll));
    ok = Run(Event(StoreEvent::Kind::kDeleteAll));
  }
  for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
    const StoreEvent write = it->second.As(it->first);
    Heard(write);
    ok = Run(write);
  }
  if (ok && own) {
    StatementUse commit(Statement(kCommit));
    ok = sqlite3_step(commit.get()) == SQLITE_DONE;
  }
  if (!ok) {
    WriteFailed("cannot write the changes the disk refused", {});
    if (own) {
      if (sqlite3_get_autocommit(db_) == 0) {
        Exec(kRollback, "cannot roll back");
      }
      Heard(Event(StoreEvent::Kind::kRolledBack));
    } else {
      Heard(Event(StoreEvent::Kind::kFailed));
    }
    return false;
  }
  if (!own) {
    if (unsavedDeleteAll_) {
      transactionWrites_.push_back({std::string(), Write::Of(Event(StoreEvent::Kind::kDeleteAll)), true});
    }
    for (auto& [key, write] : unsaved_) {
      transactionWrites_.push_back({key, std::move(write), true});
    }
  }
  unsaved_.clear();
  unsavedDeleteAll_ = false;
  if (own) {
    WriteDone();
  }
  return true;
}

void Store::Keep(const StoreEvent& write) {
  if (write.kind == StoreEvent::Kind::kDeleteAll) {
    unsaved_.clear();
    unsavedDeleteAll_ = true;
    return;
  }
  unsaved_.insert_or_assign(std::string(write.key), Write::Of(write));
}

const Store::Write* Store::FindUnsaved(std::string_view key) const {
  static const Write kDeleted = Write::Of(Event(StoreEvent::Kind::kDelete));
  if (const auto it = unsaved_.find(key); it != unsaved_.end()) {
    return &it->second;
  }
  return unsavedDeleteAll_ ? &kDeleted : nullptr;
}

Store::Transaction Store::BeginTransaction() { return Transaction(*this); }

void Store::TransactionBegin() {
  if (transactionDepth_++ > 0) {
    return;
  }
  transactionDoomed_ = false;
  transactionOpen_ = Exec(kBegin, "cannot begin a transaction, sets go one by one");
}

void Store::TransactionEnd(bool commit) {
  ENGINE_ASSERT(transactionDepth_ > 0, "Transaction ended more often than begun");
  if (!commit) {
    transactionDoomed_ = true;
  }
  if (--transactionDepth_ > 0) {
    return;
  }
  const bool doomed = std::exchange(transactionDoomed_, false);
  if (!std::exchange(transactionOpen_, false)) {
    transactionWrites_.clear();  // each went on its own
    return;
  }
  if (doomed) {
    Exec(kRollback, "cannot roll back");
    KeepTransactionWrites(/*all=*/false);
    Heard(Event(StoreEvent::Kind::kRolledBack));
    if (commit) {
      LogWarning(kModule, "transaction rolled back: an inner scope was left by an exception");
    }
    return;
  }
  StatementUse commit_use(Statement(kCommit));
  if (sqlite3_step(commit_use.get()) == SQLITE_DONE) {
    transactionWrites_.clear();
    WriteDone();
    return;
  }
  WriteFailed("cannot commit, rolling back", {});
  sqlite3_reset(commit_use.get());
  if (sqlite3_get_autocommit(db_) == 0) {
    Exec(kRollback, "cannot roll back");
  }
  KeepTransactionWrites(/*all=*/true);
  Heard(Event(StoreEvent::Kind::kRolledBack));
}

void Store::KeepTransactionWrites(bool all) {
  std::vector<TransactionWrite> writes;
  writes.swap(transactionWrites_);
  if (unsavedDeleteAll_) {
    return;  // a later delete of every key, kept, outdoes them all
  }
  // Newest first, and only where nothing is kept yet: what is kept already came after all of them.
  for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
    if (!all && !it->unsaved) {
      continue;
    }
    if (it->write.kind == StoreEvent::Kind::kDeleteAll) {
      unsavedDeleteAll_ = true;
      return;
    }
    unsaved_.try_emplace(std::move(it->key), std::move(it->write));
  }
}

void Store::Checkpoint() {
  if (file_.empty()) {
    return;
  }
  if (transactionDepth_ == 0) {
    SaveUnsavedWrites();
  }
  CheckFileIsThere();
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
      SQLITE_OK) {
    LogFailure("cannot checkpoint", {});
  }
}

nlohmann::ordered_json Store::DumpJson() const {
  nlohmann::ordered_json result = nlohmann::ordered_json::object();
  StatementUse use(Statement(kDump));
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
    const std::string key = EscapeInvalidUtf8(ColumnText(use.get(), 0));
    const std::string_view kind = ColumnText(use.get(), 1);
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["kind"] = kind;
    if (kind == "int") {
      // The stored number as it is, even one beyond the int range that GetInt refuses.
      entry["value"] = static_cast<std::int64_t>(sqlite3_column_int64(use.get(), 2));
    } else if (kind == "float") {
      entry["value"] = FloatForJson(static_cast<float>(sqlite3_column_double(use.get(), 2)));
    } else {
      entry["value"] = EscapeInvalidUtf8(ColumnText(use.get(), 2));
    }
    result[key] = std::move(entry);
  }
  if (rc != SQLITE_DONE) {
    LogFailure("cannot read every key", {});
  }
  return result;
}

bool Store::AppendOutbox(std::span<const OutboxRow> rows, std::string& error) {
  // A savepoint nests inside a Transaction the caller may hold and acts as one when there is none.
  auto failed = [&](std::string_view what) {
    error = std::string(what) + ": " + sqlite3_errmsg(db_);
    return false;
  };
  {
    StatementUse use(Statement(kOutboxSavepoint));
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
      return failed("cannot begin the outbox write");
    }
  }
  for (const OutboxRow& row : rows) {
    StatementUse use(Statement(kOutboxInsert));
    BindText(use.get(), 1, row.at);
    BindText(use.get(), 2, row.name);
    BindText(use.get(), 3, row.params);
    if (sqlite3_step(use.get()) != SQLITE_DONE) {
      failed("cannot add to the outbox");
      sqlite3_reset(use.get());
      UndoOutbox();
      return false;
    }
  }
  StatementUse release(Statement(kOutboxRelease));
  if (sqlite3_step(release.get()) != SQLITE_DONE) {
    failed("cannot commit the outbox write");
    sqlite3_reset(release.get());
    UndoOutbox();
    return false;
  }
  return true;
}

void Store::UndoOutbox() {
  if (transactionDepth_ == 0) {
    // The savepoint is the whole transaction: drop it.
    if (sqlite3_get_autocommit(db_) == 0) {
      Exec(kRollback, "cannot roll back the outbox write");
    }
    return;
  }
  StatementUse undo(Statement(kOutboxRollbackTo));
  sqlite3_step(undo.get());
  StatementUse release(Statement(kOutboxRelease));
  sqlite3_step(release.get());
}

std::vector<OutboxRow> Store::ReadOutbox() const {
  std::vector<OutboxRow> rows;
  StatementUse use(Statement(kOutboxRead));
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
    rows.push_back(OutboxRow{sqlite3_column_int64(use.get(), 0), std::string(ColumnText(use.get(), 1)),
                             std::string(ColumnText(use.get(), 2)),
                             std::string(ColumnText(use.get(), 3))});
  }
  if (rc != SQLITE_DONE) {
    LogFailure("cannot read the outbox", {});
  }
  return rows;
}

Store::Transaction::Transaction(Store& store)
    : store_(&store), uncaughtAtStart_(std::uncaught_exceptions()) {
  store_->TransactionBegin();
}

Store::Transaction::~Transaction() {
  if (!ended_) {
    store_->TransactionEnd(std::uncaught_exceptions() <= uncaughtAtStart_);
  }
}

void Store::Transaction::Commit() {
  if (!std::exchange(ended_, true)) {
    store_->TransactionEnd(true);
  }
}

namespace {
Store* g_active_prefs = nullptr;
}  // namespace

Store& Prefs() {
  if (g_active_prefs != nullptr) {
    return *g_active_prefs;
  }
  static const std::unique_ptr<Store> fallback = Store::OpenInMemory();
  return *fallback;
}

void SetActivePrefs(Store* store) { g_active_prefs = store; }

}  // namespace engine
