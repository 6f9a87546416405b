/*
 * Turns game moments into attribution events, all sent through Send. Some calls add a second event
 * with the number in its name, for early sessions, early ads and certain levels. Nothing is
 * counted here: the caller passes the ad and level numbers, and the session total is read from the
 * save.
 */
#include "services/appsflyer_event_register.h"

#include <map>

#include "core/data_manager.h"
#include "platform/analytics.h"
#include "platform/log.h"

namespace cf {
namespace {

// A failure in the attribution library is logged and goes no further, so a caller's own work
// continues and a numbered follow-up event is still tried.
void Send(const std::string& name, const std::map<std::string, std::string>& values = {}) {
  try {
    Attribution::Get().SendEvent(name, values);
  } catch (const std::exception& e) {
    Log::Error("Lỗi " + name + ": " + e.what());
  }
}

}  // namespace

// Level 2 gives 1, and 6, 11 and so on up to 46 give the level before them: 11 % 5 is 1, so 11
// gives 10. Level 7 gives -1, and so does level 1, which lies below the range.
int AppsflyerEventRegister::LevelMilestone(int level) {
  if (level == 2) return 1;
  if (level == 51) return 51;
  if (level >= 6 && level <= 46 && level % 5 == 1) return level - 1;
  return -1;
}

void AppsflyerEventRegister::af_Session_Start() {
  DataManager* dm = DataManager::ins();
  if (!dm || !dm->gameSave) return;
  const int total = dm->gameSave->totalSession;
  Send("af_session_start", {{"session_start", std::to_string(total)}});
  // The name counts from one while the total counts from zero: a total of 0 sends session_start_1,
  // 4 sends session_start_5, and 5 sends no numbered event.
  if (total <= kLastNumberedSession) Send("session_start_" + std::to_string(total + 1));
}

void AppsflyerEventRegister::af_Level_Achived(int level, int level_retry, int ingame_duration, int session_start) {
  Send("af_level_achieved", {{"af_level", std::to_string(level)},
                             {"af_level_retry", std::to_string(level_retry)},
                             {"af_ingame_duration", std::to_string(ingame_duration)},
                             {"af_session_start", std::to_string(session_start)}});
  if (int n = LevelMilestone(level); n > 0) Send("level_completed_" + std::to_string(n));
}

void AppsflyerEventRegister::af_inters_ad_eligible() { Send("af_inters_ad_eligible"); }
void AppsflyerEventRegister::af_inters_api_called() { Send("af_inters_api_called"); }
void AppsflyerEventRegister::af_inters_displayed(int amount) {
  Send("af_inters_displayed");
  // The limit is inclusive: the 15th ad still sends inter_ad_displayed_15, the 16th only the plain
  // event.
  if (amount <= kLastNumberedAd) Send("inter_ad_displayed_" + std::to_string(amount));
}
void AppsflyerEventRegister::af_rewarded_ad_eligible() { Send("af_rewarded_ad_eligible"); }
void AppsflyerEventRegister::af_rewarded_api_called() { Send("af_rewarded_api_called"); }
void AppsflyerEventRegister::af_rewarded_displayed(int amount) {
  Send("af_rewarded_displayed");
  if (amount <= kLastNumberedAd) Send("rw_ad_displayed_" + std::to_string(amount));
}
void AppsflyerEventRegister::af_rewarded_ad_completed() { Send("af_rewarded_ad_completed"); }

}  // namespace cf
