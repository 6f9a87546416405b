// The local ad network: the mediation client of these machines.
//
// It behaves as a vendor SDK does on a phone, close enough that the game's
// ad rules meet what they expect:
//   - a load fills after `fillDelaySeconds` of real time with probability
//     `fillRate` (else "No fill"); without a network connection it fails;
//   - showing a full-screen ad opens its own advertisement screen (a real
//     UI screen on top of everything, with a countdown and a close button)
//     and takes the app over: the app is paused (Application::SetPaused, so
//     pause handlers run) and the World suspended (no game frames, no game
//     time) while the screen is up. A rewarded ad grants its reward when the
//     countdown completes; closing earlier grants nothing. On close the app
//     resumes first and the hidden callback comes after, as on a phone;
//   - banner and MREC are placeholders drawn at the bottom of the screen;
//   - it is the app-open client as well: an app-open load fills like the
//     others, and the loaded ad shows on the same screen (title "App-open
//     advertisement", the close button), once;
//   - every request is marked non-personalised unless the player's data
//     consent allows personalised ads; the screen says so, tests read it.
// Every callback is delivered from the frame loop (the network's system,
// which keeps running while the world is suspended), never inside the call
// that caused it.
//
// Tests and the driver steer it: SetNextOutcome decides what the viewer
// does with the next full-screen ad (watch to the end, close early, find
// none loaded, or a display failure); FailNextLoads injects load failures.
// Without a scripted outcome the screen waits for a real tap.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/object.h"
#include "platform/world.h"

namespace cf {

class Text;

struct LocalAdNetworkConfig {
  double fillDelaySeconds = 1.0;
  double fillRate = 1.0;  // 0..1
  double countdownSeconds = 5.0;
  std::string networkName = "LocalAdNetwork";
  std::string countryCode = "US";
  double interstitialRevenue = 0.012;
  double rewardedRevenue = 0.025;
  double bannerRevenue = 0.0008;
  double mrecRevenue = 0.0015;
  double appOpenRevenue = 0.01;
};

enum class AdOutcome {
  Watch,        // nobody scripted it: the screen waits for the close tap
  Granted,      // watched to the end, then closed
  Closed,       // closed before the countdown ended
  Unavailable,  // nothing is loaded when the game asks
  DisplayFail,  // the show fails to display
};

class LocalAppOpenAd;

class LocalAdNetwork : public AdMediationClient, public AppOpenAdClient {
 public:
  // Seconds of an ad the scripted "closed" viewer watches before closing.
  static constexpr double kClosedEarlyAfter = 1.0;

  explicit LocalAdNetwork(LocalAdNetworkConfig config = {});
  ~LocalAdNetwork() override;

  void SetOnInitialized(std::function<void()> handler) override;
  void SetUserId(const std::string& userId) override { userId_ = userId; }
  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void Initialize() override;
  bool isInitialized() const override { return initialized_; }
  std::string countryCode() const override { return initialized_ ? config_.countryCode : ""; }

  void SetCallbacks(AdFormat format, AdCallbacks callbacks) override;

  void Load(AdFormat format, const std::string& unit) override;
  bool IsReady(AdFormat format, const std::string& unit) const override;
  void Show(AdFormat format, const std::string& unit) override;

  void CreateAdView(AdFormat format, const std::string& unit, AdViewPosition position) override;
  void SetAdViewBackgroundColor(AdFormat format, const std::string& unit, Color color) override;
  void ShowAdView(AdFormat format, const std::string& unit) override;
  void HideAdView(AdFormat format, const std::string& unit) override;

  void InitializeAppOpen(std::function<void(bool ok, const std::string& error)> done) override;
  void LoadAppOpen(const std::string& unit, ScreenOrientation orientation, AppOpenLoadCallback done) override;

  // Steering (tests, the driver). Unavailable acts at once: the held
  // full-screen ads expire and loads in flight are dropped.
  void SetNextOutcome(AdOutcome outcome);
  AdOutcome nextOutcome() const { return nextOutcome_; }
  void FailNextLoads(AdFormat format, int count, std::string reason = "No fill");

  // State, for tests and the driver.
  bool isShowingFullScreen() const { return showing_.active; }
  bool isAdViewShown(AdFormat format) const;
  const std::string& userId() const { return userId_; }
  const std::string& sdkKey() const { return sdkKey_; }
  int loadRequests(AdFormat format) const;
  // Of those, the ones marked non-personalised.
  int nonPersonalizedRequests(AdFormat format) const;
  // The last request of this format was marked non-personalised.
  bool lastRequestNonPersonalized(AdFormat format) const;
  bool showingAppOpen() const { return showing_.active && showing_.format == AdFormat::AppOpen; }
  const LocalAdNetworkConfig& config() const { return config_; }

