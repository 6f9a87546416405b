/*
 * Drives a booted headless app through its script commands and checks return codes, printed text
 * and error messages. The fixture boots the app before building the driver on it; a test then
 * feeds a whole script through Run, or a single line through Execute, and compares the streams or
 * the app's state. The two streams gather text across runs within a test, so tests that run
 * several scripts clear them between checks. The command-line tests skip the fixture: they start
 * the built binary through a shell and judge its exit status and combined output.
 */
#include "app/driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/options.h"
#include "backends/headless/headless_backend.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "test_support.h"

namespace cf {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  // The fixed seed and clock make runs repeatable, and clearing the capture drops log lines left
  // by earlier tests. A failed boot ends SetUp at the ASSERT, before a driver is built on an app
  // that did not start.
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearCapture();
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    o.clockIso = "2026-12-23T10:00:00";
    app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>());
    std::string error;
    ASSERT_TRUE(app->Boot(error)) << error;
    driver = std::make_unique<Driver>(*app, out, err);
  }
  // The name "t.txt" is what error messages carry as their prefix, as in "t.txt:1:". The result is
  // 0 when the script ends or quits and 1 when a line fails.
  int Run(const std::string& script) {
    std::istringstream in(script);
    return driver->Run(in, "t.txt");
  }
  // Declaration order matters: members are destroyed in reverse, so the driver goes before the app
  // and the streams it was built on.
  std::ostringstream out, err;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
};

// The first print runs while the start-up scene is still showing; the wait then has up to 10 s to
// reach Main, where a state is printed as well.
TEST_F(DriverTest, BootsIntoMainThroughTheLoop) {
  EXPECT_EQ(Run("print scene\nconsent yes\nuntil scene=Main 10\nprint scene\n"), 0) << err.str();
  EXPECT_EQ(out.str(), "scene=Loading popup=none\nscene=Main state=RunMode popup=none\n");
}

TEST_F(DriverTest, ErrorsNameTheLineAndWhy) {
  struct Case {
    std::string script;
    std::string expect;
  };
  const Case cases[] = {
      // Before the first frame nothing has been loaded or stored yet.
      {"print save\n", "t.txt:1: print save: no \"GameSave\" record is stored yet"},
      {"# comment\n\nfrobnicate 3\n", "t.txt:3: frobnicate 3: unknown command 'frobnicate'"},
      {"wait soon\n", "t.txt:1: wait soon: wait: 'soon' is not a number (seconds)"},
      {"until scene=Nowhere 0.5\n", "t.txt:1: until scene=Nowhere 0.5: timed out after 0.5 s (scene is"},
      {"tap Btn_Start\n", "t.txt:1: tap Btn_Start: no active UI object or handler named 'Btn_Start'"},
      {"print field nosuch\n", "t.txt:1: print field nosuch: GameSave has no field 'nosuch'"},
      {"until popup=PopupEndLevel 0.5\n", "t.txt:1: until popup=PopupEndLevel 0.5: timed out after 0.5 s"},
      {"clock tomorrow\n", "t.txt:1: clock tomorrow: 'tomorrow' is not a local date-time"},
      {"net maybe\n", "usage: net on|off"},
      {"press 10\n", "usage: press X Y"},
      {"consent maybe\n", "usage: consent yes|no [TIMEOUT]"},
      // The panel comes with the first-open flow, 3.6 s into the start-up.
      {"consent yes 1\n", "t.txt:1: consent yes 1: no consent panel appeared within 1 s"},
  };
  // All cases share one app, so their order matters. `print save` comes first, while no record
  // exists. The two 0.5 s timeouts and the 1 s consent wait add up to 2 s, which stays short of
  // the 3.6 s at which the panel would appear.
  for (const Case& c : cases) {
    err.str("");
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_NE(err.str().find(c.expect), std::string::npos) << "got: " << err.str();
  }
}

