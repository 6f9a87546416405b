/*
 * Turns game events and direct calls from other managers into analytics events, reports ad
 * revenue, and copies remote values into the app-open switches. Awake subscribes to the event bus;
 * each level event is logged and handed to the matching report methods, which check a build guard,
 * pack their parameters and finish in Send. Remote configuration runs on a separate path: Init
 * starts a coroutine that waits for the dependency check, fetch asks for the values, LookAgain
 * returns to an empty answer, and RefrectProperties writes the switches. The two is_remote_config
 * flags carry the outcome to whoever polls them. Client exceptions are caught and logged so that
 * reporting does not interrupt play.
 */
#include "services/firebase_manager.h"

#include "core/data_manager.h"
#include "core/game_events.h"
#include "core/game_settings.h"
#include "core/plugin_manager.h"
#include "core/timer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/world.h"
#include "services/appsflyer_event_register.h"

namespace cf {

#ifdef NDEBUG
bool FirebaseManager::isDebugBuild = false;
#else
// Builds with assertions start out as non-release, so every report guarded by IsReleaseBuild stays
// silent until this static is changed.
bool FirebaseManager::isDebugBuild = true;
#endif

namespace {

using P = std::vector<AnalyticsParameter>;

AnalyticsParameter Str(const char* name, const std::string& v) { return {name, AnalyticsValue(v)}; }
AnalyticsParameter Int(const char* name, int64_t v) { return {name, AnalyticsValue(v)}; }

// Looked up on each call instead of being cached, and null when there is no DataManager or it
// holds no record. Every caller in this file tests for null first.
GameSave* Record() {
  DataManager* dm = DataManager::ins();
  return dm ? dm->gameSave.get() : nullptr;
}

// Shared by both analytics impression events, so they always carry identical parameters. The value
// stays a double here, while the attribution record in ADS_RevenuePain also needs it as text.
std::vector<AnalyticsParameter> ImpressionParameters(const ImpressionData& d) {
  return {Str("ad_platform", Settings().mediationPlatformName),
          Str("ad_source", d.NetworkName),
          Str("ad_unit_name", d.AdUnitIdentifier),
          Str("currency", "USD"),
          {"value", AnalyticsValue(d.Revenue)},
          Str("placement", d.Placement),
          Str("country_code", d.CountryCode),
          Str("ad_format", d.AdFormat)};
}

}  // namespace

// Both statics are read on every call, so changing either one affects the very next event.
bool FirebaseManager::IsReleaseBuild() { return !isDebugBuild && !Device::isDevelopment; }
bool FirebaseManager::IsDevelopment() { return Device::isDevelopment; }

// The last step of most reports. An exception costs only this one event: it is logged under the
// event's name and not retried. Callers may pass c_str() of a temporary string, because the
// temporary lives until this call returns.
void FirebaseManager::Send(const char* name, const std::vector<AnalyticsParameter>& params) {
  try {
    Analytics::Get().LogEvent(name, params);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ") + name + ": " + e.what());
  }
}

namespace {

// Each report is logged by its full name ("FirebaseManager.Level_Start(3, 0)")
// before it is sent: the driver's `print log` shows what a level reported.
void LogCall(const std::string& call, const std::vector<std::string>& args) {
  std::string line = call + "(";
  // The separator goes in front of every argument but the first, so {3, 0} becomes "3, 0" and an
  // empty list leaves just the brackets.
  for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i];
  Log::Info(line + ")");
}

}  // namespace

