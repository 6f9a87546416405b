// crowdforge: the thin executable. Parses the command line and hands over
// to the app, the driver or the content check.
#include <chrono>
#include <fstream>
#include <iostream>

#include "app/app.h"
#include "app/bot.h"
#include "app/driver.h"
#include "app/options.h"
#include "backends/desktop/desktop_backend.h"
#include "backends/desktop/desktop_paths.h"
#include "backends/headless/headless_backend.h"
#include "backends/net/curl_http.h"
#include "backends/offscreen/offscreen_renderer.h"
#include "boot/game.h"
#include "platform/http.h"
#include "platform/log.h"

using namespace cf;

namespace {

const auto g_processStart = std::chrono::steady_clock::now();

int RunHeadless(const AppOptions& opts) {
  if (opts.scriptFile.empty()) {
    std::cerr << "crowdforge: --headless needs --script FILE (or - for standard input)\n";
    return 2;
  }
  Log::SetEcho(std::getenv("CF_LOG_ECHO") != nullptr);
  auto backend = std::make_unique<HeadlessBackend>();
  std::string error;
  // Declared before the app so it outlives every screenshot the app takes.
  std::unique_ptr<OffscreenRenderer> offscreen;
  if (opts.offscreen) {
    offscreen = OffscreenRenderer::Create(error);
    if (!offscreen) {
      std::cerr << "crowdforge: " << error << "\n";
      return 1;
    }
    offscreen->AttachTo(*backend);
  }
  App app(opts, std::move(backend));
  if (!app.Boot(error)) {
    std::cerr << "crowdforge: " << error << "\n";
    return 1;
  }
  Driver driver(app, std::cout, std::cerr);
  if (opts.scriptFile == "-") return driver.Run(std::cin, "<stdin>");
  std::ifstream in(opts.scriptFile);
  if (!in) {
    std::cerr << "crowdforge: cannot open script '" << opts.scriptFile << "'\n";
    return 1;
  }
  return driver.Run(in, opts.scriptFile);
}

int RunDesktop(AppOptions opts) {
  if (!DesktopDisplayAvailable()) {
    std::cerr << "crowdforge: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                 "  Play in a browser instead:  ./play --web   (serves http://127.0.0.1:8080)\n"
                 "  or run a script headless:   ./play --headless --script FILE\n";
    return 2;
  }
  Log::SetEcho(true);
  std::string error;
  auto backend = DesktopBackend::Create(540, 960, error);
  if (!backend) {
    std::cerr << "crowdforge: " << error << "\n  Play in a browser instead: ./play --web\n";
    return 1;
  }
  App app(opts, std::move(backend));
  if (!app.Boot(error)) {
    std::cerr << "crowdforge: " << error << "\n";
    return 1;
  }
  app.Frame();
  // Start-up cost as a player feels it: process start to the first frame on screen.
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
  Log::Info("first frame after " + std::to_string(int(ms)) + " ms");
  while (app.running()) app.Frame();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Http::SetClient(std::make_unique<CurlHttpClient>());
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opts = ParseOptions(args, error);
  if (!opts) {
    std::cerr << "crowdforge: " << error << "\n";
    return 2;
  }
  if (opts->help) {
    std::cout << UsageText();
    return 0;
  }
  if (opts->version) {
    std::cout << VersionText();
    return 0;
  }
  if (opts->checkContent) return RunContentChecks(std::cout, std::cerr);
  if (opts->bot) {
    BotOptions bot;
    if (!opts->botLevels.empty()) {
      auto range = ParseLevelRange(opts->botLevels, error);
      if (!range) {
        std::cerr << "crowdforge: " << error << "\n";
        return 2;
      }
      bot.firstLevel = range->first;
      bot.lastLevel = range->second;
    }
    bot.seed = opts->seed.value_or(1);
    bot.merge = !opts->botNoMerge;
    bot.frameStats = opts->botFrameStats;
    bot.settingsFile = opts->settingsFile;
    Log::SetEcho(std::getenv("CF_LOG_ECHO") != nullptr);
    return RunBot(bot, std::cout, std::cerr);
  }
  if (opts->headless) return RunHeadless(*opts);
  return RunDesktop(*opts);
}
