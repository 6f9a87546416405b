/*
 * Plays the part of an ad network inside the game itself. A load waits in pending_ until Tick has
 * counted down its delay, then lands in ready_ or fails; Show takes it from there, opens the ad
 * screen and suspends the world until the ad closes. Results that Show and the ad views report go
 * through queue_, which Tick drains. Tick is driven by LocalAdNetworkSystem, for the active
 * network only. Loads, queued calls and callback sets carry the serial of the world they came from
 * and are skipped once another world is current.
 */
#include "platform/local_ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/replay_log.h"
#include "platform/ui_builder.h"

namespace cf {
namespace {

// ----- layout of the advertisement screen and the ad views ------------------
constexpr int kScreenSortingOrder = 32000;  // above every game layer
// Below kScreenSortingOrder, so a full-screen ad covers the banner and the MREC.
constexpr int kViewsSortingOrder = 31000;
constexpr UiLayout kTitle = UiLayout::Centre({0, 420}, {960, 160});
constexpr UiLayout kPrivacy = UiLayout::Centre({0, 320}, {960, 60});
constexpr UiLayout kArt = UiLayout::Centre({0, 0}, {820, 560});
constexpr UiLayout kCountdown = UiLayout::Centre({0, -420}, {960, 120});
constexpr UiLayout kClose = UiLayout::At({1, 1}, {-40, -80}, {150, 150});
constexpr UiLayout kLearnMore = UiLayout::Centre({0, -640}, {620, 150});
constexpr float kBannerHeight = 160.0f;
constexpr UiLayout kMrec = UiLayout::At({0.5f, 0}, {0, 40}, {900, 750});
constexpr Color kScreenBack{0.08f, 0.09f, 0.14f, 1};
constexpr Color kArtColour{0.95f, 0.62f, 0.18f, 1};
constexpr Color kCloseColour{0.25f, 0.25f, 0.3f, 1};
constexpr Color kLearnColour{0.2f, 0.65f, 0.3f, 1};
constexpr Color kMrecColour{0.18f, 0.32f, 0.55f, 1};

// The network constructed last; the system's OnUpdate ticks this one.
LocalAdNetwork* g_active = nullptr;
std::unique_ptr<AdMediationClient>& Installed() {
  static std::unique_ptr<AdMediationClient> c;
  return c;
}

// 0 means there was no world. The checks that compare serials let a stored 0 match whichever world
// is current, so work queued before the first world exists still runs.
uint64_t CurrentSerial() {
  World* w = World::CurrentOrNull();
  return w ? w->serial() : 0;
}

// Entry points such as Load and Show call this first, because loads and posted callbacks move on
// only when the system's OnUpdate calls Tick. Without a world it does nothing.
void EnsureSystem() {
  if (World* w = World::CurrentOrNull()) w->GetSystem<LocalAdNetworkSystem>();
}

}  // namespace

// ----- the interface's helpers -----------------------------------------------

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Mrec:
      return "mrec";
    case AdFormat::AppOpen:
      return "app_open";
  }
  return "unknown";
}

// AdError{204, "No fill"} reads "No fill (code 204)".
std::string AdError::ToString() const { return message + " (code " + std::to_string(code) + ")"; }

// The local network is built on first use, so a client given to Set before that keeps it from
// being built. After Set(nullptr) the next call builds a fresh one.
AdMediationClient& Ads::Get() {
  auto& c = Installed();
  if (!c) c = std::make_unique<LocalAdNetwork>();
  return *c;
}
// Destroys the client held before, so a reference obtained from Get must not be kept across this
// call.
void Ads::Set(std::unique_ptr<AdMediationClient> client) { Installed() = std::move(client); }

namespace {
std::unique_ptr<AppOpenAdClient>& InstalledAppOpen() {
  static std::unique_ptr<AppOpenAdClient> c;
  return c;
}
// Stands in when no client serves app-open ads: every call fails, from the next frame.
class NoAppOpenClient : public AppOpenAdClient {
 public:
  void InitializeAppOpen(std::function<void(bool, const std::string&)> done) override {
    Log::Error("App-open: no client serves app-open advertisements in this build");
    if (done) done(false, "no app-open client");
  }
  void LoadAppOpen(const std::string&, ScreenOrientation, AppOpenLoadCallback done) override {
    AdError e{-1, "no app-open client"};
    if (done) done(nullptr, &e);
  }
};
}  // namespace

