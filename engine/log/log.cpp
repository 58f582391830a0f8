/*
 * Sends each message as one line to stderr, to an append-mode file and to the innermost
 * LogCapture, whichever are active. All three hang off a single LogState whose mutex is held while
 * it is read or changed. Captures form a stack linked through outer_: the constructor pushes, the
 * destructor pops.
 */
#include "engine/log/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "engine/log/assert.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool to_stderr = true;
  LogCapture* capture = nullptr;  // innermost active capture
};

LogState& State() {
  // Built on first use, so logging works even from the initialisers of other static objects.
  static LogState state;
  return state;
}

// Writes the line with a single fwrite when it fits a stack buffer, so a line reaches the stream in
// one piece and nothing is allocated.
void WriteLine(std::FILE* out, std::string_view module, std::string_view message) {
  char buffer[1024];
  // Adds 2 for ": " and 1 for the newline: "log" with "ready" takes 11 bytes. Longer lines go out
  // in four writes, kept together by the mutex Log holds.
  const std::size_t size = module.size() + 2 + message.size() + 1;
  if (size <= sizeof(buffer)) {
    char* p = buffer;
    std::memcpy(p, module.data(), module.size());
    p += module.size();
    *p++ = ':';
    *p++ = ' ';
    std::memcpy(p, message.data(), message.size());
    p += message.size();
    *p++ = '\n';
    std::fwrite(buffer, 1, size, out);
  } else {
    std::fwrite(module.data(), 1, module.size(), out);
    std::fwrite(": ", 1, 2, out);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fwrite("\n", 1, 1, out);
  }
}

}  // namespace

void Log(LogLevel level, std::string_view module, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // A capture can silence stderr but cannot turn it back on once SetLogToStderr(false) was called.
  const bool echo = state.to_stderr && (state.capture == nullptr || state.capture->echoToStderr_);
  if (echo) {
    WriteLine(stderr, module, message);
  }
  if (state.file != nullptr) {
    WriteLine(state.file, module, message);
    std::fflush(state.file);
  }
  if (state.capture != nullptr) {
    std::string line;
    line.reserve(module.size() + 2 + message.size());
    line.append(module).append(": ").append(message);
    state.capture->lines_.push_back(std::move(line));
    // Pushed together with the line so both lists keep matching indices.
    state.capture->levels_.push_back(level);
  }
}

void SetLogFile(const std::filesystem::path& file) {
  std::FILE* opened = nullptr;
  if (!file.empty()) {
    std::error_code ec;
    if (file.has_parent_path()) {
      std::filesystem::create_directories(file.parent_path(), ec);
    }
    opened = std::fopen(file.c_str(), "a");
    if (opened == nullptr) {
      const std::string reason = std::strerror(errno);
      // Must come before the lock below: Log takes the same non-recursive mutex and would
      // deadlock.
      LogError("log", "cannot open " + file.string() + " (" + reason + "), logging to stderr only");
    }
  }
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // The old file is closed even when the new one failed to open, leaving no log file.
  if (state.file != nullptr) {
    std::fclose(state.file);
  }
  state.file = opened;
}

void SetLogToStderr(bool enabled) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.to_stderr = enabled;
}

LogCapture::LogCapture(bool echo_to_stderr) : echoToStderr_(echo_to_stderr) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  outer_ = state.capture;
  state.capture = this;
}

LogCapture::~LogCapture() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Popping out of order would leave state.capture pointing at the wrong object, so this aborts
  // instead.
  ENGINE_ASSERT(state.capture == this, "LogCapture destroyed while an inner capture is still active");
  state.capture = outer_;
}

// Reads the lines without the lock, so no other thread may be logging meanwhile; the same goes for
// Clear.
bool LogCapture::Contains(std::string_view text) const {
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void LogCapture::Clear() {
  lines_.clear();
  levels_.clear();
}

}  // namespace engine
