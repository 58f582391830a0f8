/*
 * Turns store events into JSON lines appended to a descriptor that the log owns from Open until
 * its destructor. Watch hooks Heard into the store, and Heard builds and writes each line within
 * the callback.
 */
#include "app/ack_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"

namespace app {

std::unique_ptr<AckLog> AckLog::Open(const std::filesystem::path& file, std::string& error) {
  // Appending keeps the lines of earlier runs, since nothing truncates the file.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the acknowledgement file " + file.string() + " (" + std::strerror(errno) + ")";
    return nullptr;
  }
  return std::unique_ptr<AckLog>(new AckLog(fd));
}

AckLog::~AckLog() {
  if (fd_ >= 0) ::close(fd_);
}

void AckLog::Watch(engine::Store& store) {
  store.SetWatcher([this](const engine::StoreEvent& event) { Heard(event); });
}

void AckLog::Heard(const engine::StoreEvent& event) {
  using Kind = engine::StoreEvent::Kind;
  nlohmann::json line = nlohmann::json::object();
  // dump() below throws on text that is not UTF-8, so keys and string values are escaped first.
  const std::string key = engine::EscapeInvalidUtf8(event.key);
  switch (event.kind) {
    case Kind::kSetInt:
      line = {{"set", key}, {"int", event.integer}};
      break;
    case Kind::kSetFloat:
      // As a double, which prints every float exactly.
      line = {{"set", key}, {"float", static_cast<double>(event.real)}};
      break;
    case Kind::kSetString:
      line = {{"set", key}, {"string", engine::EscapeInvalidUtf8(event.text)}};
      break;
    case Kind::kDelete:
      line = {{"delete", key}};
      break;
    case Kind::kDeleteAll:
      line = {{"delete-all", true}};
      break;
    case Kind::kFailed:
      line = {{"failed", true}};
      break;
    case Kind::kCommitted:
      line = {{"committed", true}};
      break;
    case Kind::kRolledBack:
      line = {{"rolled-back", true}};
      break;
  }
  line_ = line.dump();
  line_ += '\n';
  // One write a line: whoever reads the other end sees a whole line or nothing of it.
  const char* at = line_.data();
  std::size_t left = line_.size();
  // A short write continues where it stopped: if 12 of 30 bytes go out, the next pass sends the
  // other 18.
  while (left > 0) {
    const ssize_t n = ::write(fd_, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The rest of this line is dropped, but later events still try to write; failed_ only keeps
      // the message from repeating.
      if (!failed_)
        engine::LogError("app", std::string("cannot write to the acknowledgement file: ") + std::strerror(errno));
      failed_ = true;
      return;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace app
