// Level and LevelState: what the pieces of a normal level read of it.
//
// The level folder builds a Level copy and moves it through its stages; the
// road, the crowd, the follow camera and the board input only read the stage
// and the level being played. Those two facts live in the game context
// (Game().levelState, Game().currentLevel), so the readers sit below the
// level's manager and never include it. With no level under way the stage
// is HomeScreen, which none of the readers acts on.
#pragma once

#include <string>
#include <vector>

#include "core/level_data.h"
#include "platform/object.h"

namespace cf {

class Arena;

enum class LevelState : int { HomeScreen = 0, RunMode = 1, ArenaMode = 2, EndLevel = 3 };

class Level : public Component {
 public:
  int level = 0;
  std::vector<RoadDefinition> roads;
  Ref<Arena> arena;
  Ref<GameObject> trapParent;
  Ref<GameObject> soldiersParent;
  std::vector<Ref<GameObject>> roadObjects;  // the Road objects, in travel order

  // Authoring helpers: the number after the first "_" of the object's name,
  // and the two child nodes by name.
  void SetLevelID();
  void GetTrapObject();
  void GetSoldiersObject();
};

}  // namespace cf
