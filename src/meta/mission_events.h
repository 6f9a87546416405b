// MissionEvents: counting the day's three missions down from what the player
// does (gold earned, levels won, soldiers bought, spins, lucky boxes).
//
// The rules work on a record so they can be tried without a scene; the
// static entry points take the DataManager's record and refresh the HUD's
// marks afterwards. Three choices keep a player from losing a mission:
// - Gold counts in thousands as a fraction (1,250 gold is 1.25), so many
//   small payouts add up like one big one. A remainder below one gold's worth
//   is rounding noise of those fractions and counts as finished.
// - Two missions of one event in a day would share an id, which is all a
//   saved mission and a claim carry: the day's draw therefore takes three
//   different events. A record that holds such a pair anyway (an older one)
//   counts both, and a claim takes only the first finished one, so claiming
//   one never spends the other unpaid.
// - The popup shows whole units actually done: 2,500 of 5,000 gold is 2/5.
#pragma once

#include "core/game_events.h"
#include "core/game_save.h"
#include "core/mission_data.h"

namespace cf {

enum class MissionEvent : int {
  GoldEarned = 1,     // amount / 1000 per payout
  LevelWon = 2,       // a normal level won
  SoldierBought = 3,  // a soldier bought onto the arena
  Unused = 4,         // nothing reports it: a row with it never progresses
  LuckySpin = 5,      // the lucky spin used, free or for an ad
  LuckyBox = 6,       // a lucky box opened
};

// The day's missions or their claims changed (the HUD's marks follow).
struct MissionMarksChanged {};

class Component;
// Counts every MissionProgress published while `owner` lives (the main scene's HUD).
void ConnectMissionEvents(Component& owner);

class MissionEvents {
 public:
  // Below this a remainder is float noise of thousands (less than one gold).
  static constexpr float kFinishedBelow = 0.0005f;
  static constexpr int kClaimBricks = 5;
  static constexpr int kClaimBricksAds = 10;
  static constexpr int kCompleteBricks = 10;

  // Counts the DataManager's record down and tells the HUD's marks.
  static void OnEventMission(int idMission, float progressGet);
  // The report of gold earned, in the thousands the gold missions count.
  static MissionProgress GoldEarned(int gold) { return {int(MissionEvent::GoldEarned), GoldProgress(gold)}; }
  static MissionProgress Counted(MissionEvent e) { return {int(e), 1}; }
  static float GoldProgress(int gold) { return float(gold) / 1000.0f; }

  static bool CheckIdMission(int idMission);
  // The first of the day's missions with this id, or nullptr (logged).
  static SaveMission* GetSaveMissionInGameSave(int idMission);

  // --- the rules on a record ---
  // Counts every unclaimed mission with the id; true when one changed.
  static bool Count(GameSave& s, int idMission, float progressGet);
  // A finished, unclaimed mission with this id (the first), or nullptr.
  static SaveMission* Claimable(GameSave& s, int idMission);
  // Whether any of the day's missions waits to be claimed (the HUD's mark).
  static bool AnyClaimable(const GameSave& s);
  static int ClaimedCount(const GameSave& s);
  // All of the day's missions claimed (the completion reward may be taken).
  static bool AllClaimed(const GameSave& s);
  // Whole units done of `target` with `remaining` still to go.
  static int Done(int target, float remaining);
  // The table row of the mission's id (first match), or nullptr.
  static const Mission* Row(const MissionData& table, int idMission);
};

}  // namespace cf
