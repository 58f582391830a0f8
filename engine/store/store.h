#pragma once

// The persistent key-value store: ints, floats and strings under string keys, kept in one SQLite
// file. Every set is committed at once, so a process killed at any moment loses nothing that was
// already set; Transaction groups several sets into one all-or-nothing step.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <bitset>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Where "now" comes from for things written with a UTC time stamp; tests replace it.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;

// Formats `t` (whole seconds, UTC) with strftime's `format`, e.g. "%Y%m%dT%H%M%SZ".
std::string FormatUtc(std::chrono::system_clock::time_point t, const char* format);

// `text` with every byte that is not part of well-formed UTF-8 written as the four characters
// \xNN (a backslash, x and two lower-case hex digits); well-formed text comes back unchanged.
// Dumps use it so that a stored text that is not UTF-8 still prints as JSON.
std::string EscapeInvalidUtf8(std::string_view text);

// What a store tells its watcher (see Store::SetWatcher): a set or delete just before it runs, and
// what became of the writes heard since the last commit.
struct StoreEvent {
  enum class Kind {
    kSetInt,
    kSetFloat,
    kSetString,
    kDelete,
    kDeleteAll,
    kFailed,      // the write just heard did not happen
    kCommitted,   // every write heard since the last commit or roll-back is in the file
    kRolledBack,  // every write heard since the last commit or roll-back is gone
  };
  Kind kind = Kind::kCommitted;
  std::string_view key;  // sets and deletes
  int integer = 0;
  float real = 0;
  std::string_view text;
};
using StoreWatcher = std::function<void(const StoreEvent&)>;

// One event waiting in the analytics outbox table.
struct OutboxRow {
  std::int64_t id = 0;
  std::string at;      // UTC, ISO 8601
  std::string name;
  std::string params;  // JSON object text
};

class Store {
 public:
  class Transaction;

  // Opens or creates `file`, creating its directory if needed. A file that is not a readable
  // database is kept beside as "<file>.damaged-<UTC time>" and a fresh store takes its place. If the
  // file cannot be opened at all (no permission, not a regular file) the store lives in memory for
  // this run. Never returns null, never throws for bad files.
  static std::unique_ptr<Store> Open(const std::filesystem::path& file);
  // Same, with the clock that names a damaged copy.
  static std::unique_ptr<Store> Open(const std::filesystem::path& file, const UtcClock& clock);
  // Same, and when the damaged file yields no row under `essential_key` (the farm), the newest
  // backup in `backup_dir` (see Backups) that opens and passes an integrity check becomes the save.
  struct Recovery {
    std::filesystem::path backup_dir;
    std::string essential_key;
  };
  static std::unique_ptr<Store> Open(const std::filesystem::path& file, const UtcClock& clock,
                                     const Recovery& recovery);
  static std::unique_ptr<Store> OpenInMemory();

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A key missing, or stored with another kind, reads as `def`.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;
  // True whatever the kind of the stored value.
  bool HasKey(std::string_view key) const;

  // Each set replaces the value and kind under `key` and is committed at once (or with the
  // enclosing transaction). A write the file refuses (a full disk) is kept: reads see it, and it is
  // written before any later write, so nothing newer lands under it and nothing is lost once the
  // disk takes writes again.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  [[nodiscard]] Transaction BeginTransaction();

  // Moves what the WAL holds into the main file and empties it (the app calls it on focus lost and
  // on quit). Between those, a thread of the store's own copies the WAL into the file whenever it
  // holds CheckpointPages() pages, so no set on the game's thread pays for that copy.
  void Checkpoint();
  int CheckpointPages() const { return checkpointPages_; }
  // How full the WAL gets before the background copy starts (at least 1).
  void SetCheckpointPages(int pages) { checkpointPages_ = pages < 1 ? 1 : pages; }

  // The whole store: {"<key>": {"kind": "int"|"float"|"string", "value": ...}, ...}, keys sorted.
  // Keys and texts that are not UTF-8 appear escaped (EscapeInvalidUtf8); ints as stored.
  nlohmann::ordered_json DumpJson() const;