AppOpenAdClient& AppOpenAds::Get() {
  if (auto& c = InstalledAppOpen()) return *c;
  if (auto* c = dynamic_cast<AppOpenAdClient*>(&Ads::Get())) return *c;
  static NoAppOpenClient none;
  return none;
}
void AppOpenAds::Set(std::unique_ptr<AppOpenAdClient> client) { InstalledAppOpen() = std::move(client); }

// ----- the network -------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkConfig config) : config_(std::move(config)) {
  // Settings outside their range are pulled in: a fillRate of 1.3 becomes 1, and a delay of -2 s
  // becomes 0.
  config_.fillRate = std::clamp(config_.fillRate, 0.0, 1.0);
  config_.fillDelaySeconds = std::max(0.0, config_.fillDelaySeconds);
  config_.countdownSeconds = std::max(0.0, config_.countdownSeconds);
  g_active = this;
}

LocalAdNetwork::~LocalAdNetwork() {
  // A replacement built before this one is destroyed has already put itself here, and its pointer
  // must survive.
  if (g_active == this) g_active = nullptr;
  // Their buttons call this network.
  if (World::CurrentOrNull()) {
    // The comma operator puts both calls under the one if, so neither runs when the object is
    // already gone.
    if (GameObject* go = screen_.get()) go->SetActive(false), Destroy(go);
    if (GameObject* go = viewsCanvas_.get()) go->SetActive(false), Destroy(go);
  }
  // A network dropped mid-ad must not leave the app frozen behind it.
  if (showing_.active && showing_.world && showing_.world == World::CurrentOrNull()) {
    // The stored world pointer may be stale, so it is used only after it has been found equal to
    // the current world.
    showing_.world->SetSuspended(false);
    Application::SetPaused(*showing_.world, false);
  }
}

LocalAdNetwork* LocalAdNetwork::Active() { return g_active; }

// Stamps the call with the current world. One posted during the load or ad-view step of a Tick
// still runs in that Tick, since the queue is drained after them.
void LocalAdNetwork::Post(std::function<void()> f) { queue_.push_back({CurrentSerial(), std::move(f)}); }

// Has to be set before the queued start-up runs: that is where the handler is called, and a later
// Initialize returns early.
void LocalAdNetwork::SetOnInitialized(std::function<void()> handler) {
  onInitialized_ = std::move(handler);
  onInitializedWorld_ = CurrentSerial();
}

void LocalAdNetwork::SetCallbacks(AdFormat format, AdCallbacks callbacks) {
  callbacks_[format] = std::move(callbacks);
  callbacksWorld_[format] = CurrentSerial();
}

// A format without callbacks gets a default entry with serial 0 and empty handlers, and a set from
// another world is replaced by the empty one. The result is therefore usable as it is, but each
// handler must be tested before it is called.
const AdCallbacks& LocalAdNetwork::CallbacksOf(AdFormat f) {
  static const AdCallbacks none;
  const uint64_t w = callbacksWorld_[f];
  return w == 0 || w == CurrentSerial() ? callbacks_[f] : none;
}

void LocalAdNetwork::Initialize() {
  // A second call, whether start-up is queued or finished, queues nothing, so the handler is not
  // called twice.
  if (initialized_ || initPending_) return;
  initPending_ = true;
  EnsureSystem();
  // The network's own start-up completes whichever world is current then
  // (a later one's Initialize would otherwise wait on it for ever); only
  // the handler belongs to the world that set it.
  queue_.push_back({0, [this] {
                      // Both flags change before the handler runs, so an Initialize made from
                      // inside it returns early.
                      initPending_ = false;
                      initialized_ = true;
                      if (onInitialized_ && (onInitializedWorld_ == 0 || onInitializedWorld_ == CurrentSerial()))
                        onInitialized_();
                    }});
}

// Builds the record anew from the config each time; the revenue depends on the format alone, not
// on the unit.
AdInfo LocalAdNetwork::InfoFor(AdFormat format, const std::string& unit) const {
  AdInfo i;
  i.adUnitIdentifier = unit;
  i.networkName = config_.networkName;
  i.placement = "";
  switch (format) {
    case AdFormat::Interstitial:
      i.revenue = config_.interstitialRevenue;
      break;
    case AdFormat::Rewarded:
      i.revenue = config_.rewardedRevenue;
      break;
    case AdFormat::Banner:
      i.revenue = config_.bannerRevenue;
      break;
    case AdFormat::Mrec:
      i.revenue = config_.mrecRevenue;
      break;
    case AdFormat::AppOpen:
      i.revenue = config_.appOpenRevenue;
      break;
  }
  return i;
}

