// The start-up services over a memory store: the persistent managers, a
// PluginManager and a fresh local ad network (app-open client included);
// settings changed by a test end with its World. Outside services are reached
// only through a loopback server or local files.
#pragma once

#include "core/game_settings.h"
#include "core/save_fixture.h"
#include "platform/local_ad_network.h"
#include "platform/remote_config.h"
#include "platform/ui.h"
#include "services/app_open_ads_manager.h"
#include "services/max_manager.h"
#include "services/plugin_manager.h"

namespace cf::test {

class ServicesTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Screen::SetSize(1080, 1920);
    MaxManager::isAuthoringTool = false;
    InstallNetwork();
    GameObject* go = GameObject::Create("PluginManager");
    DontDestroyOnLoad(go);
    go->AddComponent<PluginManager>()->isCDPR_CCPA = false;
  }
  void TearDown() override {
    Ads::Set(nullptr);
    AppOpenAds::Set(nullptr);
    RemoteConfig::Set(nullptr);
    SaveTest::TearDown();
  }
  void InstallNetwork(LocalAdNetworkConfig cfg = {}) {
    auto n = std::make_unique<LocalAdNetwork>(cfg);
    net = n.get();
    Ads::Set(std::move(n));
  }
  void UseRemoteSource(const std::string& source) {
    RemoteConfig::Set(std::make_unique<LocalRemoteConfigClient>(source));
  }
  template <class F>
  void ChangeSettings(F f) {
    GameSettings s = Settings();
    f(s);
    InstallSettings(s);
  }

  PluginManager& pm() { return *PluginManager::instanceOrNull(); }
  AppOpenAdsManager& aoa() { return *AppOpenAdsManager::instanceOrNull(); }
  FirebaseManager& fb() { return *FirebaseManager::instanceOrNull(); }
  MaxManager& mm() { return *MaxManager::instanceOrNull(); }

  LocalAdNetwork* net = nullptr;
};

}  // namespace cf::test
