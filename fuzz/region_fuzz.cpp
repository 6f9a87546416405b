// libFuzzer target: the region lookup's reply.
// Whatever the text, it is read or refused with a reason; never a crash, a
// hang or memory without end.
#include <cstdlib>

#include "fuzz_support.h"
#include "services/cdpr_ccpa.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  std::string why;
  ReadRegionReply(text, why);
  return 0;
}