void FirebaseManager::Awake() {
  // An instance that loses the singleton check must not subscribe, or each level event would be
  // reported twice.
  if (!SingletonAwake()) return;
  EventBus& bus = World::Current().events();
  // The handlers capture this, so the subscriptions must not outlive the manager.
  bus.Subscribe<LevelStarted>(this, [this](const LevelStarted& e) {
    std::string id = std::to_string(e.allLevelWin), r = std::to_string(e.retry);
    // Logging happens before the report methods apply their guards. A line in the log therefore
    // shows that a report was called, not that an event left the device.
    LogCall("FirebaseManager.Check_Point_Start", {id});
    LogCall("FirebaseManager.Level_Start", {id, r});
    // The checkpoint takes the number because it is compared with kLastCheckpointLevel; the level
    // reports take text.
    Check_Point_Start(e.allLevelWin);
    Level_Start(id, r);
  });
  bus.Subscribe<LevelEnded>(this, [this](const LevelEnded& e) {
    std::string id = std::to_string(e.allLevelWin), r = std::to_string(e.retry), d = std::to_string(e.duration);
    // A loss sends no checkpoint end, which leaves triggerCheckPoint cleared. The next try at the
    // same level then reports level_start again but not checkpoint_start.
    if (!e.isWin) {
      LogCall("FirebaseManager.Level_End", {id, r, d, "lose"});
      LogCall("FirebaseManager.Level_Fail", {id, r, d});
      Level_End(id, r, d, "lose");
      Level_Fail(id, r, d);
      return;
    }
    LogCall("FirebaseManager.Level_End", {id, r, d, "win"});
    LogCall("FirebaseManager.Level_Win", {id, r, d});
    LogCall("AppsflyerEventRegister.af_Level_Achived", {id, r, d, std::to_string(e.totalSession)});
    LogCall("FirebaseManager.Check_Point_End", {id});
    Level_End(id, r, d, "win");
    Level_Win(id, r, d);
    // Attribution receives the raw numbers, and neither guard of this class is applied to the call
    // here.
    AppsflyerEventRegister::af_Level_Achived(e.allLevelWin, e.retry, e.duration, e.totalSession);
    Check_Point_End(e.allLevelWin);
  });
  // Announced events go to Send with their own name and parameters; neither build guard is
  // consulted on this path.
  bus.Subscribe<AnalyticsEvent>(this, [](const AnalyticsEvent& e) { Send(e.name.c_str(), e.params); });
}

void FirebaseManager::Start() {
  // Once per client: a later copy of the manager (a duplicate on its way out) starts nothing.
  if (Attribution::Get().adRevenueStarted()) return;
  Attribution::Get().StartAdRevenue();
}

// Only reads the session counter, so the caller decides whether it has been raised yet. At 0 both
// events go out, first_open_detail first; at 1 to 4 only session_start_detail; from 5 on nothing.
void FirebaseManager::session_start() {
  if (!IsReleaseBuild()) return;
  GameSave* s = Record();
  if (!s) return;
  if (s->totalSession == 0) Send("first_open_detail");
  if (s->totalSession <= 4) Send("session_start_detail", {Int("session_start", s->totalSession)});
}

// The amount travels as an integer parameter, unlike level ids and retries, which are sent as
// text.
void FirebaseManager::earn_virtual_currency(const std::string& virtual_currency_name, int64_t amount,
                                            const std::string& source) {
  if (!IsReleaseBuild()) return;
  Send("earn_virtual_currency",
       {Str("virtual_currency_name", virtual_currency_name), Int("value", amount), Str("source", source)});
}

void FirebaseManager::spend_virtual_currency(const std::string& virtual_currency_name, int64_t amount,
                                             const std::string& item_name) {
  if (!IsReleaseBuild()) return;
  Send("spend_virtual_currency",
       {Str("virtual_currency_name", virtual_currency_name), Int("value", amount), Str("item_name", item_name)});
}

// Sends at most one start per checkpoint, using triggerCheckPoint in the save as a latch. Starting
// level 3 with the latch set sends checkpoint_start_3 and clears it; a loss and a replay find it
// cleared and send nothing; the win sets it again through Check_Point_End, so level 4 reports its
// start.
void FirebaseManager::Check_Point_Start(int level) {
  // The limit is inclusive: level 60 is still reported, level 61 is not. Returning here also
  // leaves the latch untouched.
  if (IsDevelopment() || level > kLastCheckpointLevel) return;
  GameSave* s = Record();
  if (!s || !s->triggerCheckPoint) return;
  Send(("checkpoint_start_" + std::to_string(level)).c_str(), {Str("level", std::to_string(level))});
  // Send swallows client errors, so the latch is cleared even when the event failed, and that
  // start is not sent again.
  s->triggerCheckPoint = false;
}

// Unlike the start, the end event needs no save record; only setting the latch for the next level
// does.
void FirebaseManager::Check_Point_End(int level) {
  if (IsDevelopment() || level > kLastCheckpointLevel) return;
  Send(("checkpoint_end_" + std::to_string(level)).c_str(), {Str("level", std::to_string(level))});
  if (GameSave* s = Record()) s->triggerCheckPoint = true;
}

