// libFuzzer target: the sound table (content/sounds.json): the synthesiser's bank and the game's sound rules.
// Whatever the text, the loader answers with a table or with problems that
// name the file; it never crashes, hangs or runs out of memory.
#include <cstdlib>

#include "core/content_report.h"
#include "fuzz_support.h"
#include "platform/audio.h"
#include "platform/sound_bank.h"
#include "presentation/sound_manager.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::string& path = fuzz::AsFile(text);
  SoundBank::LoadFile(path, "content/sounds.json");
  ContentReport r{"content/sounds.json", {}};
  LoadSoundTable(path, r);
  AudioClips::Clear();
  return 0;
}
