// libFuzzer target: the animator controllers (content/animations.json).
// Whatever the text, the loader answers with a table or with problems that
// name the file; it never crashes, hangs or runs out of memory.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/animation.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  ParseAnimatorControllers(text, "content/animations.json");
  return 0;
}
