// libFuzzer target: the remote-configuration document (a fetched body or the offline file).
// Whatever the text, the loader answers with a table or with problems that
// name the file; it never crashes, hangs or runs out of memory.
#include <cstdlib>
#include <map>

#include "core/content_report.h"
#include "core/game_settings.h"
#include "fuzz_support.h"
#include "platform/remote_config.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  std::map<std::string, std::string> values;
  std::string error;
  LocalRemoteConfigClient::ParseValues(text, values, error);
  ContentReport r{"content/remote_config.json", {}};
  CheckRemoteConfigFile(fuzz::AsFile(text), r);
  return 0;
}
