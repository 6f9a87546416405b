#include "boot/arena_stage.h"

#include <sstream>

#include "arena/arena.h"
#include "arena/scene_flags.h"
#include "combat/soldier_data.h"
#include "combat/soldier_templates.h"
#include "core/level_record.h"
#include "level/level_manager.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/render_scene.h"
#include "platform/world.h"
#include "presentation/object_pooler.h"
#include "presentation/sound_manager.h"
#include "runner/controller.h"

namespace cf {

void RegisterLevelContent() {
  static const bool controllers = AnimatorControllers::LoadFile(ContentPath("animations.json"));
  (void)controllers;
  RegisterSoldierTemplates(Soldiers());
  RegisterBattleEffectTemplates();
  RegisterLevelTemplates(Levels());
}

LevelManager* BuildLevelScene(bool initOnStart) {
  World& w = World::Current();
  // The pool and sound tables are content, the same for every scene of the
  // process: read and checked once (their problems logged then), not at
  // every level load, where parsing them was a third of the load frame.
  static const std::vector<Pool> kPools = [] {
    ContentReport report;
    return LoadPoolTable(ContentPath("pools.json"), report);
  }();
  static const SoundTable kSounds = [] {
    ContentReport report;
    return LoadSoundTable(ContentPath("sounds.json"), report);
  }();
  std::vector<Pool> pools = kPools;
  CreateSoundManager(kSounds);
  BuildScope scope(w);
  GameObject* poolGo = GameObject::Create("ObjectPooler");
  poolGo->AddComponent<ObjectPooler>()->pools = std::move(pools);
  GameObject* map = GameObject::Create("Map");
  auto* lm = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  lm->map = map->transform();
  lm->initOnStart = initOnStart;
  SceneFlags::Current() = SceneFlags{};  // a level scene starts unstarted and unblocked
  GameObject::Create("Controller")->AddComponent<Controller>();
  return lm;
}

namespace {

// A fixed view over the board toward the enemy, and a sun, for a level
// entered straight on its arena (on the road the follow camera does this).
void AddArenaView(Arena& a) {
  // The same view as a level reached from the road (runner/player.cpp).
  Vec3 centre = a.CellPosition(2, 1);
  GameObject* cam = GameObject::Create("ArenaCamera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->transform()->SetPosition(centre + Vec3{0, 11.0f, 11.6f});
  cam->transform()->SetEulerAngles({38.0f, 180.0f, 0});
  GameObject* sun = GameObject::Create("Sun");
  sun->AddComponent<Light>();
  sun->transform()->SetEulerAngles({50, -30, 0});
}

}  // namespace

LevelManager* EnterArenaStage(int level, const std::vector<SavedCell>& army) {
  LevelRecord::Current().SetSoldiersSaveMatrix(army);
  LevelManager* lm = BuildLevelScene(false);
  lm->InitLevel(level);
  if (!lm->currentLevel) return nullptr;
  lm->SwitchStateLevel(LevelState::ArenaMode);
  if (!Camera::main()) AddArenaView(*lm->currentLevel->arena);
  SceneFlags::Current().isStartGame = true;  // as if the player had run the road
  if (Arena* a = lm->currentLevel->arena.get()) a->CheckCanMerge();
  return lm;
}

bool ParseSavedCell(const std::string& text, SavedCell& out) {
  std::stringstream ss(text);
  std::string part[4];
  for (int i = 0; i < 4; ++i)
    if (!std::getline(ss, part[i], ',')) return false;
  try {
    out.x = std::stoi(part[0]);
    out.y = std::stoi(part[1]);
    out.level = std::stoi(part[3]);
  } catch (const std::exception&) {
    return false;
  }
  if (part[2] == "Melee" || part[2] == "0")
    out.type = SoldierType::Melee;
  else if (part[2] == "Range" || part[2] == "1")
    out.type = SoldierType::Range;
  else
    return false;
  return true;
}

}  // namespace cf
