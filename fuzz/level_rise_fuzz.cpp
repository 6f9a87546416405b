// libFuzzer target: the level-rise milestones (content/level_rise.json).
// Whatever the text, the loader answers with a table or with problems that
// name the file; it never crashes, hangs or runs out of memory.
#include <cstdlib>

#include "core/content_report.h"
#include "fuzz_support.h"
#include "meta/meta_popups.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  ContentReport r{"content/level_rise.json", {}};
  LoadLevelRise(fuzz::AsFile(text), r);
  return 0;
}
