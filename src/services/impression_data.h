// ImpressionData: one paid advertisement impression, filled by the ad
// manager and handed to FirebaseManager.ADS_RevenuePain.
#pragma once

#include <string>

namespace cf {

struct ImpressionData {
  std::string CountryCode;
  std::string NetworkName;  // the ad network that served the ad
  std::string AdUnitIdentifier;
  std::string Placement;
  double Revenue = 0;  // US dollars
  std::string AdFormat;
};

}  // namespace cf
