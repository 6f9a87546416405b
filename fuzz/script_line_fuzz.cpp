// libFuzzer target: a line of a driver script: its words and its number and date arguments.
// Whatever the text, it is read or refused with a reason; never a crash, a
// hang or memory without end.
#include <cstdint>
#include <cstdlib>

#include "app/driver.h"
#include "fuzz_support.h"
#include "platform/device.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  // One line of a driver script: its words, and every word as each kind of argument.
  const std::string line(text);
  for (const std::string& w : SplitCommandLine(line)) {
    double d = 0;
    int64_t i = 0;
    Driver::ParseNumber(w, -1e6, 1e6, d);
    Driver::ParseWhole(w, INT32_MIN, INT32_MAX, i);
    LocalDateTime::ParseIso(w);
  }
  return 0;
}
