// libFuzzer target: the save store file (store.json) as the folder store opens it.
// Whatever the text, it is read or refused with a reason; never a crash, a
// hang or memory without end.
#include <cstdlib>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/file_store.h"

using namespace cf;

CF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  // A store file as the folder store reads it at start-up.
  static const std::string dir = "/tmp/cf_fuzz_store_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  if (std::FILE* f = std::fopen((dir + "/store.json").c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string error;
  if (auto s = FolderStore::Open(dir, error)) (void)s->GetString("GameSave");
  std::filesystem::remove_all(dir);
  return 0;
}
