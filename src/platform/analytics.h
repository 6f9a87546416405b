// The analytics and attribution clients the game reports to.
//
// Both are interfaces so a vendor SDK would be one more implementation. The
// implementations here are local: each event becomes one JSON line, appended
// to a file when one is given (`analytics.jsonl`, `attribution.jsonl` under
// ServiceStateDir() on the desktop) and always kept by the EventRecorder,
// which tests and the driver's `print events` read. Recorded lines carry the
// service name so one stream shows both.
//
// Line shapes (members in this order):
//   {"service":"analytics","event":NAME,"params":{NAME:VALUE,...}}
//   {"service":"analytics","userProperty":KEY,"value":TEXT}
//   {"service":"attribution","event":NAME,"values":{KEY:TEXT,...}}
//   {"service":"attribution","adRevenue":{"network":..,"mediation":..,"amount":..,"currency":..,"extra":{..}}}
// Analytics parameter values keep their type: a JSON string, integer or
// fractional number.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/json.h"

namespace cf {

using AnalyticsValue = std::variant<std::string, int64_t, double>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
  virtual void SetUserProperty(std::string_view key, std::string_view value) = 0;
  // The SDK's dependency check; the local client always has what it needs.
  virtual bool CheckDependencies() { return true; }
  virtual void SetLogLevel(int /*level*/) {}
};

struct AdRevenueRecord {
  std::string network;
  std::string mediation;
  double amount = 0;
  std::string currency;
  std::vector<std::pair<std::string, std::string>> extra;  // in the order given
};

class AttributionClient {
 public:
  virtual ~AttributionClient() = default;
  virtual void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) = 0;
  virtual std::string installId() const = 0;
  // The ad-revenue module; LogAdRevenue before it is started is dropped with a warning.
  virtual void StartAdRevenue() = 0;
  virtual bool adRevenueStarted() const = 0;
  virtual void LogAdRevenue(const AdRevenueRecord& record) = 0;
};

// The lines the local clients wrote, oldest first (bounded like the log capture).
class EventRecorder {
 public:
  static void Record(OrderedJson line);
  static const std::vector<OrderedJson>& All();
  // Lines recorded since the last call (the driver's `print events`).
  static std::vector<OrderedJson> TakeSinceMark();
  static void Clear();
  // Recorded analytics / attribution events with this name.
  static std::vector<OrderedJson> Events(std::string_view service, std::string_view name);
  // The oldest lines are dropped beyond this many, so a soak run stays bounded.
  static constexpr std::size_t kCaptureLimit = 20000;
};

// Writes JSON lines to `file` (if not empty) and to the recorder.
class JsonLinesSink {
 public:
  explicit JsonLinesSink(std::string file);
  void Write(OrderedJson line);

 private:
  std::string file_;
  std::ofstream out_;
  bool failed_ = false;
};

class LocalAnalyticsClient : public AnalyticsClient {
 public:
  explicit LocalAnalyticsClient(std::string file = "") : sink_(std::move(file)) {}
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;
  void SetUserProperty(std::string_view key, std::string_view value) override;

 private:
  JsonLinesSink sink_;
};

class LocalAttributionClient : public AttributionClient {
 public:
  explicit LocalAttributionClient(std::string file = "", std::string installId = "local-install")
      : sink_(std::move(file)), installId_(std::move(installId)) {}
  void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) override;
  std::string installId() const override { return installId_; }
  void StartAdRevenue() override { adRevenue_ = true; }
  bool adRevenueStarted() const override { return adRevenue_; }
  void LogAdRevenue(const AdRevenueRecord& record) override;

 private:
  JsonLinesSink sink_;
  std::string installId_;
  bool adRevenue_ = false;
};

// Get() is the game's entry: it forwards to the installed client only while
// the player's data consent allows sharing (platform/consent.h) and keeps
// the event in the local log otherwise. Installed() is the client itself.
class Analytics {
 public:
  static AnalyticsClient& Get();
  // The current client (a LocalAnalyticsClient without a file until one is installed).
  static AnalyticsClient& Installed();
  static void Set(std::unique_ptr<AnalyticsClient> client);
};

class Attribution {
 public:
  static AttributionClient& Get();  // gated like Analytics::Get()
  static AttributionClient& Installed();
  static void Set(std::unique_ptr<AttributionClient> client);
};

// $XDG_STATE_HOME/crowdforge (else ~/.local/state/crowdforge): where the
// desktop's local clients write their lines.
std::string ServiceStateDir();

}  // namespace cf
