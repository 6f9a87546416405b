// A booted normal level without the rest of the game: the shipped soldier,
// level, pool and sound tables, a plain save record and the level pieces.
#pragma once

#include "arena/arena.h"
#include "boot/arena_stage.h"
#include "combat/soldier_states.h"
#include "combat/soldier_templates.h"
#include "core/content_report.h"
#include "core/level_record.h"
#include "level/level_manager.h"
#include "platform/random.h"
#include "platform/sound_bank.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"
#include "test_support.h"

namespace cf::test {

class LevelTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    InstallPlainRecord();
    Random::InitState(7);
    SoundBank::LoadContent(ContentPath("sounds.json"));
    RegisterLevelContent();
  }
  // A plain record in this World's context (a new World starts with its own).
  void InstallPlainRecord() {
    auto r = std::make_unique<PlainLevelRecord>();
    rec = r.get();
    LevelRecord::Install(std::move(r));
  }
  // Level `level` straight on its arena with `army` on the board, after its first frame.
  Arena* Enter(int level, const std::vector<SavedCell>& army = {}) {
    lm = EnterArenaStage(level, army);
    Step();
    return Arena::ins();
  }
  // An arena of level 1 whose armies are exactly the given units.
  Arena* Field(std::vector<SoldierBase*> mine, std::vector<SoldierBase*> theirs) {
    Arena* a = Enter(1);
    for (auto& e : a->enemyInArena) Destroy(e->gameObject());
    a->enemyInArena.clear();
    for (SoldierBase* u : mine) a->soldiersInArena.push_back(u);
    for (SoldierBase* u : theirs) a->enemyInArena.push_back(u);
    Step();
    return a;
  }
  SoldierBase* Unit(SoldierType type, int level, bool enemy, Vec3 pos = {}) {
    SoldierBase* u = BuildSoldierUnit(type, *Soldiers().Of(type).Stats(level), enemy, nullptr);
    u->transform()->SetPosition(pos);
    return u;
  }
  int EffectPlays(SoundEffect e) const { return SoundManager::instanceOrNull()->soundEffects[int(e)]->playCount(); }

  PlainLevelRecord* rec = nullptr;
  LevelManager* lm = nullptr;
};

}  // namespace cf::test
