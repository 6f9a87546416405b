// The driver's answer to the first-run consent question: it waits until one
// of the two panels is up and taps its buttons through the UI, as a player
// would (the age box, then Agree; or No thanks), so scripts from a fresh save read "consent yes" where a player taps.
#include "app/consent_commands.h"

#include <cmath>

#include "app/driver.h"
#include "core/game_settings.h"
#include "platform/json.h"
#include "services/cdpr_ccpa.h"

#ifndef __EMSCRIPTEN__
#include <httplib.h>

#include <memory>
#include <thread>
#endif

namespace cf {
namespace {

// A panel is up once it is shown and its content has moved in from below the screen.
bool PanelUp() {
  CDPR_CCPA* c = CDPR_CCPA::instanceOrNull();
  if (!c) return false;
  auto up = [](const Ref<GameObject>& p, const Ref<RectTransform>& content) {
    return p && p->activeInHierarchy() && content && std::abs(content->anchoredPosition.y) < 1.0f;
  };
  return up(c->GDPR, c->transContentGDPR) || up(c->CCPA, c->transContentCCPA);
}

#ifndef __EMSCRIPTEN__
// The region lookup's answer, served from this process on a loopback port
// for the rest of the run, so a script can be "in California" without any
// outside service.
class RegionAnswer {
 public:
  explicit RegionAnswer(std::string body) : body_(std::move(body)) {
    server_.Post("/json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RegionAnswer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  std::string body_;
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

std::unique_ptr<RegionAnswer>& Region() {
  static std::unique_ptr<RegionAnswer> r;
  return r;
}
#endif

}  // namespace

void RegisterConsentDriverCommands() {
  Driver::RegisterCommand("consent-region", [](Driver&, const Driver::Args& a, std::string& error) {
    if (a.size() != 2) {
      error = "usage: consent-region NAME (before the lookup starts: the script's first command)";
      return false;
    }
#ifdef __EMSCRIPTEN__
    error = "consent-region needs a loopback server, which the web build has not";
    return false;
#else
    Region().reset();
    Region() = std::make_unique<RegionAnswer>(Json{{"status", "success"}, {"regionName", a[1]}}.dump());
    if (Region()->port() <= 0) {
      error = "no loopback port for the region answer";
      Region().reset();
      return false;
    }
    GameSettings s = Settings();
    s.geolocationUrl = "http://127.0.0.1:" + std::to_string(Region()->port()) + "/json";
    InstallSettings(std::move(s));
    return true;
#endif
  });
  Driver::RegisterCommand("consent", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() < 2 || a.size() > 3 || (a[1] != "yes" && a[1] != "no")) {
      error = "usage: consent yes|no [TIMEOUT]";
      return false;
    }
    double timeout = 15;
    if (a.size() == 3) {
      if (std::string why = Driver::ParseNumber(a[2], 0, Driver::kMaxSeconds, timeout); !why.empty()) {
        error = "consent: " + why + " (a timeout in seconds)";
        return false;
      }
    }
    if (!d.AdvanceUntil(PanelUp, timeout)) {
      error = "no consent panel appeared within " + (a.size() == 3 ? a[2] : std::string("15")) + " s";
      return false;
    }
    // Agreeing is what a player does: tick the age box, then Agree.
    if (a[1] == "no") return d.Execute("tap BtnNoThanks", error);
    return d.Execute("tap toggleAge", error) && d.Execute("tap Btn_Agree", error);
  });
}

}  // namespace cf
