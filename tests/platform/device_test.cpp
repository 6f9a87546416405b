// Connectivity as the device reports it: the backend's source when there is
// one, held offline for a while after a request could not reach its server.
#include "platform/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/analytics.h"

namespace cf {
namespace {

// Device and Clock keep their state outside the fixture, so whatever a test sets would carry over
// into the next one unless TearDown undoes it. The injected clock stands still until a test moves
// it, which lets the hold be crossed without waiting.
class ConnectivityTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::Inject(*LocalDateTime::ParseIso("2026-12-23T10:00:00")); }
  void TearDown() override {
    // An empty function uninstalls the source. The one installed below captures the fixture, so it
    // must not outlive it.
    Device::SetConnectivitySource({});
    Device::SetNetworkAvailable(true);
    Clock::UseSystemClock();
  }
  // What the installed source answers. It is read through the captured fixture on each query, so a
  // change shows in the next IsNetworkAvailable call.
  bool sourceSays = true;
};

TEST_F(ConnectivityTest, WithoutASourceTheSwitchAnswersAndRequestsChangeNothing) {
  Device::SetNetworkAvailable(false);
  EXPECT_FALSE(Device::IsNetworkAvailable());
  Device::SetNetworkAvailable(true);
  // With no source installed, a failed request starts no hold, and the switch alone still decides.
  Device::NoteRequestOutcome(false);
  EXPECT_TRUE(Device::IsNetworkAvailable()) << "a headless run keeps the driver's net on|off";
}

TEST_F(ConnectivityTest, AFailedRequestReadsOfflineUntilOneGetsThroughOrTheHoldEnds) {
  Device::SetConnectivitySource([this] { return sourceSays; });
  EXPECT_TRUE(Device::IsNetworkAvailable());
  sourceSays = false;
  EXPECT_FALSE(Device::IsNetworkAvailable()) << "the source: no interface, or the browser is offline";
  sourceSays = true;

  // The source says online here, yet the failure overrides it until a success is noted.
  Device::NoteRequestOutcome(false);
  EXPECT_FALSE(Device::IsNetworkAvailable());
  Device::NoteRequestOutcome(true);
  EXPECT_TRUE(Device::IsNetworkAvailable());

  Device::NoteRequestOutcome(false);
  // One second before the hold ends it still reads offline. The further move of 2 lands one second
  // past the end, so the exact boundary is left open.
  Clock::Move(Device::kOfflineHoldSeconds - 1);
  EXPECT_FALSE(Device::IsNetworkAvailable());
  Clock::Move(2);
  EXPECT_TRUE(Device::IsNetworkAvailable()) << "after the hold the source decides again";

  Device::NoteRequestOutcome(false);
  // The clock now reads an hour before the failure was noted. A plain comparison with an end time
  // would stay offline for that hour and the hold on top.
  Clock::Move(-3600);
  EXPECT_TRUE(Device::IsNetworkAvailable()) << "a clock turned back does not hold the failure for ever";
}

// Saved text files: the desktop writes them into the state folder under a
// plain name; an installed saver (the web page's download) takes them instead.
class SaveTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    root = std::filesystem::path(::testing::TempDir()) / ("savetext_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The value is copied because the setenv below may invalidate the pointer from getenv. The
    // flag tells a variable that was unset from one that was set but empty, so TearDown can
    // restore either.
    if (const char* x = std::getenv("XDG_STATE_HOME")) oldState = x, hadState = true;
    ::setenv("XDG_STATE_HOME", root.c_str(), 1);
  }
  void TearDown() override {
    if (hadState)
      ::setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    // The saver in the last test captures that test's locals by reference. They are gone by now,
    // so it must not stay installed.
    Device::SetTextFileSaver({});
    Device::SetTextFileFolder("");
    std::filesystem::remove_all(root);
  }
  static std::string Read(const std::filesystem::path& p) {
    // Binary mode compares the bytes as written, with no newline translation.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path root;
  std::string oldState;
  bool hadState = false;
};

TEST_F(SaveTextFileTest, TheDesktopWritesIntoTheStateFolderAndReplacesAnOlderFile) {
  // Asked for after SetUp has redirected the state folder, so the path follows the temporary one.
  const std::filesystem::path expected = std::filesystem::path(ServiceStateDir()) / "play.txt";
  EXPECT_EQ(Device::SaveTextFile("play.txt", "first\n"), expected.string()) << "the folder is made when missing";
  EXPECT_EQ(Device::SaveTextFile("play.txt", "second\nline\n"), expected.string());
  EXPECT_EQ(Read(expected), "second\nline\n");
  // No partial file may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(expected.string() + ".part"));
}

TEST_F(SaveTextFileTest, NamesThatLeaveTheFolderOrAFolderInTheWaySaveNothing) {
  // Refused are the empty name, the two dot names, both kinds of slash and a line break. The
  // result is an empty string, not an exception.
  for (const char* bad : {"", ".", "..", "../escape.txt", "a/b.txt", "a\\b.txt", "line\nbreak"})
    EXPECT_EQ(Device::SaveTextFile(bad, "x"), "") << bad;
  EXPECT_FALSE(std::filesystem::exists(root / "escape.txt"));
  // A file where the folder should be: refused, not written elsewhere.
  std::ofstream(root / "blocked") << "x";
  Device::SetTextFileFolder((root / "blocked").string());
  EXPECT_EQ(Device::SaveTextFile("play.txt", "x"), "");
}

TEST_F(SaveTextFileTest, AnInstalledSaverTakesTheFileInsteadOfTheFolder) {
  std::string gotName, gotText;
  // The saver's return value becomes the result of SaveTextFile, so it need not be a path.
  Device::SetTextFileSaver([&](const std::string& n, const std::string& t) {
    gotName = n, gotText = t;
    return "download " + n;
  });
  EXPECT_EQ(Device::SaveTextFile("play.txt", "body"), "download play.txt");
  EXPECT_EQ(gotName, "play.txt");
  EXPECT_EQ(gotText, "body");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ServiceStateDir()) / "play.txt"));
  Device::SetTextFileSaver([](const std::string&, const std::string&) { return std::string(); });
  EXPECT_EQ(Device::SaveTextFile("play.txt", "body"), "") << "a saver that fails says so";
}

}  // namespace
}  // namespace cf