// Numbers are parsed strictly and within bounds; nothing is half-read, nothing hangs or overflows.
TEST_F(DriverTest, NumbersOutsideTheirBoundsOrMalformedAreRefused) {
  struct Case {
    const char* line;
    const char* expect;
  };
  // Two kinds of refusal are told apart: text that is not a plain decimal number (nan, inf, hex,
  // trailing letters) and a number that parses but falls outside the command's range.
  const Case cases[] = {
      {"wait 1e9", "'1e9' is outside 0 .. 3600"},
      {"wait 1e18", "'1e18' is outside 0 .. 3600"},
      {"wait -1", "'-1' is outside"},
      {"wait nan", "'nan' is not a number"},
      {"wait 0x10", "'0x10' is not a number"},
      {"until scene=Main nan", "'nan' is not a number"},
      {"until scene=Main inf", "'inf' is not a number"},
      {"until scene=Main -5", "'-5' is outside"},
      {"until scene=Main 5abc", "'5abc' is not a number"},
      {"consent yes inf", "'inf' is not a number"},
      {"clock +1e18", "(seconds that keep the clock within 1970-01-01 .. 9999-12-31)"},
      {"clock +1e300", "is outside"},
      {"clock -1e300", "is outside"},
      {"clock +nan", "'nan' is not a number"},
      {"clock 0001-01-01T00:00:00", "is not a local date-time"},
      {"press nan 5", "'nan' is not a number"},
      {"press 1e300 5", "is outside"},
      {"bar nan", "'nan' is not a number"},
      {"bar 0.7", "'0.7' is outside -0.5 .. 0.5"},
      {"steer 1e40", "is outside"},
      {"arena 99999999999", "is outside 1 .. 1000000"},
      {"drag-cell 0 0 1 9999999999", "is outside"},
      {"until gold=12abc", "gold= needs a whole number"},
  };
  for (const Case& c : cases) {
    // Execute hands the reason back through this string instead of the error stream, so there is
    // no script name or line number to match.
    std::string error;
    EXPECT_FALSE(driver->Execute(c.line, error)) << c.line;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.line << " -> " << error;
  }
  // The clock moved within range still works, to the second.
  std::string error;
  // Setting an absolute time first gives the relative move a known base: 86400 s is 24 h, so the
  // 23rd at 10:00 becomes the 24th at 10:00.
  ASSERT_TRUE(driver->Execute("clock 2026-12-23T10:00:00", error)) << error;
  ASSERT_TRUE(driver->Execute("clock +86400", error)) << error;
  EXPECT_EQ(Clock::Now().ToIso(), "2026-12-24T10:00:00");
}

// 23:00 plus 7200 s is 01:00 on the next day, hence day 24. The unknown command after `quit` would
// make the result 1 if it were run, so 0 shows that reading stopped there.
TEST_F(DriverTest, StopsAtQuitAndMovesTheClock) {
  EXPECT_EQ(Run("clock 2026-12-23T23:00:00\nclock +7200\nquit\nfrobnicate\n"), 0) << err.str();
  EXPECT_EQ(Clock::Now().day, 24);
  EXPECT_TRUE(driver->stopped());
}

TEST_F(DriverTest, PointerCommandsReachInput) {
  // Counts button edges as a component sees them during its own update, which shows the commands
  // arrive as ordinary input.
  struct Probe : Component {
    int downs = 0, ups = 0;
    Vec2 at;
    void Update() override {
      // The comma keeps both actions under the one `if`: the position is taken on the frame of the
      // press, so it stays (540, 960) although the pointer later moves to (600, 900).
      if (Input::GetMouseButtonDown()) ++downs, at = Input::mousePosition();
      if (Input::GetMouseButtonUp()) ++ups;
    }
  };
  auto* p = GameObject::Create("probe")->AddComponent<Probe>();
  EXPECT_EQ(Run("wait 0.1\npress 540 960\nmove 600 900\nrelease\n"), 0) << err.str();
  EXPECT_EQ(p->downs, 1);
  EXPECT_EQ(p->ups, 1);
  EXPECT_EQ(p->at, Vec2(540, 960));
}

TEST_F(DriverTest, PrintLogShowsLinesSinceTheLastPrint) {
  // Discards what start-up logged, so the first print begins at the warning below. Each `print
  // log` moves the mark on, which is why the second one no longer shows it.
  Log::TakeSinceMark();
  Log::Warning("first");
  EXPECT_EQ(Run("print log\n"), 0);
  EXPECT_NE(out.str().find("warning: first"), std::string::npos);
  out.str("");
  EXPECT_EQ(Run("print log\n"), 0);
  EXPECT_EQ(out.str().find("first"), std::string::npos);
}

