// The game context is per World: a second World (a test after a test, an
// app after an app) sees none of the first one's managers or records, and
// the first one finds its own again once the second is gone. The runtime's
// process-wide ad network drops what a vanished World left queued.
#include "core/game_context.h"

#include "challenge/mode_game_manager.h"
#include "core/game_settings.h"
#include "core/level_record.h"
#include "core/singleton.h"
#include "platform/local_ad_network.h"
#include "services/ad_switches.h"
#include "test_support.h"

namespace cf {

// A manager as the game writes one.
class ProbeManager : public Singleton<ProbeManager> {};

namespace {

class GameContextTest : public test::WorldTest {};

TEST_F(GameContextTest, EachWorldHasItsOwnManagersAndRecords) {
  ProbeManager* first = GameObject::Create("probe")->AddComponent<ProbeManager>();
  GameSettings s = Settings();
  const std::string shipped = s.privacyPolicyUrl;
  s.privacyPolicyUrl = "https://changed.example/privacy";
  InstallSettings(s);
  auto r = std::make_unique<PlainLevelRecord>();
  r->level_ = 9;
  LevelRecord::Install(std::move(r));
  ModeGameManager::stageOverride() = 4;
  AdSwitches::Get().isRemoveAllAds = true;
  Game().gameManagerLevel = 12;
  ASSERT_EQ(ProbeManager::instanceOrNull(), first);
  {
    World second;
    EXPECT_EQ(ProbeManager::instanceOrNull(), nullptr);
    EXPECT_EQ(Settings().privacyPolicyUrl, shipped);
    EXPECT_EQ(LevelRecord::Current().level(), 1);
    EXPECT_EQ(ModeGameManager::stageOverride(), -1);
    EXPECT_FALSE(AdSwitches::Get().isRemoveAllAds);
    EXPECT_EQ(Game().gameManagerLevel, -1);
    // Its own manager is the one, not a duplicate of the first World's.
    GameObject* go = GameObject::Create("probe");
    ProbeManager* own = go->AddComponent<ProbeManager>();
    second.Step(1.0 / 60.0);
    EXPECT_FALSE(go->destroyRequested());
    EXPECT_EQ(ProbeManager::instanceOrNull(), own);
  }
  EXPECT_EQ(ProbeManager::instanceOrNull(), first);
  EXPECT_EQ(Settings().privacyPolicyUrl, "https://changed.example/privacy");
  EXPECT_EQ(LevelRecord::Current().level(), 9);
  EXPECT_EQ(ModeGameManager::stageOverride(), 4);
  EXPECT_TRUE(AdSwitches::Get().isRemoveAllAds);
}

TEST_F(GameContextTest, TheAdNetworkDropsWhatAWorldThatIsGoneQueued) {
  LocalAdNetworkConfig cfg;
  cfg.fillDelaySeconds = 0.2;
  cfg.fillRate = 1;
  LocalAdNetwork net(cfg);
  std::vector<std::string> heard;
  auto listen = [&](const char* who) {
    AdCallbacks cb;
    cb.onLoaded = [&heard, who](const std::string& unit, const AdInfo&) {
      heard.push_back(std::string(who) + " " + unit);
    };
    net.SetCallbacks(AdFormat::Interstitial, cb);
    net.SetOnInitialized([&heard, who] { heard.push_back(std::string(who) + " initialised"); });
  };
  {
    // A world asks for start-up and an ad, then ends before either answers.
    World gone;
    listen("gone");
    net.Initialize();
    net.Load(AdFormat::Interstitial, "old");
  }
  // The next world's handlers hear its own answers only; the start-up
  // still completes, so its own requests are served.
  listen("now");
  net.Initialize();
  for (int i = 0; i < 3; ++i) net.Tick(1.0f / 60.0f);
  EXPECT_TRUE(net.isInitialized());
  net.Load(AdFormat::Interstitial, "new");
  for (int i = 0; i < 30; ++i) net.Tick(1.0f / 60.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{"now initialised", "now new"}));
}

}  // namespace
}  // namespace cf
