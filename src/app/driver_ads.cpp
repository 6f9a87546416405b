/*
 * Links scripts to the local ad network: a command presets the outcome of the next full-screen
 * advertisement, and a wait note explains an `until` that timed out behind an open one. Both look
 * up the active network on each call and cope with there being none.
 */
#include "app/driver_ads.h"

#include <map>

#include "app/driver.h"
#include "platform/local_ad_network.h"

namespace cf {

void RegisterAdDriverCommands() {
  Driver::RegisterCommand("ad", [](Driver&, const Driver::Args& a, std::string& error) {
    static const std::map<std::string, AdOutcome> kOutcomes = {{"granted", AdOutcome::Granted},
                                                               {"closed", AdOutcome::Closed},
                                                               {"unavailable", AdOutcome::Unavailable},
                                                               {"display-fail", AdOutcome::DisplayFail}};
    // A wrong word count and an unknown word both end as end(), so one usage message serves both,
    // and a[1] is read only when it exists.
    auto it = a.size() == 2 ? kOutcomes.find(a[1]) : kOutcomes.end();
    if (it == kOutcomes.end()) {
      error = "usage: ad granted|closed|unavailable|display-fail";
      return false;
    }
    LocalAdNetwork* n = LocalAdNetwork::Active();
    if (!n) {
      error = "the installed ad client is not the local ad network";
      return false;
    }
    n->SetNextOutcome(it->second);
    return true;
  });
  // Unscripted, the advertisement screen waits for its close button like a
  // viewer would: a wait that runs out behind it says so.
  Driver::RegisterWaitNote([]() -> std::string {
    LocalAdNetwork* n = LocalAdNetwork::Active();
    // An empty note is left out of the timeout message.
    if (!n || !n->isShowingFullScreen()) return "";
    return std::string(n->showingAppOpen() ? "an app-open" : "an") +
           " advertisement is showing: script `ad closed` (or `ad granted`) before it, or `tap AdCloseButton`";
  });
}

}  // namespace cf