// Counts requests, not taps on an advertisement: MaxManager sends this when a rewarded show is
// asked for, before it knows whether an ad is ready. Ads_Reward_Show follows only when one is.
void FirebaseManager::Ads_Reward_Click(const std::string& scene, const std::string& button_name) {
  if (IsDevelopment()) return;
  Send("ads_reward_click", {Str("scene", scene), Str("button_name", button_name)});
}
void FirebaseManager::Ads_Reward_Show(const std::string& scene, const std::string& button_name) {
  if (IsDevelopment()) return;
  Send("ads_reward_show", {Str("scene", scene), Str("button_name", button_name)});
}
// MaxManager sends this from its display-failed handler. A request that found no ad ready shows up
// as a click without a show, not as a fail.
void FirebaseManager::Ads_Reward_Fail(const std::string& scene, const std::string& button_name,
                                      const std::string& error) {
  if (IsDevelopment()) return;
  Send("ads_reward_fail", {Str("scene", scene), Str("button_name", button_name), Str("error", error)});
}
// Sent when the ad comes on screen, so it does not tell whether the player earned the reward.
void FirebaseManager::Ads_Reward_Complete(const std::string& scene, const std::string& button_name) {
  if (IsDevelopment()) return;
  Send("ads_reward_complete", {Str("scene", scene), Str("button_name", button_name)});
}

// Marks a request for an interstitial, sent before the readiness check. The ad's own click
// callback in MaxManager does not report here.
void FirebaseManager::ads_inter_click() {
  if (IsReleaseBuild()) Send("ads_inter_click");
}
void FirebaseManager::ads_inter_load() {
  if (IsReleaseBuild()) Send("ads_inter_load");
}
void FirebaseManager::ads_inter_load_fail(const std::string& errormsg) {
  if (IsReleaseBuild()) Send("ads_inter_load_fail", {Str("errormsg", errormsg)});
}
void FirebaseManager::ads_inter_start_show() {
  if (IsReleaseBuild()) Send("ads_inter_start_show");
}
void FirebaseManager::ads_inter_displayed() {
  if (IsReleaseBuild()) Send("ads_inter_displayed");
}
// Covers an ad that was ready but failed to display; MaxManager puts "Display Fail: " in front of
// the error, and "Load Fail: " for the load report above.
void FirebaseManager::ads_inter_fail(const std::string& errormsg) {
  if (IsReleaseBuild()) Send("ads_inter_fail", {Str("errormsg", errormsg)});
}
void FirebaseManager::ads_mrecs_click() {
  if (IsReleaseBuild()) Send("ads_mrecs_click");
}
void FirebaseManager::ads_mrecs_show() {
  if (IsReleaseBuild()) Send("ads_mrecs_show");
}
// Receives the text of the exception thrown while MaxManager was showing the MREC view.
void FirebaseManager::ads_mrecs_fail(const std::string& errormsg) {
  if (IsReleaseBuild()) Send("ads_mrecs_fail", {Str("errormsg", errormsg)});
}

void FirebaseManager::Level_Start(const std::string& level_id, const std::string& level_retry) {
  if (IsDevelopment()) return;
  Send("level_start", {Str("level_id", level_id), Str("level_retry", level_retry)});
}
// Sent for wins and losses alike, with result "win" or "lose"; Level_Win or Level_Fail then
// repeats the same figures under its own event name.
void FirebaseManager::Level_End(const std::string& level_id, const std::string& level_retry,
                                const std::string& ingame_duration, const std::string& result) {
  if (IsDevelopment()) return;
  Send("level_end", {Str("level_id", level_id), Str("level_retry", level_retry),
                     Str("ingame_duration", ingame_duration), Str("result", result)});
}
void FirebaseManager::Level_Win(const std::string& level_id, const std::string& level_retry,
                                const std::string& ingame_duration) {
  if (IsDevelopment()) return;
  Send("level_win",
       {Str("level_id", level_id), Str("level_retry", level_retry), Str("ingame_duration", ingame_duration)});
}
void FirebaseManager::Level_Fail(const std::string& level_id, const std::string& level_retry,
                                 const std::string& ingame_duration) {
  if (IsDevelopment()) return;
  Send("level_fail",
       {Str("level_id", level_id), Str("level_retry", level_retry), Str("ingame_duration", ingame_duration)});
}

