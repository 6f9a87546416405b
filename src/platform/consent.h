// The player's answer to the data-processing question, as every outside
// service must honour it before data leaves the device.
//
// The answer is asked by the consent popup; until it is settled, and after a
// refusal, nothing is shared: the analytics and attribution entries
// (Analytics::Get(), Attribution::Get()) keep each event in the local log
// only, and every advertisement request a client makes is marked
// non-personalised. The gate sits here, under the clients, so no caller can
// forget it: a new event or a new ad format is covered without a check of its
// own. A fresh process starts unsettled.
#pragma once

namespace cf {

enum class ConsentState { Unsettled, Granted, Refused };

const char* ConsentStateName(ConsentState s);

class DataConsent {
 public:
  static ConsentState state();
  // Logs a change of answer.
  static void Set(ConsentState s);
  // Events may leave the device.
  static bool sharingAllowed() { return state() == ConsentState::Granted; }
  // Ad requests may be personalised.
  static bool personalisedAdsAllowed() { return state() == ConsentState::Granted; }
  static void Reset() { Set(ConsentState::Unsettled); }
};

}  // namespace cf
