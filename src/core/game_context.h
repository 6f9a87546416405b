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
#pragma once

#include "core/level.h"
#include "core/scene_kind.h"

namespace cf {

class AdService;
class Battlefield;
class LevelManager;
class DataManager;
class EventBus;
class GameManager;
class PopupHost;
class SceneController;
struct GameSave;
struct GameSettings;

class GameContext {
 public:
  // The owners; null while the scene that makes them has not been built
  // (the Loading scene makes the persistent ones).
  DataManager* data() const;
  GameSave* save() const;  // the live record of data()
  const GameSettings& settings() const;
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

 private:
  AdService* ads_ = nullptr;
  bool changing_ = false;
  double changeStarted_ = 0;
};

// The current World's context.
GameContext& Game();

}  // namespace cf
