#pragma once
// --ack FILE: a line for every write the store makes and for every commit once it has returned,
// so a process that kills the game (the kill harness, tests/durability/) knows what the save must
// hold. Test-only; without the flag the store has no watcher and nothing here runs. Each line is
// one JSON object, written straight to the file (no buffer), in the store's order:
//   {"set":"Money","float":316}  {"set":"Eggs","string":"..."}  {"set":"Level","int":2}
//   {"delete":"Key"}  {"delete-all":true}        before the write runs
//   {"failed":true}                              the write just listed did not happen
//   {"committed":true}                           every write listed since the last commit is in the file
//   {"rolled-back":true}                         every write listed since the last commit is gone
// A text that is not UTF-8 is listed as EscapeInvalidUtf8 gives it.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/store/store.h"

namespace app {

class AckLog {
 public:
  // Opens (creates, appends to) `file`; null with `error` set when it cannot.
  static std::unique_ptr<AckLog> Open(const std::filesystem::path& file, std::string& error);
  ~AckLog();
  AckLog(const AckLog&) = delete;
  AckLog& operator=(const AckLog&) = delete;

  // Makes `store` tell this log every write and commit; the log must outlive that.
  void Watch(engine::Store& store);
  void Heard(const engine::StoreEvent& event);

 private:
  explicit AckLog(int fd) : fd_(fd) {}
  int fd_ = -1;
  std::string line_;
  bool failed_ = false;  // said once
};

}  // namespace app
