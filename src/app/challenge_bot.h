// The challenge bot: `crowdforge --bot --challenge [--battles N] [--board L]
// [--level N] [--seed N]`.
//
// It boots the game headless on a fixed day, saves the army (a full board
// of level-L soldiers, or the fresh save's), enters the challenge from the
// main scene, and plays as a careful player who never watches an
// advertisement: it drags its strongest shooter to the middle lane (where
// the big bosses walk) and the next two beside it, takes upgrades by a
// simple priority (double shot, damage, attack speed, the wall when it is
// low, critical hits, gold), uses held snow storms when a boss comes and
// held meteors on a crowded field, closes interstitials, and at the loss
// takes the plain gold back to the main scene.
//
// One line per stage passed and one per battle:
//   challenge stage N: passed wall=W time=T
//   challenge: stages=S wall=0 time=T gold=G bricks=B
// A battle still holding after an hour of game time is quit (and says so).
// gold and bricks are what the battle paid (kills, stages, the loss popup).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace cf {

struct ChallengeBotOptions {
  uint64_t seed = 1;
  int battles = 1;
  int board = 0;   // 0: the save's army
  int level = 10;  // the normal-mode level (the stage the challenge starts on follows it)
  std::string settingsFile;
  std::string reportFile;  // an SVG of the stages reached (empty: none)
};

struct ChallengeBattleResult {
  int stages = 0;
  double seconds = 0;
  int gold = 0, bricks = 0;
  int wall = 0;       // left at the end (0 after a loss)
  bool quit = false;  // still holding after an hour of game time: quit
};

// Plays and prints; `results` (when given) gets one entry per battle. 0 when
// every battle ran to its loss, 1 when the game could not be played.
int RunChallengeBot(const ChallengeBotOptions& options, std::ostream& out, std::ostream& err,
                    std::vector<ChallengeBattleResult>* results = nullptr);
// --report: one battle per board level 1..10, drawn as stages reached per army.
int RunChallengeReport(const ChallengeBotOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cf