// Reads consent at the moment of the request. It must run before a PendingLoad is filled in,
// because the load copies the answer back through lastRequestNonPersonalized.
void LocalAdNetwork::NoteRequest(AdFormat format) {
  const bool npa = !DataConsent::personalisedAdsAllowed();
  lastNonPersonalized_[format] = npa;
  if (npa) ++nonPersonalizedRequests_[format];
}

// Uses find rather than operator[], so a format never requested answers 0 without gaining an
// entry.
int LocalAdNetwork::nonPersonalizedRequests(AdFormat format) const {
  auto it = nonPersonalizedRequests_.find(format);
  return it == nonPersonalizedRequests_.end() ? 0 : it->second;
}

bool LocalAdNetwork::lastRequestNonPersonalized(AdFormat format) const {
  auto it = lastNonPersonalized_.find(format);
  return it != lastNonPersonalized_.end() && it->second;
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unit) {
  EnsureSystem();
  // Counted ahead of the early returns: two calls for a unit already in flight add 2 here but
  // start no further load.
  ++loadRequests_[format];
  NoteRequest(format);
  if (format == AdFormat::Banner || format == AdFormat::Mrec) return;  // ad views load themselves
  if (format == AdFormat::AppOpen) {
    Post([this, unit] {
      const AdCallbacks& cb = CallbacksOf(AdFormat::AppOpen);
      if (cb.onLoadFailed) cb.onLoadFailed(unit, AdError{-1, "app-open ads load through LoadAppOpen"});
    });
    return;
  }
  for (const auto& p : pending_)
    if (p.format == format && p.unit == unit) return;  // one request in flight per unit
  // A held ad is kept and no callback is posted, so the game has only the earlier onLoaded to go
  // by.
  if (IsReady(format, unit)) return;
  // The delay is counted down by Tick, so even a delay of 0 answers from a later Tick and not
  // inside this call.
  PendingLoad p{format, unit, config_.fillDelaySeconds, {}, false};
  p.nonPersonalized = lastRequestNonPersonalized(format);
  p.world = CurrentSerial();
  pending_.push_back(std::move(p));
}

bool LocalAdNetwork::IsReady(AdFormat format, const std::string& unit) const {
  auto it = ready_.find(format);
  if (it == ready_.end()) return false;
  return std::find(it->second.begin(), it->second.end(), unit) != it->second.end();
}

// The causes of failure are tried in a fixed order and the first that applies is reported, with
// code 204 for each of them.
void LocalAdNetwork::FinishLoad(const PendingLoad& p) {
  if (p.format == AdFormat::AppOpen) return FinishAppOpenLoad(p);
  std::string reason;
  if (!initialized_) {
    reason = "SDK not initialised";
  } else if (!Device::IsNetworkAvailable()) {
    reason = "No network connection";
  } else if (auto& inj = injectedLoadFailures_[p.format]; !inj.empty()) {
    // Used up only when this branch is reached: a load that fails for want of a network leaves the
    // injected failures for later loads.
    reason = inj.front();
    inj.pop_front();
  } else if (config_.fillRate < 1.0 &&
             std::uniform_real_distribution<double>(0.0, 1.0)(fillRandom_) >= config_.fillRate) {
    // The draw lies in [0, 1). With a fillRate of 0.7 a draw of 0.75 fails and 0.3 fills; with 0
    // each draw fails, and at 1 no number is drawn.
    reason = "No fill";
  }
  const AdCallbacks& cb = CallbacksOf(p.format);
  if (!reason.empty()) {
    AdError e{204, reason};
    if (cb.onLoadFailed) cb.onLoadFailed(p.unit, e);
    return;
  }
  // Stored before the callback, so onLoaded may call Show for this unit straight away.
  ready_[p.format].push_back(p.unit);
  if (cb.onLoaded) cb.onLoaded(p.unit, InfoFor(p.format, p.unit));
}

