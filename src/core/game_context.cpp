#include "core/game_context.h"

#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/level_record.h"
#include "core/scene_controller.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace cf {
namespace {

// No advertisement manager in this run: nothing is shown, and a rewarded ad
// fails at once so the caller's failure path runs.
class NoAds final : public AdService {
 public:
  bool ShowRewardedAd(const std::string& scene, const std::string&, Callback, Callback onFail) override {
    Log::Warning("MaxManager: no rewarded ad available for " + scene);
    if (onFail) onFail();
    return false;
  }
  bool ShowInterstitial(const std::string&, Callback, bool) override { return false; }
  void ShowBanner() override {}
  void HideBanner() override {}
  void ReloadBanner() override {}
  void ShowMRECsAds() override {}
  void HideMRECsAds() override {}
};

// A fade that never reports (its tween killed, its scene gone) must not
// block every later change: past this much real time a new request wins.
constexpr double kChangeGraceSeconds = 2.0;

}  // namespace

GameContext& Game() { return World::Current().Context<GameContext>(); }

GameContext::GameContext() : levelRecord_(std::make_unique<PlainLevelRecord>()) {}
GameContext::~GameContext() = default;

std::size_t GameContext::NextInstanceSlot() {
  static std::size_t next = 0;
  return next++;
}

const GameSettings& GameContext::settings() {
  if (!settings_) settings_ = std::make_unique<GameSettings>(LoadShippedSettings());
  return *settings_;
}
void GameContext::InstallSettings(GameSettings s) { settings_ = std::make_unique<GameSettings>(std::move(s)); }

void GameContext::InstallLevelRecord(std::unique_ptr<LevelRecord> record) {
  levelRecord_ = record ? std::move(record) : std::make_unique<PlainLevelRecord>();
}

DataManager* GameContext::data() const { return DataManager::instanceOrNull(); }
GameSave* GameContext::save() const {
  DataManager* dm = data();
  return dm ? dm->gameSave.get() : nullptr;
}
SceneController* GameContext::sceneController() const { return SceneController::instanceOrNull(); }
PopupHost* GameContext::popups() const {
  SceneController* sc = sceneController();
  return sc ? &sc->popups : nullptr;
}
GameManager* GameContext::gameManager() const { return GameManager::instanceOrNull(); }
EventBus& GameContext::events() const { return World::Current().events(); }

AdService& GameContext::ads() {
  static NoAds none;
  return ads_ ? *ads_ : none;
}

void GameContext::ChangeScene(Scene scene) {
  const double now = Time::realtimeSinceStartup();
  if (changing_ && now - changeStarted_ < kChangeGraceSeconds) {
    Log::Warning("GameManager.ChangeScene: already changing scene; " + std::string(SceneName(scene)) + " ignored");
    return;
  }
  // A scene this build does not have would leave the fade up for good, every
  // touch landing on it: refuse it before anything changes.
  if (!SceneManager::Find(SceneName(scene))) {
    Log::Error("Lỗi ChangeScene: scene '" + std::string(SceneName(scene)) + "' is not in this build; staying in " +
               std::string(SceneName(currentScene)));
    return;
  }
  KillAllTweens();
  currentScene = scene;
  changing_ = true;
  changeStarted_ = now;
  std::string name(SceneName(scene));
  auto load = [name] {
    GameContext& g = Game();
    g.changing_ = false;
    SceneManager::LoadScene(name);
    g.ads().ShowBanner();
    g.ads().HideMRECsAds();
  };
  if (SceneController* sc = sceneController()) {
    sc->FadeOut(load);
  } else {
    Log::Warning("GameManager.ChangeScene: no scene controller to fade; loading " + name + " at once");
    load();
  }
}

}  // namespace cf
