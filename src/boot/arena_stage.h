// The pieces of a normal level in the main scene, and a headless way
// straight into a level's arena stage.
//
// BuildLevelScene makes what one level needs around it: the effect pool,
// the sound manager, the `map` node and the LevelManager (which starts the
// saved level when it starts). EnterArenaStage is the entry tests, the
// benchmark and the driver use: it puts the given army in the save record,
// builds the same pieces, starts the given level at once and switches it to
// its arena stage, as if the crowd had just arrived with nobody left on the
// road. Fight is then Arena::StartBattle.
#pragma once

#include <vector>

#include "core/data_matrix.h"

namespace cf {

class LevelManager;
class Arena;

// Loads the soldier, level, pool and sound tables and registers their templates (idempotent).
void RegisterLevelContent();

// The level pieces of the main scene (call inside a scene builder).
LevelManager* BuildLevelScene(bool initOnStart = true);

// Builds the level pieces in the current World, starts `level` with `army`
// saved as the board and enters the arena stage. Null when no level could start.
LevelManager* EnterArenaStage(int level, const std::vector<SavedCell>& army);

// "x,y,type,level" (type Melee / Range or 0 / 1); false on a malformed entry.
bool ParseSavedCell(const std::string& text, SavedCell& out);

}  // namespace cf
