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
#include "platform/replay_http.h"
#include "platform/replay_log.h"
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
  // The clients this app installed answer its world's objects; a later app
  // or test in the same process starts from fresh ones.
  Ads::Set(nullptr);
  RemoteConfig::Set(nullptr);
  if (wrappedHttp_)
    if (auto* r = dynamic_cast<RecordingHttpClient*>(Http::client())) Http::SetClient(r->TakeInner());
  if (g_app == this) g_app = nullptr;
}

App* App::Current() { return g_app; }

HeadlessBackend* App::headless() { return dynamic_cast<HeadlessBackend*>(backend_.get()); }

bool App::Boot(std::string& error) {
  Application::Reset();
  Input::Reset();
  seed_ = options_.seed.value_or(uint64_t(Clock::LocalEpochSeconds()));
  Random::InitState(seed_);
  if (!options_.clockIso.empty()) {
    auto t = LocalDateTime::ParseIso(options_.clockIso);
    if (!t) {
      error = "--clock: not a date-time: " + options_.clockIso;
      return false;
    }
    Clock::Inject(*t);
  }
  if (options_.dev) Device::isDevelopment = true;
  // A headless run stands in for the device's connection: each app starts
  // connected, whatever `net off` an earlier app of this process left.
  if (headless()) Device::SetNetworkAvailable(true);
  // The save folder: --data, else the desktop's data folder for a windowed run; a
  // headless run without --data keeps its store in memory.
  const std::string dataDir = !options_.dataDir.empty() ? options_.dataDir : headless() ? "" : DesktopDataDir();
  if (backend_->providesStore()) {
    // The backend's own store stays (the web page's localStorage).
  } else if (!dataDir.empty()) {
    std::string why;
    if (auto store = FolderStore::Open(dataDir, why)) {
      Store::Set(std::move(store));
    } else {
      // A save folder that cannot be used never stops play: this run keeps its progress in memory.
      Log::Error((options_.dataDir.empty() ? "save folder: " : "--data: ") + why + "; progress is kept in memory only");
      Store::Set(std::make_unique<UnwritableStore>());
    }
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
  if (!options_.recordFile.empty() || options_.recordInMemory) return StartRecording(error);
  return true;
}

bool App::StartRecording(std::string& error) {
  // A recorded play runs on an injected clock that advances with the recorded frame times.
  const bool systemClock = !Clock::injected();
  if (systemClock) Clock::InjectSeconds(Clock::LocalEpochSeconds());
  OrderedJson h = OrderedJson::object();
  h["seed"] = seed_;
  h["clock"] = Clock::LocalEpochSeconds();
  h["screen"] = {Screen::width(), Screen::height(), Screen::dpi()};
  h["platform"] = int(Device::platform());
  h["development"] = Device::isDevelopment;
  h["network"] = Device::IsNetworkAvailable();
  h["settings"] = nullptr;
  if (!options_.settingsFile.empty()) {
    std::string why;
    if (auto text = ReadTextFile(options_.settingsFile, &why, kMaxSettingsFileBytes))
      if (auto j = ParseOrderedJson(*text, &why)) h["settings"] = std::move(*j);
  }
  OrderedJson store = OrderedJson::object();
  if (auto* m = dynamic_cast<MemoryStore*>(&Store::Get())) {
    for (const auto& [k, v] : m->values()) {
      if (const auto* s = std::get_if<std::string>(&v))
        store[k] = {{"s", *s}};
      else
        store[k] = {{"i", std::get<int>(v)}};
    }
  }
  h["store"] = std::move(store);
  if (!ReplayLog::Start(std::move(h), options_.recordFile, error)) return false;
  Clock::FollowSystemClock(systemClock);
  Http::SetClient(std::make_unique<RecordingHttpClient>(Http::TakeClient()));
  wrappedHttp_ = true;
  return true;
}

void App::Frame() {
  if (!backend_->PollEvents(*world_)) RequestQuit();
  const double dt = backend_->FrameDeltaSeconds();
  world_->Step(dt);
  backend_->Present(*world_);
  ReplayLog::FrameEnd(dt);
  if (Application::quitRequested()) running_ = false;
}

void App::AdvanceSeconds(double seconds) {
  // Frames are whole: the number is rounded to the nearest frame count.
  double frame = backend_->FrameDeltaSeconds();
  long n = long(seconds / frame + 0.5);
  for (long i = 0; i < n && running_; ++i) Frame();
}

void App::RequestQuit() {
  if (ReplayLog::recording()) ReplayLog::Note({"quit"});
  Application::Quit(*world_);
  running_ = false;
}

}  // namespace cf
