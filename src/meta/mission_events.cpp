/*
 * Counts the day's saved missions down to zero and answers what can be claimed. Progress arrives
 * as a published MissionProgress, passes through OnEventMission into Count and ends in a
 * MissionMarksChanged. The rules take the record as an argument, while the entry points fetch it
 * through Record, which may give null.
 */
#include "meta/mission_events.h"

#include <algorithm>
#include <cmath>

#include "core/game_context.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/world.h"

namespace cf {
namespace {
GameSave* Record() { return Game().save(); }
}  // namespace

bool MissionEvents::Count(GameSave& s, int idMission, float progressGet) {
  bool changed = false;
  for (SaveMission& m : s.saveMission) {
    if (m.idMission != idMission || m.isGotReward) continue;
    // progressMission holds what is still missing, so 5 minus 1.25 leaves 3.75. Overshoot and
    // remainders under kFinishedBelow become exactly 0; a tiny positive rest would keep failing
    // the claim checks.
    float left = m.progressMission - progressGet;
    if (left < kFinishedBelow) left = 0;
    // A mission already at 0 is clamped back to 0 and so does not report a change.
    changed = changed || left != m.progressMission;
    m.progressMission = left;
  }
  return changed;
}

SaveMission* MissionEvents::Claimable(GameSave& s, int idMission) {
  for (SaveMission& m : s.saveMission)
    if (m.idMission == idMission && !m.isGotReward && m.progressMission <= 0) return &m;
  return nullptr;
}

bool MissionEvents::AnyClaimable(const GameSave& s) {
  return std::any_of(s.saveMission.begin(), s.saveMission.end(),
                     [](const SaveMission& m) { return m.progressMission <= 0 && !m.isGotReward; });
}

int MissionEvents::ClaimedCount(const GameSave& s) {
  return int(
      std::count_if(s.saveMission.begin(), s.saveMission.end(), [](const SaveMission& m) { return m.isGotReward; }));
}

bool MissionEvents::AllClaimed(const GameSave& s) {
  // An empty list would compare 0 with 0 and pass as fully claimed, hence the first test.
  return !s.saveMission.empty() && ClaimedCount(s) == int(s.saveMission.size());
}

int MissionEvents::Done(int target, float remaining) {
  // Whole units still missing, rounded up: a fraction of a unit is not done.
  int missing = remaining <= 0 ? 0 : int(std::ceil(double(remaining) - 1e-3));
  // With target 5 and 2.5 remaining, missing is 3 and the result 2; the clamp keeps a remainder
  // above the target at 0.
  return std::clamp(target - missing, 0, std::max(target, 0));
}

const Mission* MissionEvents::Row(const MissionData& table, int idMission) {
  for (const Mission& m : table.missions)
    if (m.id == idMission) return &m;
  return nullptr;
}

void MissionEvents::OnEventMission(int idMission, float progressGet) {
  if (GameSave* s = Record()) Count(*s, idMission, progressGet);
  // An id outside the day's set changes nothing, and the marks refresh all the same.
  Publish(MissionMarksChanged{});
}

void ConnectMissionEvents(Component& owner) {
  World::Current().events().Subscribe<MissionProgress>(
      &owner, [](const MissionProgress& e) { MissionEvents::OnEventMission(e.id, e.amount); });
}

bool MissionEvents::CheckIdMission(int idMission) {
  GameSave* s = Record();
  return s && std::any_of(s->saveMission.begin(), s->saveMission.end(),
                          [&](const SaveMission& m) { return m.idMission == idMission; });
}

SaveMission* MissionEvents::GetSaveMissionInGameSave(int idMission) {
  if (GameSave* s = Record())
    for (SaveMission& m : s->saveMission)
      if (m.idMission == idMission) return &m;
  Log::Error("Error : ko tim thay idmission trong savemission");
  return nullptr;
}

}  // namespace cf
