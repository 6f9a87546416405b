// What the fuzz targets share: logging muted, the input as text, and a file
// holding it for loaders that read from a path (one file per process).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace cf::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

inline const std::string& InputPath() {
  static const std::string path = "/tmp/cf_fuzz_input_" + std::to_string(::getpid()) + ".json";
  return path;
}

inline const std::string& AsFile(std::string_view text) {
  std::FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return InputPath();
}

}  // namespace cf::fuzz

#define CF_FUZZ_INIT                                                 \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {               \
    cf::Log::SetEcho(false);                                         \
    std::atexit([] { std::remove(cf::fuzz::InputPath().c_str()); }); \
    return 0;                                                        \
  }
