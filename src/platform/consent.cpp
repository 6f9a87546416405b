/*
 * Holds the consent answer in one variable for the whole process, unsettled until Set changes it.
 */
#include "platform/consent.h"

#include <string>

#include "platform/log.h"

namespace cf {
namespace {
ConsentState g_state = ConsentState::Unsettled;
}

const char* ConsentStateName(ConsentState s) {
  switch (s) {
    case ConsentState::Unsettled:
      return "unsettled";
    case ConsentState::Granted:
      return "granted";
    case ConsentState::Refused:
      return "refused";
  }
  return "unknown";
}

ConsentState DataConsent::state() { return g_state; }

void DataConsent::Set(ConsentState s) {
  // Repeating the current answer logs nothing, so a Reset while unsettled is silent.
  if (s == g_state) return;
  g_state = s;
  Log::Info(std::string("Data consent: ") + ConsentStateName(s));
}

}  // namespace cf
