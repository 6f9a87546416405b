#include "core/content_report.h"
#include "core/game_manager.h"

#include "boot/boot_scenes.h"
#include "core/form_main.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_registry.h"
#include "core/level_record.h"
#include "core/plugin_manager.h"
#include "core/save_fixture.h"
#include "core/scene_controller.h"
#include "meta/popup_end_level.h"
#include "meta/register_meta.h"
#include "platform/scene.h"
#include "platform/sound_bank.h"
#include "platform/ui.h"
#include "presentation/sound_manager.h"
#include "services/cdpr_ccpa.h"

namespace cf {
namespace {

class GameManagerTest : public test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    GameRegistry registry;
    RegisterBootScenes(registry);
    world->RequestSceneLoad("Loading");
    world->ApplyPendingSceneLoad();
  }
  // Steps until the main scene is active; the game time it took.
  double RunToMain(double limit = 20) {
    while (world->activeSceneName() != "Main" && Time::time() < limit) Step();
    return Time::time();
  }
};

TEST_F(GameManagerTest, StartUpRunsInOrderAndReachesMainAfterItsWaits) {
  store->SetInt("CDPR/CCPA", 1);  // a player who answered the consent question on an earlier run
  GameManager* gm = GameManager::instanceOrNull();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(Device::targetFrameRate, 60);
  EXPECT_EQ(Device::vSyncCount, 0);
  EXPECT_FALSE(Device::multiTouchEnabled);
  EXPECT_TRUE(gm->obj_SplashScreen->activeSelf());

  StepSeconds(3.5);
  EXPECT_FALSE(gm->obj_SplashScreen->activeSelf());
  EXPECT_TRUE(PluginManager::instanceOrNull()->isInitAll);

  double t = RunToMain();
  EXPECT_GE(t, 6.7);
  EXPECT_LT(t, 8.0);
  EXPECT_TRUE(gm->isFormLoading_ProccessDone);
  EXPECT_TRUE(gm->isLoadedFirstOpen);
  EXPECT_EQ(Game().currentScene, Scene::Main);

  // The warnings of start-up, in order.
  std::vector<std::string> seen;
  for (const LogLine& l : Log::Captured())
    if (l.level == LogLevel::Warning && (l.text.rfind("Start_GameManager_", 0) == 0 || l.text == "Awake_GameManager"))
      seen.push_back(l.text);
  EXPECT_EQ(seen, (std::vector<std::string>{"Awake_GameManager", "Start_GameManager_0", "Start_GameManager_1",
                                            "Start_GameManager_2", "Start_GameManager_3", "Start_GameManager_4"}));
  // The managers of the whole run survived the change; the HUD is there.
  EXPECT_EQ(GameManager::instanceOrNull(), gm);
  ASSERT_NE(SceneController::instanceOrNull(), nullptr);
  EXPECT_TRUE(SceneController::instanceOrNull()->formMain);
}

TEST_F(GameManagerTest, StartUpWaitsForTheFirstOpenFlow) {
  // A first start asks for consent: the main scene must not come before the answer.
  PluginManager* plugins = PluginManager::instanceOrNull();
  ASSERT_NE(plugins, nullptr);
  ASSERT_TRUE(plugins->isCDPR_CCPA);
  StepSeconds(13);
  EXPECT_EQ(world->activeSceneName(), "Loading");
  EXPECT_FALSE(plugins->isFirstOpen_Done);
  CDPR_CCPA* consent = CDPR_CCPA::instanceOrNull();
  ASSERT_NE(consent, nullptr);
  EXPECT_TRUE(consent->GDPR->activeInHierarchy());
  consent->toggleAge->SetIsOn(true);  // the player ticks the age box, then agrees
  consent->Btn_Agree();               // the bar has long filled; the flow ends a few frames after the answer
  Step(3);
  EXPECT_TRUE(plugins->isFirstOpen_Done);
  StepSeconds(0.7);
  EXPECT_EQ(world->activeSceneName(), "Main");
}

TEST_F(GameManagerTest, EveryStageHasItsMusic) {
  store->SetInt("CDPR/CCPA", 1);
  // What the game's registration does: the synthesised clips, the record behind the sound.
  SoundBank::LoadContent(ContentPath("sounds.json"));
  InstallGameSaveLevelRecord();
  GameRegistry popups;
  RegisterMetaPopups(popups);
  auto music = [] {
    return SoundManager::instanceOrNull() ? SoundManager::instanceOrNull()->musicPlayer.get() : nullptr;
  };
  auto track = [] {
    SoundManager* m = SoundManager::instanceOrNull();
    SoundObject* bg = m ? m->bgMusic.get() : nullptr;
    return bg && bg->playing() ? bg->clip() : std::string("(silent)");
  };
  // Loading: the manager's own music, from the start-up on.
  StepSeconds(4.5);
  ASSERT_EQ(world->activeSceneName(), "Loading");
  ASSERT_NE(music(), nullptr) << "the loading scene has its sound";
  EXPECT_EQ(music()->clip(), "Loading");
  EXPECT_TRUE(music()->playing());
  // The main scene's HUD: the menu track, and the loading music has ended with its scene.
  RunToMain();
  Step(2);
  EXPECT_EQ(track(), "Menu");
  EXPECT_FALSE(music()->playing());
  // The run: Run2 on an odd number of levels won (a new record has 1).
  SceneController* sc = SceneController::instanceOrNull();
  ASSERT_NE(sc, nullptr);
  sc->formMain->Btn_Start();
  Step();
  EXPECT_EQ(track(), "Run2");
  // After a loss and after a win: the end sound, then the menu track.
  struct End {
    bool win;
    SoundEffect sound;
  } ends[] = {{false, SoundEffect::Lose}, {true, SoundEffect::Victory}};
  for (const End& e : ends) {
    SCOPED_TRACE(e.win ? "win" : "loss");
    Publish(MusicCue{BGMusic::Battle});
    Step();
    ASSERT_EQ(track(), "Battle");
    if (e.win)
      sc->formMain->Win();
    else
      ASSERT_NE(sc->popups.Show<PopupEndLevel>(false), nullptr);
    Step();
    EXPECT_EQ(track(), "(silent)") << "the end sound plays alone";
    StepSeconds(SoundManager::ClipLength(e.sound) + 0.1);
    EXPECT_EQ(track(), "Menu");
    EXPECT_FALSE(music()->playing()) << "not the loading music";
    if (PopupEndLevel* p = sc->popups.Find<PopupEndLevel>()) p->gameObject()->SetActive(false);
  }
}

TEST_F(GameManagerTest, ASecondGameManagerDestroysItselfAndStartsNothing) {
  GameManager* first = GameManager::instanceOrNull();
  GameObject* copy = GameObject::Create("copy");
  copy->AddComponent<GameManager>();
  Step();
  EXPECT_EQ(GameManager::instanceOrNull(), first);
  EXPECT_EQ(Log::Count("Start_GameManager_0"), 1u);
}

}  // namespace
}  // namespace cf