void LocalAdNetwork::Show(AdFormat format, const std::string& unit) {
  EnsureSystem();
  // The outcome is taken by this attempt and reset to Watch even when the attempt is then refused,
  // so it does not carry over to a later show.
  AdOutcome outcome = nextOutcome_;
  nextOutcome_ = AdOutcome::Watch;
  const AdInfo info = InfoFor(format, unit);
  // Failures are posted, so onDisplayFailed does not run inside Show, and the callbacks are looked
  // up when it is delivered.
  auto failDisplay = [this, format, unit, info](int code, std::string why) {
    Post([this, format, unit, info, code, why] {
      const AdCallbacks& cb = CallbacksOf(format);
      if (cb.onDisplayFailed) cb.onDisplayFailed(unit, AdError{code, why}, info);
    });
  };
  if (format != AdFormat::Interstitial && format != AdFormat::Rewarded) {
    failDisplay(-1, std::string("not a full-screen format: ") + AdFormatName(format));
    return;
  }
  // Tested before the ad is taken from ready_, so a show refused here leaves the ad held for
  // another try.
  if (showing_.active) {
    failDisplay(-23, "another advertisement is on screen");
    return;
  }
  auto& held = ready_[format];
  auto it = std::find(held.begin(), held.end(), unit);
  if (it == held.end()) {
    failDisplay(-24, "ad not ready");
    return;
  }
  // From here on the ad is spent, also when the display fails or there is no world; the game has
  // to load again.
  held.erase(it);  // an ad is shown once
  if (outcome == AdOutcome::DisplayFail) {
    failDisplay(-5001, "ad failed to display");
    return;
  }
  World* w = World::CurrentOrNull();
  if (!w) {
    failDisplay(-1, "no running app to show in");
    return;
  }
  BeginShowing(format, unit, outcome, *w);
  // Both callbacks share one queue entry, so no other queued call comes between the display and
  // its revenue.
  Post([this, format, unit, info] {
    const AdCallbacks& cb = CallbacksOf(format);
    if (cb.onDisplayed) cb.onDisplayed(unit, info);
    if (cb.onRevenuePaid) cb.onRevenuePaid(unit, info);
  });
}

void LocalAdNetwork::BeginShowing(AdFormat format, const std::string& unit, AdOutcome outcome, World& w) {
  // Starts from a blank record, which resets the elapsed time and the reward flag of the ad
  // before.
  showing_ = {};
  showing_.active = true;
  showing_.format = format;
  showing_.unit = unit;
  showing_.outcome = outcome;
  showing_.world = &w;
  // Consent as it stands at showing time. ShowAppOpen replaces it with the choice noted when its
  // ad was requested.
  showing_.nonPersonalized = !DataConsent::personalisedAdsAllowed();
  // Comes after the fields are filled, since RefreshScreen reads them and returns at once unless
  // an ad is active.
  OpenScreen();
  // The ad takes the app over: paused handlers run, then no game frames until it closes.
  Application::SetPaused(w, true);
  w.SetSuspended(true);
}

// ----- app-open ----------------------------------------------------------------------

void LocalAdNetwork::InitializeAppOpen(std::function<void(bool ok, const std::string& error)> done) {
  EnsureSystem();
  Post([done] {
    if (done) done(true, "");
  });
}

void LocalAdNetwork::LoadAppOpen(const std::string& unit, ScreenOrientation, AppOpenLoadCallback done) {
  EnsureSystem();
  ++loadRequests_[AdFormat::AppOpen];
  NoteRequest(AdFormat::AppOpen);
  // No search for a duplicate here, unlike Load: each call has its own done, so two loads of one
  // unit give two separate ads.
  PendingLoad p{AdFormat::AppOpen, unit, config_.fillDelaySeconds, std::move(done), false};
  p.nonPersonalized = lastRequestNonPersonalized(AdFormat::AppOpen);
  p.world = CurrentSerial();
  pending_.push_back(std::move(p));
}

void LocalAdNetwork::FinishAppOpenLoad(const PendingLoad& p) {
  std::string reason;
  if (!Device::IsNetworkAvailable()) {
    reason = "No network connection";
  } else if (auto& inj = injectedLoadFailures_[AdFormat::AppOpen]; !inj.empty()) {
    reason = inj.front();
    inj.pop_front();
  } else if (config_.fillRate < 1.0 &&
             std::uniform_real_distribution<double>(0.0, 1.0)(fillRandom_) >= config_.fillRate) {
    reason = "No fill";
  }
  // Placed after the reason is worked out, so a load without a callback still uses up an injected
  // failure.
  if (!p.appOpenDone) return;
  if (!reason.empty()) {
    AdError e{204, reason};
    // The error is a local variable, so the callback must copy whatever it wants to keep.
    p.appOpenDone(nullptr, &e);
    return;
  }
  // The ad is owned by whoever keeps the pointer and does not enter ready_. It holds only a weak
  // handle to the network, which lets its Show notice that the network has gone.
  p.appOpenDone(std::make_shared<LocalAppOpenAd>(self_, p.unit, p.nonPersonalized), nullptr);
}

