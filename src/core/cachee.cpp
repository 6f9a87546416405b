#include "core/cachee.h"

#include <cstring>
#include <map>

namespace cf {

const WaitAwaiter& Cachee::GetWFS(float seconds) {
  // Keyed on the exact bit pattern: "one per distinct duration".
  static std::map<uint32_t, WaitAwaiter> waits;
  uint32_t bits;
  std::memcpy(&bits, &seconds, sizeof bits);
  auto it = waits.find(bits);
  if (it == waits.end()) it = waits.emplace(bits, Wait(seconds)).first;
  return it->second;
}

}  // namespace cf
