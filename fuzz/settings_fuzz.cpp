// libFuzzer target: the settings table (content/settings.json, or a --settings override).
// Whatever the text, the loader answers with a table or with problems that
// name the file; it never crashes, hangs or runs out of memory.
#include <cstdlib>

#include "core/content_report.h"
#include "core/game_settings.h"
#include "fuzz_support.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  ContentReport r{"content/settings.json", {}};
  LoadGameSettings(fuzz::AsFile(text), "", r);
  return 0;
}