void LocalAdNetwork::ShowAppOpen(const std::shared_ptr<LocalAppOpenAd>& ad) {
  EnsureSystem();
  AdOutcome outcome = nextOutcome_;
  nextOutcome_ = AdOutcome::Watch;
  // The posted call holds a shared pointer, so the ad stays alive until its failure has been
  // reported.
  auto fail = [this, ad](int code, std::string why) {
    Post([ad, code, why] {
      if (ad->events.onFailedToPresent) ad->events.onFailedToPresent(AdError{code, why});
    });
  };
  if (ad->shown) return fail(-25, "this app-open ad was already shown");
  // Tested before the ad is marked as shown, so it can be tried again once the other ad has
  // closed.
  if (showing_.active) return fail(-23, "another advertisement is on screen");
  ad->shown = true;  // an ad is used once, also when it fails
  if (outcome == AdOutcome::DisplayFail) return fail(-5001, "ad failed to display");
  World* w = World::CurrentOrNull();
  if (!w) return fail(-1, "no running app to show in");
  BeginShowing(AdFormat::AppOpen, ad->unit(), outcome, *w);
  // Set after BeginShowing, which blanks showing_ and would wipe these two fields.
  showing_.appOpen = ad;
  showing_.nonPersonalized = ad->nonPersonalized();
  // BeginShowing has already drawn the privacy line from current consent, so it is drawn again
  // from the ad's own flag.
  RefreshScreen();
  // The amount is in millionths of a dollar. The cast cuts off the fraction, so 0.5 is added to
  // round to the nearest: 0.0125 gives 12500.5 and then 12500.
  const AdValue value{"USD", int64_t(config_.appOpenRevenue * 1e6 + 0.5)};
  Post([ad, value] {
    if (ad->events.onPresented) ad->events.onPresented();
    if (ad->events.onImpression) ad->events.onImpression();
    if (ad->events.onPaid) ad->events.onPaid(value);
  });
}

void LocalAppOpenAd::Show() {
  // The network is gone if the handle has expired or if the pointer inside it is null, so both are
  // tested.
  auto n = network_.lock();
  if (!n || !*n) {
    Log::Error("App-open: the network that loaded this ad is gone; it cannot be shown");
    return;
  }
  (*n)->ShowAppOpen(shared_from_this());
}

void LocalAdNetwork::CloseFullScreen() {
  if (!showing_.active) return;
  Showing s = showing_;
  // Cleared before any callback, so a callback may show the next ad without meeting "another
  // advertisement is on screen", and a nested close returns at once. The copy in s serves the rest
  // of the method.
  showing_ = {};
  // Hidden, not destroyed: OpenScreen uses the same objects for the next ad.
  if (GameObject* go = screen_.get()) go->SetActive(false);
  // As on a phone: the app resumes first, the close callbacks come after.
  if (s.world && s.world == World::CurrentOrNull()) {
    s.world->SetSuspended(false);
    Application::SetPaused(*s.world, false);
  }
  if (s.format == AdFormat::AppOpen) {
    if (s.appOpen && s.appOpen->events.onDismissed) s.appOpen->events.onDismissed();
    return;
  }
  const AdCallbacks& cb = CallbacksOf(s.format);
  // Called directly, not posted, so it runs inside the close button's click or the Tick that ended
  // the ad.
  if (cb.onHidden) cb.onHidden(s.unit, InfoFor(s.format, s.unit));
}

void LocalAdNetwork::ClickFullScreen() {
  if (!showing_.active || showing_.format == AdFormat::AppOpen) return;
  // Copied because the ad may be closed, and showing_ cleared, before the posted call runs.
  AdFormat f = showing_.format;
  std::string unit = showing_.unit;
  Post([this, f, unit] {
    const AdCallbacks& cb = CallbacksOf(f);
    if (cb.onClicked) cb.onClicked(unit, InfoFor(f, unit));
  });
}