  // The viewer's close button (also the driver's `tap AdCloseButton`).
  void CloseFullScreen();
  // The viewer's "learn more" (clicked).
  void ClickFullScreen();

  // One frame of the network: fills, the countdown, queued callbacks.
  void Tick(float realDelta);
  // A loaded app-open ad asks to be shown (LocalAppOpenAd::Show).
  void ShowAppOpen(const std::shared_ptr<LocalAppOpenAd>& ad);
  // The network installed as Ads::Get(), if it is a local one.
  static LocalAdNetwork* Active();

 private:
  struct PendingLoad {
    AdFormat format;
    std::string unit;
    double remaining;
    AppOpenLoadCallback appOpenDone;  // app-open loads only
    bool nonPersonalized = false;
    uint64_t world = 0;  // the world that asked (see Post)
  };
  struct Showing {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    AdOutcome outcome = AdOutcome::Watch;
    double elapsed = 0;
    bool rewarded = false;  // the reward was granted
    bool nonPersonalized = false;
    World* world = nullptr;
    std::shared_ptr<LocalAppOpenAd> appOpen;
  };
  struct AdView {
    std::string unit;
    AdViewPosition position = AdViewPosition::BottomCenter;
    Color background{0, 0, 0, 1};
    bool loaded = false;
    bool shown = false;
  };

  // Queued callbacks belong to the world they were posted in: one whose
  // world is gone (a test's, an app's that quit) is dropped, never run
  // against the next world's objects.
  void Post(std::function<void()> f);
  void NoteRequest(AdFormat format);
  void FinishAppOpenLoad(const PendingLoad& p);
  void BeginShowing(AdFormat format, const std::string& unit, AdOutcome outcome, World& w);
  // The handlers of a format, or none when they were set in a world that is
  // gone (they would reach its freed objects).
  const AdCallbacks& CallbacksOf(AdFormat f);
  AdInfo InfoFor(AdFormat format, const std::string& unit) const;
  void FinishLoad(const PendingLoad& p);
  void OpenScreen();
  void RefreshScreen();
  void RefreshAdViews();
  void EnsureAdViewObjects();

  LocalAdNetworkConfig config_;
  std::function<void()> onInitialized_;
  std::string userId_, sdkKey_;
  bool initialized_ = false;
  bool initPending_ = false;
  std::map<AdFormat, AdCallbacks> callbacks_;
  std::map<AdFormat, uint64_t> callbacksWorld_;  // World::serial() of the setter
  uint64_t onInitializedWorld_ = 0;
  std::vector<PendingLoad> pending_;
  std::map<AdFormat, std::vector<std::string>> ready_;  // loaded, unshown units
  std::map<AdFormat, std::deque<std::string>> injectedLoadFailures_;
  std::map<AdFormat, int> loadRequests_;
  std::map<AdFormat, int> nonPersonalizedRequests_;
  std::map<AdFormat, bool> lastNonPersonalized_;
  // Ads handed out hold this weakly, so an ad outliving its network shows nothing.
  std::shared_ptr<LocalAdNetwork*> self_ = std::make_shared<LocalAdNetwork*>(this);
  std::map<AdFormat, AdView> views_;
  struct Queued {
    uint64_t world = 0;  // World::serial() at Post
    std::function<void()> call;
  };
  std::deque<Queued> queue_;
  AdOutcome nextOutcome_ = AdOutcome::Watch;
  Showing showing_;
  std::mt19937_64 fillRandom_{0x5eedad5ULL};

  // The screens (rebuilt in the current world when gone).
  Ref<GameObject> screen_;
  Ref<Text> countdownText_;
  Ref<Text> titleText_;
  Ref<Text> privacyText_;
  Ref<Text> closeLabel_;
  Ref<GameObject> viewsCanvas_;
  Ref<GameObject> banner_;
  Ref<GameObject> mrec_;
};

// An app-open ad of the local network: shown once, on the network's screen.
class LocalAppOpenAd : public AppOpenAd, public std::enable_shared_from_this<LocalAppOpenAd> {
 public:
  LocalAppOpenAd(std::weak_ptr<LocalAdNetwork*> network, std::string unit, bool nonPersonalized)
      : network_(std::move(network)), unit_(std::move(unit)), nonPersonalized_(nonPersonalized) {}
  void Show() override;
  const std::string& unit() const override { return unit_; }
  bool nonPersonalized() const override { return nonPersonalized_; }
  bool shown = false;

 private:
  std::weak_ptr<LocalAdNetwork*> network_;
  std::string unit_;
  bool nonPersonalized_;
};

// The network's slot in the frame: OnUpdate ticks the active local network,
// also while the world is suspended behind its screen.
class LocalAdNetworkSystem : public System {
 public:
  int order() const override { return 50; }
  bool runsWhileSuspended() const override { return true; }
  void OnUpdate() override;
};

}  // namespace cf
