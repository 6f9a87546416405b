/*
 * Turns the mission file into a table, row by row and in file order. A fault in the file's outer
 * shape returns an empty table, while a fault in one row drops that row and the loop goes on. The
 * game's shared table comes from the same loader.
 */
#include "core/mission_data.h"

namespace cf {

MissionData LoadMissionData(const std::string& path, ContentReport& report) {
  MissionData data;
  Json j = ReadContentJson(path, report);
  if (j.is_null()) return data;
  if (!j.is_object() || !j.contains("missions")) {
    report.Fail("missions", "missing: the table is an object with a \"missions\" array");
    return data;
  }
  const Json& rows = j["missions"];
  if (!rows.is_array()) {
    report.Fail("missions", "expected an array, found " + KindName(rows));
    return data;
  }
  if (!WithinLimit(rows.size(), 1000, "missions", report)) return data;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string at = "missions[" + std::to_string(i) + "]";
    Mission m;
    bool ok = ReadInt(rows[i], "id", at, report, m.id);
    // The read stands before `&& ok` so that it runs even after an earlier field failed; one pass
    // can then report several bad fields of a row.
    ok = ReadString(rows[i], "missionDes", at, report, m.missionDes) && ok;
    ok = ReadInt(rows[i], "rewardBrick", at, report, m.rewardBrick) && ok;
    ok = ReadInt(rows[i], "progressMission", at, report, m.progressMission) && ok;
    if (!ok) continue;
    if (m.id < kMissionEventFirst || m.id > kMissionEventLast) {
      report.Fail(at + ".id", std::to_string(m.id) + " is not a mission event (1..6)");
      continue;
    }
    if (m.progressMission <= 0) {
      report.Fail(at + ".progressMission", "the target must be at least 1, found " + std::to_string(m.progressMission));
      continue;
    }
    if (m.rewardBrick < 0) {
      report.Fail(at + ".rewardBrick", "must not be negative");
      continue;
    }
    // Rejected rows leave no hole: if only row 2 is dropped, row 3 lands at index 2.
    data.missions.push_back(std::move(m));
  }
  if (rows.size() < kFixedMissionRows)
    report.Fail("missions",
                "needs at least 6 rows (the fixed missions of days 1 and 2), found " + std::to_string(rows.size()));
  return data;
}

const MissionData& GameMissionData() {
  // The initialiser runs on the first call; later calls return the same table without reading the
  // file again.
  static const MissionData data = [] {
    ContentReport r{"content/missions.json", {}};
    return LoadMissionData(ContentPath("missions.json"), r);
  }();
  return data;
}

}  // namespace cf