TEST_F(DriverTest, AnArenaWithScreensShowsItsLevelAndTheBattlePanelNotTheRunMenu) {
  ASSERT_EQ(Run("consent yes\narena 4 0,2,Melee,3\nhud\nprint ui\n"), 0) << err.str();
  const std::string ui = out.str();
  EXPECT_NE(ui.find("text=\"Level 4\""), std::string::npos) << ui;
  EXPECT_NE(ui.find("handler=Btn_Fight"), std::string::npos) << ui;
  EXPECT_EQ(ui.find("handler=Btn_Start"), std::string::npos) << ui;
  // The buy button shows one face, the one the player can use.
  EXPECT_NE(ui.find("handler=Btn_BuyMelee text=\"MELEE\""), std::string::npos) << ui;
}

// Runs the binary through a shell and returns its exit code with stdout and stderr merged. The
// arguments are not quoted, so the shell splits them at spaces. The code is -1 when the pipe
// cannot be opened or the process did not exit normally.
std::pair<int, std::string> RunBinary(const std::string& args) {
  std::string cmd = std::string(CF_CROWDFORGE_BIN) + " " + args + " 2>&1";
  std::string output;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return {-1, ""};
  // A read takes at most 511 characters plus the terminator; longer lines arrive in pieces and are
  // joined by the append.
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), int(buf.size()), f)) output += buf.data();
  // pclose waits for the process and returns a wait status, not the exit code, so it has to be
  // unpacked with the macros below.
  int status = pclose(f);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Exit code 2 marks a bad command line, distinct from the 1 a failing script line gives.
TEST(CommandLineTest, HelpVersionAndBadOptions) {
  auto [helpCode, help] = RunBinary("--help");
  EXPECT_EQ(helpCode, 0);
  EXPECT_NE(help.find("--headless"), std::string::npos);
  auto [verCode, ver] = RunBinary("--version");
  EXPECT_EQ(verCode, 0);
  EXPECT_NE(ver.find("crowdforge"), std::string::npos);
  auto [badCode, bad] = RunBinary("--frobnicate");
  EXPECT_EQ(badCode, 2);
  EXPECT_NE(bad.find("unknown option '--frobnicate'"), std::string::npos);
  auto [clockCode, clockOut] = RunBinary("--headless --clock nonsense --script -");
  EXPECT_EQ(clockCode, 2);
  EXPECT_NE(clockOut.find("--clock"), std::string::npos);
  // A script that is not a readable file is a bad command line, never a silent success.
  for (const char* script : {"/tmp", "/dev/zero", "/nonexistent/script.txt"}) {
    // The three paths fail in different ways: a folder, a device whose content has no end, and a
    // name that does not exist.
    auto [code, text] = RunBinary(std::string("--headless --script ") + script);
    EXPECT_EQ(code, 2) << script << ": " << text;
    EXPECT_NE(text.find("--script"), std::string::npos) << text;
  }
}

TEST(CommandLineTest, TheConsoleShowsWarningsAndErrorsUnlessVerbose) {
  const std::string script = ::testing::TempDir() + "cf_log_echo.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // binary reads it.
  std::ofstream(script) << "wait 1\n";
  ::setenv("CF_LOG_ECHO", "1", 1);
  // The child inherits CF_LOG_ECHO from this process, so both runs must happen before it is unset
  // again.
  auto [quietCode, quiet] = RunBinary("--headless --script " + script);
  auto [verboseCode, verbose] = RunBinary("--headless --verbose --script " + script);
  ::unsetenv("CF_LOG_ECHO");
  EXPECT_EQ(quietCode, 0) << quiet;
  EXPECT_EQ(verboseCode, 0) << verbose;
  EXPECT_NE(quiet.find("[warning] Awake_GameManager"), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("[info]"), std::string::npos) << quiet;
  EXPECT_NE(verbose.find("[info]"), std::string::npos) << verbose;
  std::string error;
  auto o = ParseOptions({"--verbose"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->verbose);
}

}  // namespace
}  // namespace cf
