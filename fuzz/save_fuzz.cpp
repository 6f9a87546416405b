// libFuzzer target of the save-record loader: whatever text the store hands
// back, reading never crashes, and a record that was read writes a text that
// reads back as the same record, without warnings, and writes the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_save.h"
#include "platform/log.h"

using namespace cf;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const GameSave fresh(20810, 499450);
  std::string why;
  std::vector<std::string> warnings;
  auto first = ReadGameSave(text, fresh, why, &warnings);
  if (!first) return 0;
  const std::string written = WriteGameSave(*first);
  std::vector<std::string> again;
  auto second = ReadGameSave(written, fresh, why, &again);
  if (!second || !(*second == *first) || !again.empty() || WriteGameSave(*second) != written) {
    std::fprintf(stderr, "round trip differs\ninput:   %.*s\nwritten: %s\n", int(size), text.data(), written.c_str());
    std::abort();
  }
  return 0;
}
