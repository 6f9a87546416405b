/*
 * Turns the game's analytics and attribution calls into JSON lines, with a consent gate in front
 * of the installed clients. A call made through Get() reaches a gate that asks DataConsent for
 * each event, then either forwards it to the installed client or only logs it. The local clients
 * build a line and pass it to their JsonLinesSink, which appends it to a file if it has one and
 * then hands it to the recorder. The recorder and the installed clients live in function-local
 * statics, created on first use.
 */
#include "platform/analytics.h"

#include <cstdlib>
#include <filesystem>

#include "platform/consent.h"
#include "platform/log.h"

namespace cf {
namespace {

// `mark` is the index in `lines` of the first line TakeSinceMark has not returned yet, so whatever
// removes lines from the front must lower it too.
struct RecorderState {
  std::vector<OrderedJson> lines;
  std::size_t mark = 0;
};
RecorderState& Rec() {
  static RecorderState s;
  return s;
}

// The last std::get relies on string and int64_t having been ruled out; a fourth alternative in
// AnalyticsValue would make it throw until it gets its own branch.
OrderedJson ToJson(const AnalyticsValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  return std::get<double>(v);
}

// Starts with a client and Set() ignores null, so the pointer can be dereferenced without a check.
std::unique_ptr<AnalyticsClient>& CurrentAnalytics() {
  static std::unique_ptr<AnalyticsClient> c = std::make_unique<LocalAnalyticsClient>();
  return c;
}
std::unique_ptr<AttributionClient>& CurrentAttribution() {
  static std::unique_ptr<AttributionClient> c = std::make_unique<LocalAttributionClient>();
  return c;
}

// What an event would have been, for the local log of one that may not leave the device.
void Hold(const char* service, OrderedJson what) {
  // Goes to the log and not to EventRecorder, so held events do not show up in Events() or
  // TakeSinceMark().
  Log::Info(std::string("Held on the device (no data consent): ") + service + " " + DumpCompact(what));
}

// The entries the game calls: they forward to the installed client only while
// the player's consent allows sharing.
class GatedAnalytics : public AnalyticsClient {
 public:
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override {
    // Consent is read on each call, so a change applies from the next event on; a held event is
    // not queued for sending later.
    if (DataConsent::sharingAllowed()) return CurrentAnalytics()->LogEvent(name, parameters);
    OrderedJson params = OrderedJson::object();
    for (const auto& p : parameters) params[p.name] = ToJson(p.value);
    Hold("analytics", {{"event", std::string(name)}, {"params", std::move(params)}});
  }
  void SetUserProperty(std::string_view key, std::string_view value) override {
    if (DataConsent::sharingAllowed()) return CurrentAnalytics()->SetUserProperty(key, value);
    Hold("analytics", {{"userProperty", std::string(key)}, {"value", std::string(value)}});
  }
  // These two carry no event data and pass through whatever the consent.
  bool CheckDependencies() override { return CurrentAnalytics()->CheckDependencies(); }
  void SetLogLevel(int level) override { CurrentAnalytics()->SetLogLevel(level); }
};

class GatedAttribution : public AttributionClient {
 public:
  void SendEvent(std::string_view name, const std::map<std::string, std::string>& values) override {
    if (DataConsent::sharingAllowed()) return CurrentAttribution()->SendEvent(name, values);
    OrderedJson v = OrderedJson::object();
    for (const auto& [k, x] : values) v[k] = x;
    Hold("attribution", {{"event", std::string(name)}, {"values", std::move(v)}});
  }
  std::string installId() const override { return CurrentAttribution()->installId(); }
  // Forwarded without consent too: the local client drops revenue until the module is started, so
  // records would be lost if consent came after a start that had been held back.
  void StartAdRevenue() override { CurrentAttribution()->StartAdRevenue(); }
  bool adRevenueStarted() const override { return CurrentAttribution()->adRevenueStarted(); }
  void LogAdRevenue(const AdRevenueRecord& r) override {
    if (DataConsent::sharingAllowed()) return CurrentAttribution()->LogAdRevenue(r);
    Hold("attribution", {{"adRevenue", {{"network", r.network}, {"amount", r.amount}, {"currency", r.currency}}}});
  }
};

}  // namespace

void EventRecorder::Record(OrderedJson line) {
  auto& r = Rec();
  r.lines.push_back(std::move(line));
  if (r.lines.size() > kCaptureLimit) {
    // Drop the oldest quarter at once so recording stays cheap on a long run.
    const std::size_t drop = kCaptureLimit / 4;
    r.lines.erase(r.lines.begin(), r.lines.begin() + std::ptrdiff_t(drop));
    r.mark = r.mark > drop ? r.mark - drop : 0;
  }
}
const std::vector<OrderedJson>& EventRecorder::All() { return Rec().lines; }
std::vector<OrderedJson> EventRecorder::TakeSinceMark() {
  auto& r = Rec();
  std::vector<OrderedJson> out(r.lines.begin() + std::ptrdiff_t(std::min(r.mark, r.lines.size())), r.lines.end());
  r.mark = r.lines.size();
  return out;
}
// Both are reset together: an old mark of 10 would make TakeSinceMark pass over the next lines
// recorded.
void EventRecorder::Clear() {
  Rec().lines.clear();
  Rec().mark = 0;
}
// User-property and ad-revenue lines have no "event" member and never match; contains() has to
// come first because the const operator[] needs the key to exist.
std::vector<OrderedJson> EventRecorder::Events(std::string_view service, std::string_view name) {
  std::vector<OrderedJson> out;
  for (const auto& l : Rec().lines)
    if (l.value("service", "") == service && l.contains("event") && l["event"] == name) out.push_back(l);
  return out;
}

JsonLinesSink::JsonLinesSink(std::string file) : file_(std::move(file)) {}

void JsonLinesSink::Write(OrderedJson line) {
  if (!file_.empty() && !failed_) {
    // Opened on the first write, so a client that reports nothing creates no file.
    if (!out_.is_open()) {
      std::error_code ec;
      // The error code is not looked at, since a directory that could not be made shows up as a
      // failed open.
      std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
      out_.open(file_, std::ios::app);
    }
    // Flushed per line, so that a write error is visible to the check that follows and finished
    // lines do not wait in the buffer.
    if (out_) out_ << DumpCompact(line) << '\n' << std::flush;
    if (!out_) {
      // Reporting must never disturb play: say it once and keep recording in memory.
      failed_ = true;
      Log::Error("analytics: cannot write '" + file_ + "'; events are kept in memory only");
    }
  }
  EventRecorder::Record(std::move(line));
}

void LocalAnalyticsClient::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  OrderedJson params = OrderedJson::object();
  // Members keep the order of the parameters; a repeated name keeps its first position and takes
  // the last value.
  for (const auto& p : parameters) params[p.name] = ToJson(p.value);
  OrderedJson line = OrderedJson::object();
  line["service"] = "analytics";
  line["event"] = name;
  line["params"] = std::move(params);
  sink_.Write(std::move(line));
}

