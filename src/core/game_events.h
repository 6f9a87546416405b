// The game's announcements: what one feature tells whoever cares, through
// the World's bus (platform/event_bus.h). Each is a plain struct named for
// what happened; the publisher names no receiver.
//
// A command to one owner (start the run, buy a soldier, show an ad) is a
// typed call to that owner instead, never an event.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "core/constant.h"
#include "core/soldier_types.h"
#include "core/sound_cues.h"
#include "platform/analytics.h"

namespace cf {

// The player earned (amount > 0) or spent virtual currency for `source`
// ("ExtraCoin", "BuyMelee" …); the analytics report it.
struct CurrencyChanged {
  Currency currency = Currency::Gold;
  int amount = 0;
  std::string source;
};

// A daily mission counted `amount` towards mission `id` (1 gold earned in
// thousands, 2 levels won, 3 merges, 6 lucky boxes opened …).
struct MissionProgress {
  int id = 0;
  float amount = 0;  // gold counts in thousands as a fraction: small payouts add up

  MissionProgress() = default;
  // Whole counts and fractions alike ({3, 1}, {1, gold / 1000.0f}, {1, gold / 1000}).
  template <class A, class = std::enable_if_t<std::is_arithmetic_v<A>>>
  MissionProgress(int id_, A amount_) : id(id_), amount(float(amount_)) {}
};

// A normal level was built and starts (allLevelWin is the level's number,
// retry how often it was started before).
struct LevelStarted {
  int allLevelWin = 0;
  int retry = 0;
};

// The battle of a normal level was decided. `duration` is whole seconds of
// play; `totalSession` the session counter of the save.
struct LevelEnded {
  bool isWin = false;
  int allLevelWin = 0;
  int retry = 0;
  int duration = 0;
  int totalSession = 0;
};

// The crowd reached the arena at the end of the road.
struct ArenaReached {};
// A soldier of the crowd picked up a key on the road.
struct KeyCollected {};
// The crowd was wiped out on the road (the level is lost before its battle).
struct RunLost {};

// The arena's battle began (the board stops taking drags, the navigation
// of the units switches on).
struct BattleStarted {};

// Both armies stand in their fight states: a side with nobody on it can
// never see a death, so the level settles it now.
struct BattleLinedUp {};

// A unit on the arena died: the level decides whether a side has lost.
struct UnitFell {};

// A merge on the board made a soldier level nobody had reached before.
struct SoldierLevelUnlocked {
  SoldierType type = SoldierType::Melee;
  int level = 0;
};

// A soldier of the crowd jumped and the crowd's ground is now at height `y`
// (0 once it landed back on the road); the follow camera keeps it centred.
struct CrowdJumpHeight {
  float y = 0;
};

// Something wants an effect heard / the background music changed.
struct SoundCue {
  SoundEffect effect = SoundEffect::ClickButton;
};
struct MusicCue {
  BGMusic track = BGMusic::Menu;
};

// A rewarded advertisement went on screen (a running challenge pushes back
// its in-play interstitial).
struct RewardedAdStarted {};

// A feature's own analytics event, sent as it is by the analytics manager.
struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> params;
};

}  // namespace cf
