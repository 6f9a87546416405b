// GameContext: the game's managers and the facts they share, one per World.
//
// Every feature reaches the owners through Game(): the save owner, the
// settings, the scene controller with its popup host, the advertisements,
// the event bus. A fact several features read (the scene being played, a
// popup blocking the board, the debug level) has its one home here, so no
// two copies can disagree. The managers keep their design names as
// accessors (DataManager::ins() is Game().data()).
//
// The context belongs to the World (World::Context), so a test that makes a
// fresh World starts from a fresh context: nothing to reset by hand.
//
// The managers are components of the scene (they need its frame), so the
// World's object graph keeps them alive; what used to be a process static
// per manager, the instance its ins() answers, is a slot here. A manager of
// an earlier World can therefore never answer in a later one, and the
// process-wide records (the settings in force, the level's save record)
// are members too.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/level.h"
#include "core/scene_kind.h"
#include "platform/object.h"
#include "platform/world.h"

namespace cf {

class AdService;
class Battlefield;
class LevelManager;
class DataManager;
class EventBus;
class GameManager;
class PopupHost;
class LevelRecord;
class SceneController;
struct GameSave;
struct GameSettings;

class GameContext {
 public:
  GameContext();
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  // The owners; null while the scene that makes them has not been built
  // (the Loading scene makes the persistent ones).
  DataManager* data() const;
  GameSave* save() const;          // the live record of data()
  const GameSettings& settings();  // the settings in force (see below)
  SceneController* sceneController() const;
  PopupHost* popups() const;  // this scene's popup host
  GameManager* gameManager() const;
  EventBus& events() const;

  // MaxManager while it runs, else the stand-in that shows nothing.
  AdService& ads();
  // Installs the service (MaxManager on Awake, a test's recorder); null
  // returns to the stand-in. Clear only what you installed: ClearAds(this).
  void SetAds(AdService* service) { ads_ = service; }
  void ClearAds(const AdService* service) {
    if (ads_ == service) ads_ = nullptr;
  }

  // The scene being played (set when a change is asked for).
  Scene currentScene = Scene::Loading;
  bool inChallenge() const { return currentScene == Scene::NewChallenge; }
  bool inCollection() const { return currentScene == Scene::Collection; }
  // GameManager.level: a level to play instead of the saved one (-1: none).
  int gameManagerLevel = -1;
  // A popup is open over the arena: the board takes no drags.
  bool isBlockMergeControl = false;

  // ---- The normal level ----
  // The scene's level manager and arena register here while they live
  // (LevelManager.ins, Arena.ins); combat sees the arena as its Battlefield.
  Ref<LevelManager> levelManager;
  Ref<Battlefield> arena;
  // The level's stage and copy: the manager writes them, the road, the
  // crowd, the camera and the board input read them. HomeScreen: no level.
  LevelState levelState = LevelState::HomeScreen;
  Ref<Level> currentLevel;

  // Kills every tween, fades the scene out in real time and loads `scene`.
  // A request while another is still fading is ignored (logged).
  void ChangeScene(Scene scene);

  // ---- owned records and manager slots -------------------------------------
  // settings(): content/settings.json until the app installs its own (with
  // --settings applied).
  void InstallSettings(GameSettings settings);
  // The level's save record: a plain in-memory one until the game installs
  // the DataManager's; null installs a fresh plain one.
  LevelRecord& levelRecord() { return *levelRecord_; }
  void InstallLevelRecord(std::unique_ptr<LevelRecord> record);
  // The live instance of a manager type (what T::ins() answers), one slot
  // per type; empty in a fresh context.
  template <class T>
  Ref<T>& Instance() {
    static const std::size_t slot = NextInstanceSlot();
    if (slot >= instances_.size()) instances_.resize(slot + 1);
    if (!instances_[slot]) instances_[slot] = std::make_unique<SlotOf<T>>();
    return static_cast<SlotOf<T>&>(*instances_[slot]).ref;
  }

 private:
  struct SlotBase {
    virtual ~SlotBase() = default;
  };
  template <class T>
  struct SlotOf final : SlotBase {
    Ref<T> ref;
  };
  static std::size_t NextInstanceSlot();

  AdService* ads_ = nullptr;
  bool changing_ = false;
  double changeStarted_ = 0;
  std::unique_ptr<GameSettings> settings_;
  std::unique_ptr<LevelRecord> levelRecord_;
  std::vector<std::unique_ptr<SlotBase>> instances_;
  // ---- end of owned records and manager slots ------------------------------
};

// The current World's context.
GameContext& Game();

// A type's instance slot in the current World's context, spelt like the
// Ref<T> static it replaces (`static inline InstanceSlot<T> ins_;`), so the
// managers' call sites read as before. Empty when no World exists.
template <class T>
class InstanceSlot {
 public:
  T* get() const {
    World* w = World::CurrentOrNull();
    return w ? w->Context<GameContext>().Instance<T>().get() : nullptr;
  }
  InstanceSlot& operator=(T* p) {
    Game().Instance<T>() = p;
    return *this;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT reads like the Ref it replaces
};

}  // namespace cf
