/*
 * Gives a currency its name; an unlisted value such as 7 gives "7".
 */
#include "core/constant.h"

namespace cf {

std::string CurrencyName(Currency c) {
  switch (c) {
    case Currency::None:
      return "None";
    case Currency::Gold:
      return "Gold";
    case Currency::Brick:
      return "Brick";
  }
  return std::to_string(int(c));
}

}  // namespace cf