void LocalAnalyticsClient::SetUserProperty(std::string_view key, std::string_view value) {
  OrderedJson line = OrderedJson::object();
  line["service"] = "analytics";
  line["userProperty"] = key;
  line["value"] = value;
  sink_.Write(std::move(line));
}

void LocalAttributionClient::SendEvent(std::string_view name, const std::map<std::string, std::string>& values) {
  OrderedJson v = OrderedJson::object();
  for (const auto& [k, s] : values) v[k] = s;
  OrderedJson line = OrderedJson::object();
  line["service"] = "attribution";
  line["event"] = name;
  line["values"] = std::move(v);
  sink_.Write(std::move(line));
}

void LocalAttributionClient::LogAdRevenue(const AdRevenueRecord& r) {
  // StartAdRevenue() must have run first; otherwise the record reaches neither the file nor the
  // recorder.
  if (!adRevenue_) {
    Log::Warning("attribution: ad revenue dropped, the ad-revenue module was not started");
    return;
  }
  OrderedJson extra = OrderedJson::object();
  for (const auto& [k, s] : r.extra) extra[k] = s;
  OrderedJson rec = OrderedJson::object();
  rec["network"] = r.network;
  rec["mediation"] = r.mediation;
  rec["amount"] = r.amount;
  rec["currency"] = r.currency;
  rec["extra"] = std::move(extra);
  OrderedJson line = OrderedJson::object();
  line["service"] = "attribution";
  line["adRevenue"] = std::move(rec);
  sink_.Write(std::move(line));
}

// The gate holds no client of its own but looks it up on each call, so a reference kept by the
// game follows later calls to Set().
AnalyticsClient& Analytics::Get() {
  static GatedAnalytics gate;
  return gate;
}
// Bypasses the consent gate. The reference ends with the client, when Set() replaces it.
AnalyticsClient& Analytics::Installed() { return *CurrentAnalytics(); }
void Analytics::Set(std::unique_ptr<AnalyticsClient> client) {
  if (client) CurrentAnalytics() = std::move(client);
}
AttributionClient& Attribution::Get() {
  static GatedAttribution gate;
  return gate;
}
AttributionClient& Attribution::Installed() { return *CurrentAttribution(); }
void Attribution::Set(std::unique_ptr<AttributionClient> client) {
  if (client) CurrentAttribution() = std::move(client);
}

// A variable that is set but empty counts as unset. With only HOME=/home/u the result is
// /home/u/.local/state/crowdforge; with neither, the path is relative to the working directory.
// Nothing is created here.
std::string ServiceStateDir() {
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/crowdforge";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state/crowdforge";
  return "./crowdforge-state";
}

}  // namespace cf
