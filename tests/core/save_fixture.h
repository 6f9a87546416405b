// A booted pair of persistent managers over a memory store, with an
// injected clock, the analytics guards open (a release build) and the
// player's data consent given, plus Restart(): a new app run on the same store.
#pragma once

#include "boot/persistent_managers.h"
#include "core/data_manager.h"
#include "platform/analytics.h"
#include "platform/consent.h"
#include "platform/remote_config.h"
#include "platform/store.h"
#include "services/firebase_manager.h"
#include "test_support.h"

namespace cf::test {

class SaveTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    savedDebugBuild_ = FirebaseManager::isDebugBuild;
    savedDevelopment_ = Device::isDevelopment;
    SetMode(false, false);
    auto s = std::make_unique<MemoryStore>();
    store = s.get();
    Store::Set(std::move(s));
    EventRecorder::Clear();
    Analytics::Set(std::make_unique<LocalAnalyticsClient>());
    Attribution::Set(std::make_unique<LocalAttributionClient>());
    DataConsent::Set(ConsentState::Granted);
    RemoteConfig::Set(nullptr);  // no source: a fetch fails, as on a machine without the service
    SetClock("2026-12-23T10:00:00");
    CreatePersistentManagers();
  }
  void TearDown() override {
    FirebaseManager::isDebugBuild = savedDebugBuild_;
    Device::isDevelopment = savedDevelopment_;
    Clock::UseSystemClock();
    WorldTest::TearDown();
  }

  static void SetMode(bool debugBuild, bool development) {
    FirebaseManager::isDebugBuild = debugBuild;
    Device::isDevelopment = development;
  }
  static void SetClock(const char* iso) { Clock::Inject(*LocalDateTime::ParseIso(iso)); }
  // Moves the clock by whole days.
  static void AddDays(int days) { Clock::Move(days * 86400.0); }

  DataManager& dm() { return *DataManager::instanceOrNull(); }
  GameSave& save() { return *dm().gameSave; }
  std::string stored() const { return store->GetString("GameSave"); }

  // The app quits without saving (a crash or a kill) and starts again on the same store.
  void Restart() {
    world.reset();
    world = std::make_unique<World>();
    CreatePersistentManagers();
  }
  void Start() { dm().LoadData(); }

  MemoryStore* store = nullptr;

 private:
  bool savedDebugBuild_ = true;
  bool savedDevelopment_ = true;
};

}  // namespace cf::test
