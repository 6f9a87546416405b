// crowdforge: the thin executable. Parses the command line and hands over
// to the app, the driver or the content check.
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/app.h"
#include "app/bot.h"
#include "app/bot_report.h"
#include "app/challenge_bot.h"
#include "app/driver.h"
#include "app/options.h"
#include "app/replay.h"
#include "backends/desktop/desktop_backend.h"
#include "backends/desktop/desktop_paths.h"
#include "backends/headless/headless_backend.h"
#include "backends/net/curl_http.h"
#include "backends/offscreen/offscreen_renderer.h"
#include "boot/game.h"
#include "platform/frame_gated_http.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/replay_log.h"

using namespace cf;

namespace {

// Set during static initialisation, so the first-frame time logged by RunDesktop also covers
// option parsing and the boot.
const auto g_processStart = std::chrono::steady_clock::now();

// Returns 2 when the script is missing or unreadable, 1 when the renderer or the boot fails, and
// otherwise the driver's own result.
int RunHeadless(const AppOptions& opts) {
  if (opts.scriptFile.empty()) {
    std::cerr << "crowdforge: --headless needs --script FILE (or - for standard input)\n";
    return 2;
  }
  // Only the presence of the variable counts: CF_LOG_ECHO set to 0 or to nothing still turns the
  // echo on.
  Log::SetEcho(std::getenv("CF_LOG_ECHO") != nullptr);
  // A script prints the same lines every run: answers arrive by frame count.
  Http::SetClient(std::make_unique<FrameGatedHttpClient>(Http::TakeClient()));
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
    // Has to come before the backend moves into the app, because the local pointer is null from
    // then on.
    offscreen->AttachTo(*backend);
  }
  // The script is read whole before anything boots: a folder, a FIFO or a huge file is a bad command line.
  std::string scriptText;
  // A dash skips this step, and the driver reads standard input directly once the app has booted.
  // For a file, the size limit and any read error are dealt with here.
  if (opts.scriptFile != "-") {
    auto text = ReadTextFile(opts.scriptFile, &error, kMaxScriptFileBytes);
    if (!text) {
      std::cerr << "crowdforge: --script '" << opts.scriptFile << "': " << error << "\n";
      return 2;
    }
    scriptText = std::move(*text);
  }
  App app(opts, std::move(backend));
  if (!app.Boot(error)) {
    std::cerr << "crowdforge: " << error << "\n";
    return 1;
  }
  Driver driver(app, std::cout, std::cerr);
  int rc = 0;
  if (opts.scriptFile == "-") {
    rc = driver.Run(std::cin, "<stdin>");
  } else {
    std::istringstream in(scriptText);
    rc = driver.Run(in, opts.scriptFile);
  }
  // Runs whatever rc is, so a recording is also closed after a failed script. The frame count and
  // the hash are taken before the recording stops and while the app still exists.
  if (ReplayLog::recording()) {
    // The line a replay of this recording prints, to compare with.
    std::cout << "replay: " << ReplayLog::frame() << " frames, state hash " << HashText(GameStateHash(app.world()))
              << "\n";
    ReplayLog::Stop();
  }
  return rc;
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
  // Run once outside the loop so that the time to the first frame can be taken right after it.
  app.Frame();
  // Start-up cost as a player feels it: process start to the first frame on screen.
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
  Log::Info("first frame after " + std::to_string(int(ms)) + " ms");
  while (app.running()) app.Frame();
  ReplayLog::Stop();
  if (!opts.recordFile.empty()) Log::Info("replay written to " + opts.recordFile);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Installed before a mode is chosen; RunHeadless later takes this client out and wraps it in the
  // frame-gated one, so it must already be in place.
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
  if (opts->verbose) Log::SetEchoLevel(LogLevel::Info);
  // From here the first matching mode wins, in the order content check, replay, challenge bot,
  // bot, headless, window. Options with both a replay file and headless set therefore run the
  // replay.
  if (opts->checkContent) return RunContentChecks(std::cout, std::cerr);
  if (!opts->replayFile.empty()) {
    Log::SetEcho(std::getenv("CF_LOG_ECHO") != nullptr);
    return RunReplay(opts->replayFile, std::cout, std::cerr);
  }
  // Both flags are needed; botChallenge without bot falls through to the modes below.
  if (opts->bot && opts->botChallenge) {
    ChallengeBotOptions cb;
    cb.seed = opts->seed.value_or(1);
    cb.battles = opts->botBattles;
    cb.board = opts->botBoard;
    // Zero or less means no level was chosen and gives 10, while 25 stays 25.
    cb.level = opts->botLevel > 0 ? opts->botLevel : 10;
    cb.settingsFile = opts->settingsFile;
    cb.reportFile = opts->botReport;
    Log::SetEcho(std::getenv("CF_LOG_ECHO") != nullptr);
    return cb.reportFile.empty() ? RunChallengeBot(cb, std::cout, std::cerr)
                                 : RunChallengeReport(cb, std::cout, std::cerr);
  }
  if (opts->bot) {
    BotOptions bot;
    // With no range given, firstLevel and lastLevel keep the defaults of BotOptions.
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
    if (!opts->botReport.empty()) {
      // The lines go to the terminal; the attempts (with their gold moves) into the picture.
      std::vector<BotAttempt> attempts;
      // The attempts are collected only on this path, since the picture is drawn from them. It is
      // written even if the run returns a non-zero code, and a failed write returns 1 in place of
      // that code.
      const int rc = RunBot(bot, std::cout, std::cerr, &attempts);
      std::string werr;
      if (!WriteReport(opts->botReport, CampaignSvg(CampaignPoints(attempts)), werr)) {
        std::cerr << "crowdforge --bot --report: " << werr << "\n";
        return 1;
      }
      return rc;
    }
    return RunBot(bot, std::cout, std::cerr);
  }
  if (opts->headless) return RunHeadless(*opts);
  return RunDesktop(*opts);
}
