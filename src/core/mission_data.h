// The daily-mission table (content/missions.json): one row per mission the
// day's set may draw. The first six rows are the fixed missions of the first
// two days of play (rows 0-2 on day one, 3-5 on day two), so the loader
// insists on at least six sound rows.
#pragma once

#include <string>
#include <vector>

#include "core/content_report.h"

namespace cf {

struct Mission {
  int id = 0;               // the mission event that counts it (1..6)
  std::string missionDes;   // the description shown in the popup
  int rewardBrick = 0;      // carried by the table; claims pay fixed amounts
  int progressMission = 0;  // the target count
};

struct MissionData {
  std::vector<Mission> missions;
};

inline constexpr int kMissionEventFirst = 1;
inline constexpr int kMissionEventLast = 6;
inline constexpr std::size_t kFixedMissionRows = 6;

// Loads and validates a mission table; bad rows are reported and left out.
MissionData LoadMissionData(const std::string& path, ContentReport& report);
// The game's table, loaded once from the content folder.
const MissionData& GameMissionData();

}  // namespace cf
