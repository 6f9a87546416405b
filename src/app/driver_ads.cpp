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
}

}  // namespace cf
