/*
 * Opens or creates the lock file and takes a non-blocking flock on it; the descriptor then belongs
 * to the SaveLock, whose destructor closes it and so releases the lock, leaving the file in place.
 */
#include "engine/store/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

SaveLock::Result SaveLock::Acquire(const std::filesystem::path& file, std::unique_ptr<SaveLock>& lock,
                                   std::string& error) {
  // Drop the caller's old lock first: flock treats separate opens of one file as rivals even
  // within a process, so retaking the same file would report kInUse.
  lock.reset();
  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      error = "cannot make " + file.parent_path().string() + ": " + ec.message();
      return Result::kFailed;
    }
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Result::kFailed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close() may overwrite errno, so keep it first.
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      error = file.parent_path().string() + " is in use by another copy of the game";
      return Result::kInUse;
    }
    error = "cannot lock " + file.string() + ": " + std::strerror(why);
    return Result::kFailed;
  }
  lock.reset(new SaveLock(fd));
  return Result::kHeld;
}

SaveLock::~SaveLock() { ::close(fd_); }

}  // namespace engine
