// The autoplay bot: `crowdforge --bot [--levels A-B] [--seed N] [--no-merge]`.
//
// It plays the normal levels headless, as fast as frames can be stepped,
// from a fresh save kept in memory, the way a sensible player would: it
// answers the first-start questions, presses Start, steers the crowd toward
// the better gate of each pair and away from the hazards ahead (reading the
// road objects in front of the crowd, steering through Player::Steer with
// the game's own bound), buys what it can afford on the arena (free credits,
// then gold; never a rewarded ad), merges equal soldiers by dragging them
// with the finger path the board answers, presses Fight, takes the
// no-thanks gold, opens the lucky box with its free keys, closes the
// interstitials, and goes on. A lost level is retried with the game's own
// retry, up to `maxTries` attempts.
//
// Steering: every frame it reads the road objects ahead of the crowd in the
// Player's frame (gates, kill boxes and holes, moving traps sampled along
// their authored motion, barrel pairs with their reach, cages, free
// soldiers, keys), scores each lateral place the steering bound allows by
// what the crowd would gain and lose on its way there at a finger's pace
// (the first soldier to reach a gate row picks its panel; a soldier counts
// for every hazard it would sweep across), and steps toward the best place.
// A retry gives harm a wider berth and looks less far ahead.
// CF_BOT_TRACE=1 prints its decisions to standard error.
//
// Every button is pressed through the driver's `tap` (the UI's routing, as
// a finger would), so the bot presses only what is on screen and
// interactable. Levels before the reported range are played too (a player
// of that progress has the army of the levels before), silently.
//
// With --frame-stats it also times every frame (its thread CPU time: the
// work of World::Step and the headless backend, not the scheduler's
// preemptions on a busy machine) and prints, after each
// level's last attempt and for the whole run,
//   frame-stats level N: frames F mean M ms p99 P ms worst W ms | loads L max X ms
//   frame-stats all: ...
// where load frames (a scene built, and the frame after, whose Start()s
// build the level) are counted apart from play frames.
//
// One line per attempt of a level in range:
//   level N: won|lost crowd=C power=P enemy=E gold=G time=T
// crowd at the arena, army power (sum of health x damage of the player's
// units at Fight), the enemy army's total health, gold after the level,
// game seconds of the attempt.
//
// It also keeps, per attempt, the gold earned and the gold spent apart
// (every rise and fall of the balance from one frame to the next, from the
// attempt's start until the next level loads: buying soldiers is spent, the
// end popup and the lucky box are earned); the --report picture draws them,
// the lines above leave them out.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cf {

struct BotOptions {
  int firstLevel = 1;
  int lastLevel = 0;  // 0: the last level of the table
  uint64_t seed = 1;
  bool merge = true;
  int maxTries = 5;
  bool frameStats = false;   // --frame-stats: World::Step times, see FrameStats
  std::string settingsFile;  // --settings: entries over content/settings.json
};

struct BotAttempt {
  int level = 0;
  bool won = false;
  int crowd = 0;
  long long power = 0;
  int enemy = 0;
  int gold = 0;
  double seconds = 0;
  long long earned = 0, spent = 0;  // gold, both counted upward
};

// "A-B" or "N" to a range; nullopt with `error` set when malformed.
std::optional<std::pair<int, int>> ParseLevelRange(const std::string& text, std::string& error);
std::string FormatBotLine(const BotAttempt& a);

// This thread's CPU time in milliseconds (what --frame-stats times a frame by).
double ThreadCpuMs();

// Frame times of a stretch of play, play frames and load frames apart.
class FrameStats {
 public:
  void Add(double ms, bool load) { (load ? loads_ : play_).push_back(ms); }
  void Merge(const FrameStats& o);
  void Clear() { play_.clear(), loads_.clear(); }
  bool empty() const { return play_.empty() && loads_.empty(); }
  // "frames F mean M ms p99 P ms worst W ms | loads L max X ms"
  std::string Format() const;

 private:
  std::vector<double> play_, loads_;
};

// Plays and prints; the exit code: 0 every level in range won within its
// tries, 1 a level given up on (or the game could not be played).
// `attempts` (when given) gets every attempt played in range.
int RunBot(const BotOptions& options, std::ostream& out, std::ostream& err,
           std::vector<BotAttempt>* attempts = nullptr);

}  // namespace cf
