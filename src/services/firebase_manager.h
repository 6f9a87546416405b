// FirebaseManager: every analytics event the game sends, with its name, its
// typed parameters and the guard that suppresses it; the bridge that hands
// paid ad impressions to analytics and attribution; and the remote switches.
//
// Remote side: Init checks the client's dependencies, then fetches (never
// from cache) and copies the four app-open switches into PluginManager. An
// answer with no values is looked at three times (at once, 0.5 s and 2 s
// later, game time) before the fetch counts as failed. Every key keeps its
// default when absent or empty, and the values are copied before
// is_remote_config_success is set, so whoever sees the flag sees the values.
// A failure of any kind only logs: the start-up stops waiting after 3 s.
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
#include <functional>
#include <string>

#include "core/singleton.h"
#include "platform/analytics.h"
#include "platform/coroutine.h"
#include "services/impression_data.h"

namespace cf {

class FirebaseManager : public Singleton<FirebaseManager> {
 public:
  static bool isDebugBuild;
  static bool IsReleaseBuild();
  static bool IsDevelopment();
  // Levels above this send no checkpoints.
  static constexpr int kLastCheckpointLevel = 60;

  // Remote configuration.
  bool fireBaseReady = false;
  bool firebaseIniting = false;
  bool is_remote_config_done = false;
  bool is_remote_config_success = false;
  // Seconds after the first look at an empty answer for the second and the third.
  static constexpr float kSecondLook = 0.5f;
  static constexpr float kThirdLook = 1.5f;
  // The analytics client's most talkative log level.
  static constexpr int kLogLevelDebug = 0;

  // Reports every level's start and end (LevelStarted, LevelEnded) and
  // sends every AnalyticsEvent a feature announces.
  void Awake() override;
  void Start() override;

  void Init();
  void CheckFireBase();
  void Fetch();
  void fetch(std::function<void(bool)> completionHandler);
  void RefrectProperties();
  void GetValue_RemoteConfig(const std::string& key, bool valueDefault, bool& value);
  void GetValue_RemoteConfig(const std::string& key, int64_t valueDefault, int64_t& value);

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
  Coroutine IEInit();
  Coroutine IECheckDependencies(bool available);
  // The second and third looks at an answer that had no values yet.
  void LookAgain(int look, std::function<void(bool)> completionHandler);
};

}  // namespace cf
