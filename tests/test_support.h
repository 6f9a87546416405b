// Shared fixtures: a fresh World per test with a clean log capture, input
// and clock, stepping in the headless backend's 1/60 s frames. The player
// has agreed to data processing unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/world.h"

namespace cf::test {

// Settings that keep a booted app on this machine: the region lookup goes to
// a closed loopback port and the remote switches come from the offline file.
inline std::string OfflineSettings() { return std::string(CF_SOURCE_DIR) + "/tests/scenarios/offline_settings.json"; }

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearCapture();
    Input::Reset();
    Application::Reset();
    Clock::UseSystemClock();
    Device::SetNetworkAvailable(true);
    DataConsent::Set(ConsentState::Granted);
    world = std::make_unique<World>();
  }
  void TearDown() override { world.reset(); }

  void Step(int frames = 1, double dt = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) world->Step(dt);
  }
  // Whole frames covering `seconds` of real time.
  void StepSeconds(double seconds, double dt = 1.0 / 60.0) { Step(int(seconds / dt + 0.5), dt); }

  std::unique_ptr<World> world;
};

// Every event of type E announced on the current world's bus while this
// lives, oldest first: tests record what happened by listening, as the
// game's own features do.
template <class E>
class Heard {
 public:
  Heard() : sub_(World::Current().events().Subscribe<E>([this](const E& e) { events.push_back(e); })) {}
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;

  std::size_t count() const { return events.size(); }
  template <class Pred>
  std::size_t count(Pred p) const {
    std::size_t n = 0;
    for (const E& e : events) n += p(e) ? 1 : 0;
    return n;
  }

  std::vector<E> events;

 private:
  Subscription sub_;
};

}  // namespace cf::test
