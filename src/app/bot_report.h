// The balance picture the bots draw: `crowdforge --bot --report FILE.svg`
// (the normal campaign: power against enemy strength, gold earned and spent
// per level, the balance, the crowd) and `--bot --challenge --report
// FILE.svg` (stages reached per army, what a run pays). A plain SVG a designer opens in any browser: one panel
// per curve, values on labelled axes, no scripts.
#pragma once

#include <string>
#include <vector>

namespace cf {

struct BotAttempt;

struct CampaignPoint {
  int level = 0;
  bool won = false;
  int crowd = 0;
  long long power = 0;
  long long enemy = 0;
  long long gold = 0;               // balance after the level
  long long earned = 0, spent = 0;  // in the level, over all its attempts
};

struct ChallengePoint {
  int board = 0;  // soldier level of the full board
  int stages = 0;
  long long gold = 0;
  int bricks = 0;
};

// One point per level: its last attempt, with the gold earned and spent
// over all its attempts (a lost try's purchases were spent on that level).
std::vector<CampaignPoint> CampaignPoints(const std::vector<BotAttempt>& attempts);
std::string CampaignSvg(const std::vector<CampaignPoint>& points);
// `level`: the normal-mode level the battles start at; the gold panel marks
// what two and three of its wins pay, the band a run is meant to sit in.
std::string ChallengeSvg(const std::vector<ChallengePoint>& points, int level);
// Writes `svg` to `path`; false with the reason.
bool WriteReport(const std::string& path, const std::string& svg, std::string& error);

}  // namespace cf
