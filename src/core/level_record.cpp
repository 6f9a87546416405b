/*
 * Both calls go through the current game context, which takes ownership of an installed record.
 */
#include "core/level_record.h"

#include "core/game_context.h"

namespace cf {

LevelRecord& LevelRecord::Current() { return Game().levelRecord(); }
void LevelRecord::Install(std::unique_ptr<LevelRecord> record) { Game().InstallLevelRecord(std::move(record)); }

}  // namespace cf
