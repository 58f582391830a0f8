#pragma once

// One save, one game: an exclusive lock on a file beside the save, held for as long as the lock
// object lives. The kernel drops it when the process ends, however it ends, so a killed game never
// leaves its save locked.

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class SaveLock {
 public:
  enum class Result { kHeld, kInUse, kFailed };

  // Takes the lock on `file` (made, with its folder, if missing) without waiting. kInUse: another
  // process holds it. kFailed: the file cannot be made or locked; `error` says why.
  static Result Acquire(const std::filesystem::path& file, std::unique_ptr<SaveLock>& lock, std::string& error);

  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

 private:
  explicit SaveLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
