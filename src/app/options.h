// The command line of `crowdforge`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cf {

struct AppOptions {
  bool headless = false;
  bool offscreen = false;
  bool dev = false;
  bool help = false;
  bool version = false;
  bool checkContent = false;
  bool bot = false;
  bool botNoMerge = false;
  bool botFrameStats = false;
  std::string botLevels;  // "A-B"
  std::string dataDir;
  std::string settingsFile;
  std::string scriptFile;  // "-" for standard input
  std::string clockIso;
  std::optional<uint64_t> seed;
};

// Parses argv; on failure returns nullopt and sets `error` to what is wrong.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
std::string VersionText();

}  // namespace cf