// Sends one paid impression to three places. Each has its own try block, so a failure in one is
// logged and the others still get the impression.
void FirebaseManager::ADS_RevenuePain(const ImpressionData& data) {
  if (!IsReleaseBuild()) return;
  const auto params = ImpressionParameters(data);
  try {
    Analytics::Get().LogEvent("ad_impression", params);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ADS_RevenuePain:") + e.what());
  }
  try {
    Analytics::Get().LogEvent("ad_impression_zef", params);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ad_impression_zef:") + e.what());
  }
  try {
    const GameSettings& cfg = Settings();
    // The attribution record uses the mediation platform's display name, while the analytics
    // events above use mediationPlatformName; the two settings may differ. Revenue goes in twice,
    // as a number in amount and as text among the extras.
    AdRevenueRecord r;
    r.network = data.NetworkName;
    r.mediation = cfg.mediationPlatformDisplayName;
    r.amount = data.Revenue;
    r.currency = "USD";
    r.extra = {{"ad_platform", cfg.mediationPlatformDisplayName},
               {"ad_source", data.NetworkName},
               {"ad_unit_name", data.AdUnitIdentifier},
               {"ad_format", data.AdFormat},
               {"placement", data.Placement},
               {"value", DumpCompact(Json(data.Revenue))},  // the shortest text that reads back the same
               {"currency", "USD"}};
    Attribution::Get().LogAdRevenue(r);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ADS_RevenuePain:") + e.what());
  }
}

// Applies no guard itself; StartGame_UserProperty checks before calling. Errors are swallowed per
// key, so one rejected property does not stop those after it.
void FirebaseManager::OnSetProperty(const std::string& key, const std::string& value) {
  try {
    Analytics::Get().SetUserProperty(key, value);
  } catch (const std::exception&) {
    Log::Error("Lỗi OnSetProperty: " + key);
  }
}

void FirebaseManager::StartGame_UserProperty() {
  if (!IsReleaseBuild()) return;
  try {
    GameSave* s = Record();
    // Thrown only to reach the log line below; without a record no property is set.
    if (!s) throw std::runtime_error("no save record");
    OnSetProperty("days_played", s->daysPlayed);
    OnSetProperty("paying_type", s->amountRewardWatched);
    OnSetProperty("level_played", s->allLevelWin);
    OnSetProperty("session_start", s->totalSession);
    // A new record counts its first day as day 1 (the day count is of days
    // played, this one included), so the first day is 1, never 0.
    if (s->daysPlayed == 1) OnSetProperty("level_played_1stday", s->allLevelWin);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi StartGame_UserProperty:") + e.what());
  }
}

// ----- remote configuration ------------------------------------------------------

void FirebaseManager::Init() { StartCoroutine(IEInit()); }

// The flag must go up before the check starts, or the wait below would pass at once and the check
// would look failed.
Coroutine FirebaseManager::IEInit() {
  firebaseIniting = true;
  CheckFireBase();
  co_await WaitUntil([this] { return !firebaseIniting; });
  // When the check failed, nothing is fetched and both is_remote_config flags stay as they were,
  // so anyone waiting on is_remote_config_done needs a time limit of their own.
  if (fireBaseReady)
    Fetch();
  else
    Log::Error("Ko khởi tạo đc Firebase");
}

void FirebaseManager::CheckFireBase() {
  try {
    const bool available = Analytics::Get().CheckDependencies();
    // The check answers on the client's schedule: never inside this call.
    StartCoroutine(IECheckDependencies(available));
  } catch (const std::exception& e) {
    // Releases the wait in IEInit; fireBaseReady is left false, so IEInit logs the failure instead
    // of fetching.
    firebaseIniting = false;
    Log::Error(std::string("Lỗi CheckFireBase:") + e.what());
  }
}

Coroutine FirebaseManager::IECheckDependencies(bool available) {
  co_await NextFrame();
  // There is no suspension between clearing this flag and setting fireBaseReady, so IEInit cannot
  // resume in between and read a stale result.
  firebaseIniting = false;
  if (available) {
    fireBaseReady = true;
    Log::Info("Đã khởi tạo đc Firebase");
  } else {
    Log::Error(Format("Lỗi dependencies của Firebase: {0}", {"Unavailable"}));
  }
}

// Passes a handler that does nothing rather than an empty one, because fetch calls its handler
// without testing it and calling an empty std::function throws.
void FirebaseManager::Fetch() {
  fetch([](bool) {});
}

