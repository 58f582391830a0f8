#include "engine/analytics/analytics.h"

#include <nlohmann/json.hpp>

#include "engine/time/time.h"

namespace engine {
namespace {

// Events are stamped by the engine's wall clock: the system clock, or the manual one of tests and
// of runs started with --now.
UtcClock DefaultClock() {
  return [] { return WallClock::NowUtc(); };
}

}  // namespace

AnalyticsClient::AnalyticsClient() : clock_(DefaultClock()) {}

AnalyticsClient::AnalyticsClient(Store& store) : store_(&store), clock_(DefaultClock()) {}

void AnalyticsClient::SetClock(UtcClock clock) { clock_ = clock ? std::move(clock) : DefaultClock(); }

Store& AnalyticsClient::Target() const { return store_ != nullptr ? *store_ : Prefs(); }

std::string AnalyticsClient::ParamsJson(const AnalyticsParams& params) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [name, value] : params) {
    // A repeated name keeps its first place and takes the last value.
    std::visit([&](const auto& v) { object[name] = v; }, value);
  }
  // Parameter strings come from game data; bytes that are not UTF-8 must not throw here.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsClient::Report(std::string_view name, AnalyticsParams params) {
  // The time is taken now: an event happens when it is reported, not when it is sent.
  buffer_.push_back(Event{std::string(name), ParamsJson(params),
                          FormatUtc(clock_(), "%Y-%m-%dT%H:%M:%SZ")});
}

void AnalyticsClient::SendNow() {
  if (simulateFailure_) {
    throw AnalyticsError("analytics: cannot write " + std::to_string(buffer_.size()) +
                         " events to the outbox (simulated failure)");
  }
  if (buffer_.empty()) {
    return;
  }
  std::vector<OutboxRow> rows;
  rows.reserve(buffer_.size());
  for (const Event& event : buffer_) {
    rows.push_back(OutboxRow{0, event.at, event.name, event.params_json});
  }
  std::string error;
  if (!Target().AppendOutbox(rows, error)) {
    throw AnalyticsError("analytics: cannot write " + std::to_string(buffer_.size()) +
                         " events to the outbox (" + error + ")");
  }
  buffer_.clear();
}

std::vector<OutboxRow> AnalyticsClient::ReadOutbox() const { return Target().ReadOutbox(); }

namespace {
AnalyticsClient* g_active_analytics = nullptr;
}  // namespace

AnalyticsClient& Analytics() {
  if (g_active_analytics != nullptr) {
    return *g_active_analytics;
  }
  static AnalyticsClient fallback;
  return fallback;
}

void SetActiveAnalytics(AnalyticsClient* client) { g_active_analytics = client; }

}  // namespace engine
