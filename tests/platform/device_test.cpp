// Connectivity as the device reports it: the backend's source when there is
// one, held offline for a while after a request could not reach its server.
#include "platform/device.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

class ConnectivityTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::Inject(*LocalDateTime::ParseIso("2026-12-23T10:00:00")); }
  void TearDown() override {
    Device::SetConnectivitySource({});
    Device::SetNetworkAvailable(true);
    Clock::UseSystemClock();
  }
  bool sourceSays = true;
};

TEST_F(ConnectivityTest, WithoutASourceTheSwitchAnswersAndRequestsChangeNothing) {
  Device::SetNetworkAvailable(false);
  EXPECT_FALSE(Device::IsNetworkAvailable());
  Device::SetNetworkAvailable(true);
  Device::NoteRequestOutcome(false);
  EXPECT_TRUE(Device::IsNetworkAvailable()) << "a headless run keeps the driver's net on|off";
}

TEST_F(ConnectivityTest, AFailedRequestReadsOfflineUntilOneGetsThroughOrTheHoldEnds) {
  Device::SetConnectivitySource([this] { return sourceSays; });
  EXPECT_TRUE(Device::IsNetworkAvailable());
  sourceSays = false;
  EXPECT_FALSE(Device::IsNetworkAvailable()) << "the source: no interface, or the browser is offline";
  sourceSays = true;

  Device::NoteRequestOutcome(false);
  EXPECT_FALSE(Device::IsNetworkAvailable());
  Device::NoteRequestOutcome(true);
  EXPECT_TRUE(Device::IsNetworkAvailable());

  Device::NoteRequestOutcome(false);
  Clock::Move(Device::kOfflineHoldSeconds - 1);
  EXPECT_FALSE(Device::IsNetworkAvailable());
  Clock::Move(2);
  EXPECT_TRUE(Device::IsNetworkAvailable()) << "after the hold the source decides again";

  Device::NoteRequestOutcome(false);
  Clock::Move(-3600);
  EXPECT_TRUE(Device::IsNetworkAvailable()) << "a clock turned back does not hold the failure for ever";
}

}  // namespace
}  // namespace cf
