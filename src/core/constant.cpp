#include "core/constant.h"

namespace cf {

std::string_view CurrencyName(Currency c) {
  switch (c) {
    case Currency::Gold:
      return "Gold";
    case Currency::Brick:
      return "Brick";
    default:
      return "";
  }
}

}  // namespace cf
