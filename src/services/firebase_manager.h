// FirebaseManager: every analytics event the game sends, with its name, its
// typed parameters and the guard that suppresses it; plus the bridge that
// hands paid ad impressions to analytics and attribution.
//
// Two guards exist. "Release" means neither a debug build nor the
// development environment; most events need it. The level, checkpoint and
// ad-reward events only need "not in development", so a debug build shown to
// testers still reports play. Both switches are plain statics so tests pick
// the mode they need: isDebugBuild (set for our Debug builds) and
// Device::isDevelopment (a debug build or --dev).
//
// Events go to the analytics client of platform/ (Analytics::Get()); no game
// rule depends on their outcome. The record fields it reads come from the
// DataManager; with none, an event that needs them is skipped.
#pragma once

#include <cstdint>
#include <string>

#include "core/singleton.h"
#include "platform/analytics.h"
#include "services/impression_data.h"

namespace cf {

class FirebaseManager : public Singleton<FirebaseManager> {
 public:
  static bool isDebugBuild;
  static bool IsReleaseBuild();
  static bool IsDevelopment();
  // Levels above this send no checkpoints.
  static constexpr int kLastCheckpointLevel = 60;

  void Start() override;

  void session_start();
  void earn_virtual_currency(const std::string& virtual_currency_name, int64_t amount, const std::string& source);
  void spend_virtual_currency(const std::string& virtual_currency_name, int64_t amount, const std::string& item_name);
  void Check_Point_Start(int level);
  void Check_Point_End(int level);
  void Ads_Reward_Click(const std::string& scene, const std::string& button_name);
  void Ads_Reward_Show(const std::string& scene, const std::string& button_name);
  void Ads_Reward_Fail(const std::string& scene, const std::string& button_name, const std::string& error);
  void Ads_Reward_Complete(const std::string& scene, const std::string& button_name);
  void ads_inter_click();
  void ads_inter_load();
  void ads_inter_load_fail(const std::string& errormsg);
  void ads_inter_start_show();
  void ads_inter_displayed();
  void ads_inter_fail(const std::string& errormsg);
  void ads_mrecs_click();
  void ads_mrecs_show();
  void ads_mrecs_fail(const std::string& errormsg);
  void Level_Start(const std::string& level_id, const std::string& level_retry);
  void Level_End(const std::string& level_id, const std::string& level_retry, const std::string& ingame_duration,
                 const std::string& result);
  void Level_Win(const std::string& level_id, const std::string& level_retry, const std::string& ingame_duration);
  void Level_Fail(const std::string& level_id, const std::string& level_retry, const std::string& ingame_duration);
  void ADS_RevenuePain(const ImpressionData& data);

  void StartGame_UserProperty();
  void OnSetProperty(const std::string& key, const std::string& value);
  void OnSetProperty(const std::string& key, int64_t value) { OnSetProperty(key, std::to_string(value)); }

 private:
  static void Send(const char* name, const std::vector<AnalyticsParameter>& params = {});
};

}  // namespace cf