  // Why progress is not reaching the disk right now, in words for the player ("Progress can't be
  // saved: the disk is full"); empty while saving works. A failed write sets it (one log line per
  // kind of failure, not one per set); it clears once every kept write has reached the file. A
  // store that fell back to memory at open keeps it for the whole run.
  const std::optional<std::string>& SaveProblem() const { return saveProblem_; }
  // Writes the file refused and still only this store holds (see SetInt).
  bool HasUnsavedWrites() const { return unsavedDeleteAll_ || !unsaved_.empty(); }
  // Tries to write them now (the next write, a checkpoint and closing the store try too): inside
  // the open transaction if there is one, else in one of their own. True when none is left.
  bool SaveUnsavedWrites();

  // Writes the whole store as one SQLite file at `target` (SQLite's online backup, through a
  // temporary file renamed into place, so `target` is never half written). False with `error` set
  // if it cannot.
  bool BackupTo(const std::filesystem::path& target, std::string& error) const;
  // A rolling backup: BackupTo `dir`/save-<UTC time>.db, then only the newest `keep` such files stay.
  // Logs what went wrong; returns the file written, empty on failure.
  std::filesystem::path RollBackup(const std::filesystem::path& dir, int keep = 3) const;
  // The backups RollBackup made in `dir`, newest first.
  static std::vector<std::filesystem::path> Backups(const std::filesystem::path& dir);
  // Checks that `file` is a save this store can take: it opens, passes an integrity check, and has
  // a prefs table whose every row is of a known kind with a value of that kind. Empty when it is
  // good, else what is wrong with it.
  static std::string CheckSaveFile(const std::filesystem::path& file);
  // Replaces every key with those of the save `file` (CheckSaveFile it first), in one transaction.
  bool ReplaceWith(const std::filesystem::path& file, std::string& error);

  // Hears every set and delete before it runs and every commit once it has returned, for the kill
  // harness (the app's --ack). Empty (the default) hears nothing; then a set pays one test of it.
  // ReplaceWith and the analytics outbox are not heard.
  void SetWatcher(StoreWatcher watcher) { watcher_ = std::move(watcher); }

  // The file this store lives in; empty for an in-memory store.
  const std::filesystem::path& File() const { return file_; }

  // Analytics outbox hook: appends the rows (id ignored, assigned by SQLite) in order, all or none.
  // Returns false and fills `error` if they could not be written.
  bool AppendOutbox(std::span<const OutboxRow> rows, std::string& error);
  std::vector<OutboxRow> ReadOutbox() const;

 private:
  enum Op {
    kGetInt,
    kGetFloat,
    kGetString,
    kHasKey,
    kSetInt,
    kSetFloat,
    kSetString,
    kDelete,
    kDeleteAll,
    kDump,
    kBegin,
    kCommit,
    kRollback,
    kOutboxSavepoint,
    kOutboxRelease,
    kOutboxRollbackTo,
    kOutboxInsert,
    kOutboxRead,
    kOpCount
  };

  class Checkpointer;

  // One write as the store keeps it: kind kSetInt, kSetFloat, kSetString, kDelete or kDeleteAll.
  struct Write {
    StoreEvent::Kind kind = StoreEvent::Kind::kSetInt;
    int integer = 0;
    float real = 0;
    std::string text;
    // A copy of `event`'s write, and the write again as an event under `key`.
    static Write Of(const StoreEvent& event) {
      Write write;
      write.kind = event.kind;
      write.integer = event.integer;
      write.real = event.real;
      write.text = event.text;
      return write;
    }
    StoreEvent As(std::string_view key) const {
      return {.kind = kind, .key = key, .integer = integer, .real = real, .text = text};
    }
  };
  // A write of the open SQL transaction, so a commit that fails can keep it; `unsaved` marks one
  // that was kept before and only joined the transaction.
  struct TransactionWrite {
    std::string key;
    Write write;
    bool unsaved = false;
  };

