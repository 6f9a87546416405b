/*
 * Lets a script steer the runner and adds the crowd size to the scene printout. A steer is split
 * into small steps over 30 frames and takes one of two paths: direct calls to Player::Steer, or,
 * while a replay log is recording, a pointer drag through the headless backend.
 */
#include "app/runner_commands.h"

#include <string>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "platform/replay_log.h"
#include "platform/time.h"
#include "runner/player.h"

namespace cf {

namespace {
constexpr double kSteerSeconds = 0.5;
constexpr float kReferenceWidth = 1080.0f;
constexpr float kSteerRefY = 700.0f;  // on the road, below the HUD
}  // namespace

void RegisterRunnerDriverCommands() {
  Driver::RegisterCommand("steer", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() < 2) {
      error = "steer needs DX (reference units)";
      return false;
    }
    double dxIn = 0;
    if (std::string why = Driver::ParseNumber(a[1], -100000, 100000, dxIn); !why.empty()) {
      error = "steer: " + why;
      return false;
    }
    const float dx = float(dxIn);
    if (!Player::instanceOrNull()) {
      error = "steer: no Player in this scene";
      return false;
    }
    int frames = int(kSteerSeconds * 60.0);
    if (ReplayLog::recording()) {
      // A recorded play carries input only: the same drag as a finger on the road, through the pointer.
      HeadlessBackend* hb = d.app().headless();
      if (!hb) {
        error = "steer: a recorded steer needs the headless backend";
        return false;
      }
      const Vec2 from{kReferenceWidth / 2, kSteerRefY};
      hb->QueuePointerDown(Driver::ReferenceToScreen(from));
      d.app().Frame();
      for (int f = 1; f <= frames; ++f) {
        // Computed from the start point, so rounding does not add up: DX 300 moves 10 units a
        // frame, from 540 to 840. Press and release take a frame each, 32 in all.
        hb->QueuePointerMove(Driver::ReferenceToScreen({from.x + dx * float(f) / float(frames), from.y}));
        d.app().Frame();
      }
      hb->QueuePointerUp();
      d.app().Frame();
      return true;
    }
    // Steer gets a share of the reference width: DX 540 is half of it, about 0.0167 per frame.
    float perFrame = dx / kReferenceWidth / float(frames);
    for (int f = 0; f < frames; ++f) {
      // Looked up again each frame, as the Player may disappear during the steer.
      if (Player* p = Player::instanceOrNull()) p->Steer(perFrame, Time::smoothDeltaTime());
      d.AdvanceSeconds(1.0 / 60.0);
    }
    return true;
  });
  Driver::RegisterSceneField([]() -> std::string {
    Player* p = Player::instanceOrNull();
    return p ? "crowd=" + std::to_string(p->baseSoldiers.size()) : std::string();
  });
}

}  // namespace cf
