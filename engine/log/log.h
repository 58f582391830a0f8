#pragma once

// The application log: one line per message, "<module>: <message>", to stderr and, when set, to a
// log file flushed after every line. LogCapture collects lines for tests.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Writes "<module>: <message>" as one line. Safe to call from any thread; lines never interleave.
// Allocates nothing unless a LogCapture is active.
void Log(LogLevel level, std::string_view module, std::string_view message);

inline void LogInfo(std::string_view module, std::string_view message) {
  Log(LogLevel::Info, module, message);
}
inline void LogWarning(std::string_view module, std::string_view message) {
  Log(LogLevel::Warning, module, message);
}
inline void LogError(std::string_view module, std::string_view message) {
  Log(LogLevel::Error, module, message);
}

// Appends every following line to `file` (created with its directory if missing). An empty path
// closes the current log file.
void SetLogFile(const std::filesystem::path& file);

// Turns the stderr copy of each line on or off (on by default). While a LogCapture is active the
// stderr copy is made only if the capture asked for it, so tests stay quiet.
void SetLogToStderr(bool enabled);

// While alive, every logged line is also appended to Lines(). Captures nest: the innermost one
// receives the lines, the outer ones see nothing until it ends. Destroy them in reverse order of
// creation (they are scoped objects, so that happens by itself).
class LogCapture {
 public:
  explicit LogCapture(bool echo_to_stderr = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  // Level of each line, index for index with Lines().
  const std::vector<LogLevel>& Levels() const { return levels_; }
  // True if some captured line contains `text`.
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  friend void Log(LogLevel, std::string_view, std::string_view);

  LogCapture* outer_ = nullptr;
  bool echoToStderr_ = false;
  std::vector<std::string> lines_;
  std::vector<LogLevel> levels_;
};

}  // namespace engine