  Store(sqlite3* db, std::filesystem::path file);
  // Called by SQLite after every commit with the number of pages in the WAL.
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
  // Sets up pragmas, tables and statements; returns false with the failing SQLite code if the
  // database cannot be used.
  bool Prepare(int& code, std::string& error);
  sqlite3_stmt* Statement(Op op) const { return statements_[op]; }
  // Runs a statement that returns no rows; logs and returns false on failure.
  bool Exec(Op op, std::string_view what);
  // Every set and delete: the kept writes first, then this one; kept itself if it cannot be made.
  void Apply(const StoreEvent& write);
  // Runs one write's statement; false if SQLite refused it.
  bool Run(const StoreEvent& write);
  void Keep(const StoreEvent& write);
  // The kept write under `key`, if the store keeps one (kDelete when the key is deleted).
  const Write* FindUnsaved(std::string_view key) const;
  // The writes of a transaction that did not commit are kept: all of them when its commit failed,
  // only those that were kept before it joined when it was rolled back on purpose.
  void KeepTransactionWrites(bool all);
  // Logs the first failure of each kind (SQLite's primary result code) until saving works again.
  void LogFailure(std::string_view what, std::string_view key) const;
  // A write that did not reach the file: logged once per kind, and the player's message set.
  void WriteFailed(std::string_view what, std::string_view key);
  // A statement that changed the store returned; outside a transaction it reached the file.
  void WriteDone();
  // Every so many writes, and at each checkpoint: is the file still where it was opened? A deleted
  // folder does not fail SQLite's writes, it only makes them vanish at exit.
  void CheckFileIsThere();
  // With the file gone: makes its folder again, writes the whole store there and moves this
  // store's connection onto it. False (nothing changed) when it cannot.
  bool WriteFileAgain();
  // Copies every row of the damaged file's prefs table that can still be read into this store, and
  // logs how many were saved and lost.
  // Returns whether a row under `essential_key` came back (always true for an empty key).
  bool Salvage(const std::filesystem::path& damaged, const std::string& essential_key);
  // Makes the newest good backup in `dir` the save; false when there is none.
  bool RestoreNewestBackup(const std::filesystem::path& dir);

  // Drops a failed outbox write without touching the caller's enclosing transaction.
  void UndoOutbox();

  void Heard(const StoreEvent& event) const {
    if (watcher_) watcher_(event);
  }

  void TransactionBegin();
  void TransactionEnd(bool commit);

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  sqlite3_stmt* statements_[kOpCount] = {};
  int transactionDepth_ = 0;
  bool transactionOpen_ = false;    // BEGIN succeeded for the current outermost scope
  bool transactionDoomed_ = false;  // an inner scope failed: the outermost rolls back

  std::unique_ptr<Checkpointer> checkpointer_;  // file stores only
  int checkpointPages_ = 1000;                 // SQLite's own default threshold, ~4 MB of WAL

  StoreWatcher watcher_;

  std::optional<std::string> saveProblem_;
  mutable std::bitset<256> loggedFailures_;  // primary codes logged since saving last worked
  bool inMemoryFallback_ = false;           // wanted a file, got memory: nothing is ever saved
  bool fileGone_ = false;
  int writesSinceCheck_ = 0;
  unsigned long long fileInode_ = 0;  // the file's identity at open, to notice it being replaced

  // Writes the file refused, newest per key, and whether a delete of every key is among them
  // (written before them).
  std::map<std::string, Write, std::less<>> unsaved_;
  bool unsavedDeleteAll_ = false;
  std::vector<TransactionWrite> transactionWrites_;
};

// Groups the sets made during its lifetime: they are committed together when the outermost scope
// ends normally (or at Commit()), and rolled back if it is left by an exception. Nested scopes join
// the outermost one; an inner scope left by an exception makes the whole group roll back.
class Store::Transaction {
 public:
  explicit Transaction(Store& store);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Ends this scope now. For the outermost scope that commits (or rolls back if an inner scope
  // failed); for a nested scope the outermost one still decides. Later calls do nothing.
  void Commit();

 private:
  Store* store_;
  int uncaughtAtStart_;
  bool ended_ = false;
};

// The store game code uses: the one the app or a test installed, else an in-memory store made on
// first use.
Store& Prefs();
// Installs `store` as the active one (not owned); null goes back to the built-in in-memory store.
void SetActivePrefs(Store* store);

}  // namespace engine
