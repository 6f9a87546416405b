#include "services/firebase_manager.h"

#include "core/data_manager.h"
#include "core/game_settings.h"
#include "platform/device.h"
#include "platform/log.h"

namespace cf {

#ifdef NDEBUG
bool FirebaseManager::isDebugBuild = false;
#else
bool FirebaseManager::isDebugBuild = true;
#endif

namespace {

using P = std::vector<AnalyticsParameter>;

AnalyticsParameter Str(const char* name, const std::string& v) { return {name, AnalyticsValue(v)}; }
AnalyticsParameter Int(const char* name, int64_t v) { return {name, AnalyticsValue(v)}; }

GameSave* Record() {
  DataManager* dm = DataManager::ins();
  return dm ? dm->gameSave.get() : nullptr;
}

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

bool FirebaseManager::IsReleaseBuild() { return !isDebugBuild && !Device::isDevelopment; }
bool FirebaseManager::IsDevelopment() { return Device::isDevelopment; }

void FirebaseManager::Send(const char* name, const std::vector<AnalyticsParameter>& params) {
  try {
    Analytics::Get().LogEvent(name, params);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi ") + name + ": " + e.what());
  }
}

void FirebaseManager::Start() {
  // Once per client: a later copy of the manager (a duplicate on its way out) starts nothing.
  if (Attribution::Get().adRevenueStarted()) return;
  Attribution::Get().StartAdRevenue();
}

void FirebaseManager::session_start() {
  if (!IsReleaseBuild()) return;
  GameSave* s = Record();
  if (!s) return;
  if (s->totalSession == 0) Send("first_open_detail");
  if (s->totalSession <= 4) Send("session_start_detail", {Int("session_start", s->totalSession)});
}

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

void FirebaseManager::Check_Point_Start(int level) {
  if (IsDevelopment() || level > kLastCheckpointLevel) return;
  GameSave* s = Record();
  if (!s || !s->triggerCheckPoint) return;
  Send(("checkpoint_start_" + std::to_string(level)).c_str(), {Str("level", std::to_string(level))});
  s->triggerCheckPoint = false;
}

void FirebaseManager::Check_Point_End(int level) {
  if (IsDevelopment() || level > kLastCheckpointLevel) return;
  Send(("checkpoint_end_" + std::to_string(level)).c_str(), {Str("level", std::to_string(level))});
  if (GameSave* s = Record()) s->triggerCheckPoint = true;
}

void FirebaseManager::Ads_Reward_Click(const std::string& scene, const std::string& button_name) {
  if (IsDevelopment()) return;
  Send("ads_reward_click", {Str("scene", scene), Str("button_name", button_name)});
}
void FirebaseManager::Ads_Reward_Show(const std::string& scene, const std::string& button_name) {
  if (IsDevelopment()) return;
  Send("ads_reward_show", {Str("scene", scene), Str("button_name", button_name)});
}
void FirebaseManager::Ads_Reward_Fail(const std::string& scene, const std::string& button_name,
                                      const std::string& error) {
  if (IsDevelopment()) return;
  Send("ads_reward_fail", {Str("scene", scene), Str("button_name", button_name), Str("error", error)});
}
void FirebaseManager::Ads_Reward_Complete(const std::string& scene, const std::string& button_name) {
  if (IsDevelopment()) return;
  Send("ads_reward_complete", {Str("scene", scene), Str("button_name", button_name)});
}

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
void FirebaseManager::ads_inter_fail(const std::string& errormsg) {
  if (IsReleaseBuild()) Send("ads_inter_fail", {Str("errormsg", errormsg)});
}
void FirebaseManager::ads_mrecs_click() {
  if (IsReleaseBuild()) Send("ads_mrecs_click");
}
void FirebaseManager::ads_mrecs_show() {
  if (IsReleaseBuild()) Send("ads_mrecs_show");
}
void FirebaseManager::ads_mrecs_fail(const std::string& errormsg) {
  if (IsReleaseBuild()) Send("ads_mrecs_fail", {Str("errormsg", errormsg)});
}

void FirebaseManager::Level_Start(const std::string& level_id, const std::string& level_retry) {
  if (IsDevelopment()) return;
  Send("level_start", {Str("level_id", level_id), Str("level_retry", level_retry)});
}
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
    if (!s) throw std::runtime_error("no save record");
    OnSetProperty("days_played", s->daysPlayed);
    OnSetProperty("paying_type", s->amountRewardWatched);
    OnSetProperty("level_played", s->allLevelWin);
    OnSetProperty("session_start", s->totalSession);
    if (s->daysPlayed == 0) OnSetProperty("level_played_1stday", s->allLevelWin);
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi StartGame_UserProperty:") + e.what());
  }
}

}  // namespace cf
