#include "app/runner_commands.h"

#include <string>

#include "app/driver.h"
#include "platform/time.h"
#include "runner/player.h"

namespace cf {

namespace {
constexpr double kSteerSeconds = 0.5;
constexpr float kReferenceWidth = 1080.0f;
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
    float perFrame = dx / kReferenceWidth / float(frames);
    for (int f = 0; f < frames; ++f) {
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
