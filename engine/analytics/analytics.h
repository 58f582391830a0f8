#pragma once

// The analytics client: the game reports named events with ordered parameters; SendNow moves the
// buffered events, in order, into the local outbox table of the store's database in one step.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/store/store.h"

namespace engine {

using AnalyticsValue = std::variant<std::int64_t, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// Thrown by SendNow when the outbox cannot be written; the events stay buffered.
class AnalyticsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AnalyticsClient {
 public:
  // Writes to whatever Prefs() is at the time of each SendNow.
  AnalyticsClient();
  // Writes to `store`, which must outlive the client.
  explicit AnalyticsClient(Store& store);

  // Buffers one event stamped with the clock's current time. Parameter order is kept.
  void Report(std::string_view name, AnalyticsParams params);
  // Appends every buffered event, in report order, to the outbox in one transaction and empties
  // the buffer. Throws AnalyticsError (buffer kept) when the outbox cannot be written.
  void SendNow();

  std::size_t BufferedCount() const { return buffer_.size(); }
  // While on, every SendNow fails as a write failure would (even with nothing buffered).
  void SimulateFailure(bool fail) { simulateFailure_ = fail; }
  void SetClock(UtcClock clock);

  std::vector<OutboxRow> ReadOutbox() const;

  // The outbox text of one event's parameters: a JSON object in parameter order.
  static std::string ParamsJson(const AnalyticsParams& params);

 private:
  struct Event {
    std::string name;
    std::string params_json;
    std::string at;
  };

  Store& Target() const;

  Store* store_ = nullptr;  // null: follow Prefs()
  UtcClock clock_;
  std::vector<Event> buffer_;
  bool simulateFailure_ = false;
};

// The client game code uses: the installed one, else one made on first use that writes to Prefs().
AnalyticsClient& Analytics();
// Installs `client` (not owned); null goes back to the built-in one.
void SetActiveAnalytics(AnalyticsClient* client);

}  // namespace engine