void LocalAdNetwork::SetNextOutcome(AdOutcome outcome) {
  // Recorded by number, so renumbering AdOutcome would change the meaning of recorded replays.
  if (ReplayLog::recording()) ReplayLog::Note({"ad", int(outcome)});
  nextOutcome_ = outcome;
  if (outcome != AdOutcome::Unavailable) return;
  // Nothing will be loaded when the game asks: held ads expire, loads in flight are dropped.
  ready_[AdFormat::Interstitial].clear();
  ready_[AdFormat::Rewarded].clear();
  // Dropped loads are not answered: neither onLoaded nor onLoadFailed is called for them.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [](const PendingLoad& p) {
                                  return p.format == AdFormat::Interstitial || p.format == AdFormat::Rewarded;
                                }),
                 pending_.end());
  // Unavailable has done its work here, so the next Show finds the default outcome. Loads
  // requested after this call can fill as usual.
  nextOutcome_ = AdOutcome::Watch;
}

// Adds to failures already queued; each load that reaches the check takes one from the front. A
// count of 0 or less adds none.
void LocalAdNetwork::FailNextLoads(AdFormat format, int count, std::string reason) {
  for (int i = 0; i < count; ++i) injectedLoadFailures_[format].push_back(reason);
}

int LocalAdNetwork::loadRequests(AdFormat format) const {
  auto it = loadRequests_.find(format);
  return it == loadRequests_.end() ? 0 : it->second;
}

// The order is due loads, ad views, posted callbacks, then the countdown. A Show made from
// onLoaded therefore gets its onDisplayed in the same Tick, and this Tick's time already counts
// towards its countdown.
void LocalAdNetwork::Tick(float realDelta) {
  // Loads whose delay is over fill (or fail), in request order.
  std::vector<PendingLoad> due;
  for (auto& p : pending_) p.remaining -= realDelta;
  // A delay of 0.75 s with ticks of 0.25 s leaves 0.5, 0.25 and 0, so it is due on the third. The
  // 1e-9 keeps a rounding remainder from costing one more frame.
  auto split =
      std::stable_partition(pending_.begin(), pending_.end(), [](const PendingLoad& p) { return p.remaining > 1e-9; });
  due.assign(split, pending_.end());
  // Due loads leave pending_ before any callback, because a callback may call Load, which searches
  // pending_ and appends to it.
  pending_.erase(split, pending_.end());
  // A load asked for in a world that is gone answers nobody.
  for (const auto& p : due)
    if (p.world == 0 || p.world == CurrentSerial()) FinishLoad(p);

  // Ad views load once created.
  for (auto& [format, v] : views_) {
    // Start-up finishes in the queue step further down, so a view created before it loads on the
    // following Tick at the earliest.
    if (v.loaded || !initialized_) continue;
    v.loaded = true;
    const AdCallbacks& cb = CallbacksOf(format);
    if (cb.onLoaded) cb.onLoaded(v.unit, InfoFor(format, v.unit));
    RefreshAdViews();
  }

  // Callbacks posted by earlier calls; ones posted while draining wait for the next frame.
  std::size_t n = queue_.size();
  for (std::size_t i = 0; i < n && !queue_.empty(); ++i) {
    // Taken off the queue before it is called, because the call may post more.
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    // A call from another world is dropped, not kept for later.
    if (q.world == 0 || q.world == CurrentSerial()) q.call();
  }

  if (!showing_.active) return;
  showing_.elapsed += realDelta;
  const bool done = showing_.elapsed + 1e-9 >= config_.countdownSeconds;
  // The reward depends on time alone, not on the outcome: it comes once the countdown is over, and
  // an ad closed before that gives none. The flag stops later ticks from granting it again while
  // the ad stays open.
  if (done && showing_.format == AdFormat::Rewarded && !showing_.rewarded) {
    showing_.rewarded = true;
    const AdCallbacks& cb = CallbacksOf(AdFormat::Rewarded);
    if (cb.onRewardReceived) cb.onRewardReceived(showing_.unit, InfoFor(AdFormat::Rewarded, showing_.unit));
  }
  RefreshScreen();
  // onRewardReceived may have closed the ad.
  if (!showing_.active) return;
  // Granted closes itself when the countdown ends and Closed after kClosedEarlyAfter; Watch stays
  // until the close button is pressed. The reward is handled above, so onRewardReceived comes
  // before onHidden when both fall in one Tick.
  if ((showing_.outcome == AdOutcome::Granted && done) ||
      (showing_.outcome == AdOutcome::Closed && showing_.elapsed + 1e-9 >= kClosedEarlyAfter))
    CloseFullScreen();
}

