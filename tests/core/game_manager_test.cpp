#include "core/game_manager.h"

#include "boot/boot_scenes.h"
#include "core/form_main.h"
#include "core/game_context.h"
#include "core/game_registry.h"
#include "core/plugin_manager.h"
#include "core/save_fixture.h"
#include "core/scene_controller.h"
#include "platform/scene.h"
#include "platform/ui.h"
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
  consent->Btn_Agree();  // the bar has long filled; the flow ends a few frames after the answer
  Step(3);
  EXPECT_TRUE(plugins->isFirstOpen_Done);
  StepSeconds(0.7);
  EXPECT_EQ(world->activeSceneName(), "Main");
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
