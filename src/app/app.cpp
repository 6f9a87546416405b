#include "app/app.h"

#include "backends/headless/headless_backend.h"
#include "boot/game.h"
#include "core/content_report.h"
#include "core/data_manager.h"
#include "core/game_settings.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/file_store.h"
#include "platform/input.h"
#include "platform/local_ad_network.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/remote_config.h"
#include "platform/store.h"

namespace cf {
namespace {
App* g_app = nullptr;
std::vector<App::BootHook>& Hooks() {
  static std::vector<App::BootHook> h;
  return h;
}
}  // namespace

void App::AddBootHook(BootHook hook) { Hooks().push_back(std::move(hook)); }

App::App(AppOptions options, std::unique_ptr<Backend> backend)
    : options_(std::move(options)), backend_(std::move(backend)), world_(std::make_unique<World>()) {
  g_app = this;
}

App::~App() {
  world_.reset();
  if (g_app == this) g_app = nullptr;
}

App* App::Current() { return g_app; }

HeadlessBackend* App::headless() { return dynamic_cast<HeadlessBackend*>(backend_.get()); }

bool App::Boot(std::string& error) {
  Application::Reset();
  Input::Reset();
  Random::InitState(options_.seed.value_or(uint64_t(Clock::LocalEpochSeconds())));
  if (!options_.clockIso.empty()) {
    auto t = LocalDateTime::ParseIso(options_.clockIso);
    if (!t) {
      error = "--clock: not a date-time: " + options_.clockIso;
      return false;
    }
    Clock::Inject(*t);
  }
  if (options_.dev) Device::isDevelopment = true;
  // The save folder: --data, else the desktop's data folder for a windowed run; a
  // headless run without --data keeps its store in memory.
  const std::string dataDir = !options_.dataDir.empty() ? options_.dataDir : headless() ? "" : DesktopDataDir();
  if (backend_->providesStore()) {
    // The backend's own store stays (the web page's localStorage).
  } else if (!dataDir.empty()) {
    std::string why;
    auto store = FolderStore::Open(dataDir, why);
    if (!store) {
      error = (options_.dataDir.empty() ? "save folder: " : "--data: ") + why;
      return false;
    }
    Store::Set(std::move(store));
  } else {
    // Without a folder every boot is a first start, whatever an earlier app in this process stored.
    Store::Set(std::make_unique<MemoryStore>());
  }
  {
    ContentReport report{"content/settings.json", {}};
    GameSettings settings = LoadGameSettings(ContentPath("settings.json"), options_.settingsFile, report);
    if (!report.ok()) {
      error = "settings: " + report.errors.front();
      return false;
    }
    InstallSettings(std::move(settings));
  }
  // Headless runs keep their events in memory only (the recorder behind `print events`);
  // a windowed run also appends them to JSON-lines files in the state folder.
  EventRecorder::Clear();
  const std::string lines = headless() ? "" : ServiceStateDir() + "/";
  Analytics::Set(std::make_unique<LocalAnalyticsClient>(lines.empty() ? "" : lines + "analytics.jsonl"));
  Attribution::Set(std::make_unique<LocalAttributionClient>(lines.empty() ? "" : lines + "attribution.jsonl"));
  {
    // The mediation client of these machines: the local ad network, tuned by the settings.
    const LocalAdNetworkSettings& n = Settings().localNetwork;
    LocalAdNetworkConfig cfg;
    cfg.fillDelaySeconds = n.fillDelaySeconds;
    cfg.fillRate = n.fillRate;
    cfg.countdownSeconds = n.countdownSeconds;
    Ads::Set(std::make_unique<LocalAdNetwork>(cfg));
  }
  // Haptics follow the player's vibration setting (off by default).
  Haptics::SetAllowed([] {
    DataManager* dm = DataManager::instanceOrNull();
    return dm && dm->gameSave && dm->gameSave->isVibration;
  });
  // Nothing is shared until this run's player has settled the consent question.
  DataConsent::Reset();
  RemoteConfig::Set(std::make_unique<LocalRemoteConfigClient>(RemoteConfigSourcePath(Settings().remoteConfigSource)));
  for (auto& hook : Hooks())
    if (!hook(*this, error)) return false;
  RegisterGame();
  world_->RequestSceneLoad(std::string(kFirstScene));
  world_->ApplyPendingSceneLoad();
  if (world_->activeSceneName() != kFirstScene) {
    error = "the first scene '" + std::string(kFirstScene) + "' could not be loaded";
    return false;
  }
  return true;
}

void App::Frame() {
  if (!backend_->PollEvents(*world_)) RequestQuit();
  world_->Step(backend_->FrameDeltaSeconds());
  backend_->Present(*world_);
  if (Application::quitRequested()) running_ = false;
}

void App::AdvanceSeconds(double seconds) {
  // Frames are whole: the number is rounded to the nearest frame count.
  double frame = backend_->FrameDeltaSeconds();
  long n = long(seconds / frame + 0.5);
  for (long i = 0; i < n && running_; ++i) Frame();
}

void App::RequestQuit() {
  Application::Quit(*world_);
  running_ = false;
}

}  // namespace cf