// ----- the advertisement screen -------------------------------------------------

void LocalAdNetwork::OpenScreen() {
  // Built once and shown again for later ads; it is rebuilt only if the handle has become empty.
  if (!screen_) {
    BuildScope scope(World::Current());
    GameObject* canvas = ui::AddCanvas("LocalAdScreen", kScreenSortingOrder);
    DontDestroyOnLoad(canvas);
    Transform* root = canvas->transform();
    ui::AddImage(root, "AdBackground", UiLayout::Fill(), "", kScreenBack);
    titleText_ = ui::AddText(root, "txt_AdTitle", kTitle, "Advertisement", 72);
    privacyText_ = ui::AddText(root, "txt_AdPrivacy", kPrivacy, "", 40, Color{0.8f, 0.8f, 0.85f, 1});
    ui::AddImage(root, "AdArt", kArt, "RoundedRect", kArtColour);
    countdownText_ = ui::AddText(root, "txt_AdCountdown", kCountdown, "", 56);
    // The button works from the first moment, so a rewarded ad can be closed before its reward.
    Button* close = ui::AddButton(root, "AdCloseButton", kClose, {"RoundedRect", kCloseColour, "X", 64},
                                  [this] { CloseFullScreen(); });
    closeLabel_ = close->GetComponentInChildren<Text>(true);
    ui::AddButton(root, "AdLearnMoreButton", kLearnMore, {"RoundedRect", kLearnColour, "Learn more", 52},
                  [this] { ClickFullScreen(); });
    screen_ = canvas;
  }
  screen_->SetActive(true);
  RefreshScreen();
}

void LocalAdNetwork::RefreshScreen() {
  if (!showing_.active) return;
  const bool rewarded = showing_.format == AdFormat::Rewarded;
  // Whole seconds, rounded up: of 5 s, 0.2 elapsed leaves 4.8 and shows 5, and 4 elapsed shows 1.
  // Taking off 1e-9 keeps a rounding error just above 1 from showing 2.
  const int left = int(std::ceil(std::max(0.0, config_.countdownSeconds - showing_.elapsed) - 1e-9));
  if (Text* t = titleText_.get())
    t->text = rewarded                               ? "Rewarded advertisement"
              : showing_.format == AdFormat::AppOpen ? "App-open advertisement"
                                                     : "Advertisement";
  if (Text* t = privacyText_.get()) t->text = showing_.nonPersonalized ? "Non-personalised advertisement" : "";

  if (Text* t = countdownText_.get()) {
    if (rewarded)
      t->text = showing_.rewarded ? "Reward granted - close to continue" : "Reward in " + std::to_string(left) + " s";
    else
      t->text = left > 0 ? "Ad ends in " + std::to_string(left) + " s" : "Close to continue";
  }
}

// ----- banner and MREC placeholders ---------------------------------------------

void LocalAdNetwork::CreateAdView(AdFormat format, const std::string& unit, AdViewPosition position) {
  if (format != AdFormat::Banner && format != AdFormat::Mrec) {
    Log::Error(std::string("LocalAdNetwork: not an ad view format: ") + AdFormatName(format));
    return;
  }
  EnsureSystem();
  NoteRequest(format);
  // There is one view per format. Creating it again with another unit replaces the unit, and calls
  // naming the old one no longer match; the shown state and the background are kept.
  AdView& v = views_[format];
  v.unit = unit;
  v.position = position;
  // Makes a later Tick report onLoaded again, for the new unit.
  v.loaded = false;
}

void LocalAdNetwork::SetAdViewBackgroundColor(AdFormat format, const std::string& unit, Color color) {
  auto it = views_.find(format);
  if (it == views_.end() || it->second.unit != unit) return;
  it->second.background = color;
  RefreshAdViews();
}