void FirebaseManager::fetch(std::function<void(bool)> completionHandler) {
  try {
    Analytics::Get().SetLogLevel(kLogLevelDebug);
    RemoteConfigClient& rc = RemoteConfig::Get();
    rc.SetConfigSettings(rc.configSettings());
    // The answer may arrive after the manager is destroyed, so the callback holds a Ref and asks
    // it again instead of capturing this.
    Ref<FirebaseManager> self(this);
    rc.FetchAsync(0, [self, completionHandler](RemoteFetchStatus status, const std::string& error) {
      FirebaseManager* fb = self.get();
      if (!fb) return;  // the manager went with its app
      RemoteConfigClient& client = RemoteConfig::Get();
      if (status != RemoteFetchStatus::Completed) {
        fb->is_remote_config_done = true;
        Log::Error("fetchTask Firebase Fail");
        if (!error.empty()) Log::Error("Remote config: " + error);
        fb->is_remote_config_success = false;
        completionHandler(false);
        return;
      }
      // Done means the request was answered, not that values are usable. After an empty answer
      // this is already true while the later looks are still pending and success is undecided.
      fb->is_remote_config_done = true;
      Log::Info("fetchTask Firebase Commplete");
      // The local client turns values active at once, so the count below is what the game can read now.
      client.ActivateAsync();
      Log::Info("RemoteConfig count0s_" + std::to_string(client.allValues().size()));
      if (!client.allValues().empty()) {
        fb->RefrectProperties();
        // True says that values arrived; whether they reached the switches is what
        // is_remote_config_success tells.
        completionHandler(true);
        return;
      }
      fb->LookAgain(1, completionHandler);
    });
  } catch (const std::exception& e) {
    is_remote_config_done = true;
    Log::Error(std::string("Lỗi fetch:") + e.what());
  }
}

// The delays add up: look 1 waits 0.5 s and, if there is still nothing, schedules look 2 after
// another 1.5 s, which makes the 2 s named in the log. Look 2 schedules nothing further, so the
// chain ends there and the handler is called once.
void FirebaseManager::LookAgain(int look, std::function<void(bool)> completionHandler) {
  Timer::Schedule(this, look == 1 ? kSecondLook : kThirdLook, [this, look, completionHandler] {
    const std::size_t n = RemoteConfig::Get().allValues().size();
    Log::Info(std::string(look == 1 ? "RemoteConfig count0.5s_" : "RemoteConfig count2s_") + std::to_string(n));
    if (n > 0) {
      RefrectProperties();
      completionHandler(true);
    } else if (look == 1) {
      LookAgain(2, completionHandler);
    } else {
      Log::Error("fetchTask Firebase Fail");
      is_remote_config_success = false;
      completionHandler(false);
    }
  });
}

void FirebaseManager::RefrectProperties() {
  try {
    const std::size_t n = RemoteConfig::Get().allValues().size();
    Log::Warning("StartGetValue  RemoteConfig:" + std::to_string(n));
    if (n == 0) {
      Log::Error("Lỗi RemoteConfig bị Null");
      return;
    }
    PluginManager* p = PluginManager::instanceOrNull();
    // Goes to the catch below, so the success flag is not raised when there is nowhere to put the
    // values.
    if (!p) throw std::runtime_error("no PluginManager to take the switches");
    // The type of the last argument picks the overload, since a bool& cannot bind to an int64_t or
    // the reverse. Each switch is written as it is read, so an exception midway leaves the earlier
    // ones updated.
    GetValue_RemoteConfig("AOA_FirstOpen", false, p->AOA_FirstOpen);
    GetValue_RemoteConfig("AOA_SessionStart", true, p->AOA_SessionStart);
    GetValue_RemoteConfig("AOA_SwitchApps", true, p->AOA_SwitchApps);
    GetValue_RemoteConfig("AOA_SwitchApps_Seconds", int64_t{15}, p->AOA_SwitchApps_Seconds);
    is_remote_config_success = true;
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi RemoteConfig: ") + e.what());
  }
}

// Writes value in either case, so a key that has no text puts the switch back to its default
// instead of keeping what it held.
void FirebaseManager::GetValue_RemoteConfig(const std::string& key, bool valueDefault, bool& value) {
  const RemoteConfigValue v = RemoteConfig::Get().GetValue(key);
  Log::Warning("RemoteConfig bool: " + key + " = " + v.text);
  value = v.text.empty() ? valueDefault : v.BooleanValue();
}

void FirebaseManager::GetValue_RemoteConfig(const std::string& key, int64_t valueDefault, int64_t& value) {
  const RemoteConfigValue v = RemoteConfig::Get().GetValue(key);
  Log::Warning("RemoteConfig long: " + key + " = " + v.text);
  // Only missing text selects the default. A remote "0" is not empty, so LongValue decides and the
  // default of 15 seconds is not used.
  value = v.text.empty() ? valueDefault : v.LongValue();
}

}  // namespace cf
