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
  bool verbose = false;  // echo information lines too, not only warnings and errors
  bool bot = false;
  bool botNoMerge = false;
  bool botFrameStats = false;
  std::string botLevels;  // "A-B"
  bool botChallenge = false;  // --challenge: the bot plays the challenge mode
  int botBattles = 1;         // --battles N
  int botBoard = 0;           // --board L: a full board of level-L soldiers (0: the save's)
  std::string botReport;      // --report FILE.svg: the balance picture
  int botLevel = 0;           // --level N: the normal-mode level the challenge is entered at (0: default)
  std::string dataDir;
  std::string settingsFile;
  std::string scriptFile;  // "-" for standard input
  std::string clockIso;
  std::string recordFile;        // --record: the play's replay log goes here
  bool recordInMemory = false;   // the web page: recorded for its debug panel's "save replay"
  std::string replayFile;  // --replay: play this log headless and print the state hash
  std::optional<uint64_t> seed;
};

// Parses argv; on failure returns nullopt and sets `error` to what is wrong.
std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
std::string VersionText();

}  // namespace cf
