// The balance picture the bots draw: `crowdforge --bot --report FILE.svg`
// (the normal campaign) and `--bot --challenge --report FILE.svg` (stages
// reached per army). A plain SVG a designer opens in any browser: one panel
// per curve, values on labelled axes, no scripts.
#pragma once

#include <string>
#include <vector>

namespace cf {

struct CampaignPoint {
  int level = 0;
  bool won = false;
  int crowd = 0;
  long long power = 0;
  long long enemy = 0;
  long long gold = 0;
};

struct ChallengePoint {
  int board = 0;  // soldier level of the full board
  int stages = 0;
  long long gold = 0;
  int bricks = 0;
};

// Reads the normal bot's lines ("level N: won crowd=C power=P enemy=E gold=G time=T").
std::vector<CampaignPoint> ParseCampaignLines(const std::string& text);
std::string CampaignSvg(const std::vector<CampaignPoint>& points);
std::string ChallengeSvg(const std::vector<ChallengePoint>& points, int level);
// Writes `svg` to `path`; false with the reason.
bool WriteReport(const std::string& path, const std::string& svg, std::string& error);

}  // namespace cf