void LocalAdNetwork::ShowAdView(AdFormat format, const std::string& unit) {
  auto it = views_.find(format);
  if (it == views_.end() || it->second.unit != unit) {
    Log::Warning(std::string("LocalAdNetwork: show of an ad view never created: ") + AdFormatName(format));
    return;
  }
  // Showing a visible view again pays nothing; hiding it and showing it once more does pay.
  if (it->second.shown) return;
  it->second.shown = true;
  RefreshAdViews();
  AdInfo info = InfoFor(format, unit);
  Post([this, format, unit, info] {
    const AdCallbacks& cb = CallbacksOf(format);
    if (cb.onRevenuePaid) cb.onRevenuePaid(unit, info);
  });
}

void LocalAdNetwork::HideAdView(AdFormat format, const std::string& unit) {
  auto it = views_.find(format);
  if (it == views_.end() || it->second.unit != unit) return;
  // The entry stays in views_, so the view can be shown again without being created anew.
  it->second.shown = false;
  RefreshAdViews();
}

bool LocalAdNetwork::isAdViewShown(AdFormat format) const {
  auto it = views_.find(format);
  return it != views_.end() && it->second.shown;
}

void LocalAdNetwork::EnsureAdViewObjects() {
  // If any of the three objects is gone, the whole set is built afresh.
  if (viewsCanvas_ && banner_ && mrec_) return;
  if (!World::CurrentOrNull()) return;
  BuildScope scope(World::Current());
  GameObject* canvas = ui::AddCanvas("LocalAdViews", kViewsSortingOrder);
  DontDestroyOnLoad(canvas);
  Image* banner = ui::AddImage(canvas->transform(), "AdBanner", UiLayout::Bottom(kBannerHeight), "", Color::Black());
  ui::AddText(banner->transform(), "txt_AdBanner", UiLayout::Fill(), "Advertisement", 44);
  Image* mrec = ui::AddImage(canvas->transform(), "AdMrec", kMrec, "RoundedRect", kMrecColour);
  ui::AddText(mrec->transform(), "txt_AdMrec", UiLayout::Fill(40), "Advertisement", 60);
  ui::AddButton(mrec->transform(), "AdMrecLearnMore", UiLayout::At({0.5f, 0}, {0, 50}, {520, 130}),
                {"RoundedRect", kLearnColour, "Learn more", 46}, [this] {
                  // Looked up at the click, since the unit may have been replaced after the button
                  // was built.
                  auto it = views_.find(AdFormat::Mrec);
                  if (it == views_.end()) return;
                  std::string unit = it->second.unit;
                  Post([this, unit] {
                    const AdCallbacks& cb = CallbacksOf(AdFormat::Mrec);
                    if (cb.onClicked) cb.onClicked(unit, InfoFor(AdFormat::Mrec, unit));
                  });
                });
  viewsCanvas_ = canvas;
  banner_ = banner->gameObject();
  mrec_ = mrec->gameObject();
}

void LocalAdNetwork::RefreshAdViews() {
  bool any = false;
  for (const auto& [f, v] : views_) any = any || v.shown;
  // No canvas is built until a view is first shown. Once it exists, the refresh must go on even
  // with nothing shown, because that is what hides the last view.
  if (!any && !viewsCanvas_) return;
  EnsureAdViewObjects();
  auto apply = [this](AdFormat f, GameObject* go) {
    if (!go) return;
    auto it = views_.find(f);
    const bool on = it != views_.end() && it->second.shown;
    go->SetActive(on);
    if (on && f == AdFormat::Banner)
      if (Image* img = go->GetComponent<Image>()) img->color = it->second.background;
    if (on) {
      // The placeholder sits at the bottom or the top, as created.
      if (auto* rt = go->GetComponent<RectTransform>(); rt && f == AdFormat::Banner) {
        // Applied at each refresh because CreateAdView may change the position while the object
        // lives on. The MREC keeps the place it was built with.
        UiLayout l = it->second.position == AdViewPosition::TopCenter ? UiLayout::Top(kBannerHeight)
                                                                      : UiLayout::Bottom(kBannerHeight);
        l.ApplyTo(*rt);
      }
    }
  };
  apply(AdFormat::Banner, banner_.get());
  apply(AdFormat::Mrec, mrec_.get());
}

void LocalAdNetworkSystem::OnUpdate() {
  // Unscaled time, so load delays and countdowns do not follow the game's time scale.
  if (LocalAdNetwork* n = LocalAdNetwork::Active()) n->Tick(World::Current().time().unscaledDeltaTime);
}

}  // namespace cf
