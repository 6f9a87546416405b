// The driver's answer to the first-run consent question: it waits until one
// of the two panels is up and taps its button through the UI, as a player
// would, so scripts from a fresh save read "consent yes" where a player taps.
#include "app/consent_commands.h"

#include <cmath>

#include "app/driver.h"
#include "services/cdpr_ccpa.h"

namespace cf {
namespace {

// A panel is up once it is shown and its content has moved in from below the screen.
bool PanelUp() {
  CDPR_CCPA* c = CDPR_CCPA::instanceOrNull();
  if (!c) return false;
  auto up = [](const Ref<GameObject>& p, const Ref<RectTransform>& content) {
    return p && p->activeInHierarchy() && content && std::abs(content->anchoredPosition.y) < 1.0f;
  };
  return up(c->GDPR, c->transContentGDPR) || up(c->CCPA, c->transContentCCPA);
}

}  // namespace

void RegisterConsentDriverCommands() {
  Driver::RegisterCommand("consent", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() < 2 || a.size() > 3 || (a[1] != "yes" && a[1] != "no")) {
      error = "usage: consent yes|no [TIMEOUT]";
      return false;
    }
    double timeout = 15;
    if (a.size() == 3) {
      if (std::string why = Driver::ParseNumber(a[2], 0, Driver::kMaxSeconds, timeout); !why.empty()) {
        error = "consent: " + why + " (a timeout in seconds)";
        return false;
      }
    }
    if (!d.AdvanceUntil(PanelUp, timeout)) {
      error = "no consent panel appeared within " + (a.size() == 3 ? a[2] : std::string("15")) + " s";
      return false;
    }
    return d.Execute(a[1] == "yes" ? "tap Btn_Agree" : "tap BtnNoThanks", error);
  });
}

}  // namespace cf
