/*
 * Plays script lines as commands against the app: Run reads a line, Execute splits it and
 * dispatches on the first word, and a false return carries its reason back in `error`. Built-in
 * words are tried first, then the process-wide registry that the static Register functions fill,
 * then tables of names that only give a more telling failure. Commands move the game themselves,
 * through AdvanceSeconds, AdvanceUntil or a direct Frame call. A registered command receives the
 * driver and may call Execute again, so the current line is saved and restored per call.
 */
#include "app/driver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "app/driver_extensions.h"
#include "app/replay.h"
#include "backends/headless/headless_backend.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/replay_log.h"
#include "platform/ui_rect.h"

namespace cf {
namespace {

// Shared by every Driver in the process. Registering a name again replaces the earlier entry in
// the maps, while the two vectors only grow, so a callback added twice there would give its text
// twice.
struct Registry {
  std::map<std::string, Driver::Command> commands;
  std::map<std::string, Driver::Condition> conditions;
  std::map<std::string, Driver::Printer> printers;
  std::vector<std::function<std::string()>> sceneFields;
  std::vector<std::function<std::string()>> waitNotes;
};
// The function-local static is built on first use, so registering works even from a static
// initializer that runs before main.
Registry& Reg() {
  static Registry r;
  return r;
}

// Commands of the contract that later layers provide, and which layer.
const std::map<std::string, std::string>& PendingFeature() {
  static const std::map<std::string, std::string> m = {
      {"tap", "the UI system"},
      {"drag-cell", "the board input"},
      {"steer", "the runner stage"},
      {"ad", "the advertisement network"},
      {"screenshot", "offscreen rendering"},
  };
  return m;
}
const std::map<std::string, std::string>& PendingCondition() {
  static const std::map<std::string, std::string> m = {
      {"state", "the level lifecycle"}, {"popup", "the popup host"}, {"active", "the UI system"}};
  return m;
}
const std::map<std::string, std::string>& PendingPrinter() {
  static const std::map<std::string, std::string> m = {
      {"save", "the save record"}, {"field", "the save record"}, {"ui", "the UI system"}, {"events", "analytics"}};
  return m;
}

// Far wider than the 1080 x 1920 reference canvas, so points outside it, such as `move -50 100`,
// are accepted.
constexpr double kMaxCanvasUnits = 100000;

// `n` counts the words after the command itself: `wait 5` is checked with n = 1 against a size of
// 2.
bool NeedArgs(const Driver::Args& a, std::size_t n, const char* usage, std::string& error) {
  if (a.size() != n + 1) {
    error = std::string("usage: ") + usage;
    return false;
  }
  return true;
}

// Writes `out` only on success. The second number is parsed only if the first one passed, so the
// reason names the first bad one.
bool PointerArgs(const Driver::Args& a, const char* usage, Vec2& out, std::string& error) {
  if (!NeedArgs(a, 2, usage, error)) return false;
  double x, y;
  std::string why = Driver::ParseNumber(a[1], -kMaxCanvasUnits, kMaxCanvasUnits, x);
  if (why.empty()) why = Driver::ParseNumber(a[2], -kMaxCanvasUnits, kMaxCanvasUnits, y);
  if (!why.empty()) {
    error = std::string("usage: ") + usage + " (numbers in reference-canvas units): " + why;
    return false;
  }
  out = Driver::ReferenceToScreen({float(x), float(y)});
  return true;
}

}  // namespace

void Driver::RegisterCommand(const std::string& name, Command c) { Reg().commands[name] = std::move(c); }
void Driver::RegisterCondition(const std::string& key, Condition c) { Reg().conditions[key] = std::move(c); }
void Driver::RegisterPrinter(const std::string& what, Printer p) { Reg().printers[what] = std::move(p); }
void Driver::RegisterSceneField(std::function<std::string()> f) { Reg().sceneFields.push_back(std::move(f)); }
void Driver::RegisterWaitNote(std::function<std::string()> f) { Reg().waitNotes.push_back(std::move(f)); }

Driver::Driver(App& app, std::ostream& out, std::ostream& err) : app_(app), out_(out), err_(err) {
  // The initializer runs once per process, with the first Driver. Running it for each Driver would
  // append any scene fields and wait notes a second time.
  static const bool once = (RegisterDriverExtensions(), true);
  (void)once;
}

Vec2 Driver::ReferenceToScreen(Vec2 ref) {
  // "Expand" fit: the whole reference area stays visible and centred.
  return CanvasSpace::ReferenceToScreen(ref);
}

void Driver::AdvanceSeconds(double seconds) { app_.AdvanceSeconds(seconds); }

bool Driver::AdvanceUntil(const std::function<bool()>& pred, double timeoutSeconds) {
  const double frame = app_.backend().FrameDeltaSeconds();
  // Rounded up so that a partial frame still counts: 0.25 s at 0.1 s a frame gives 3 frames. The
  // limit is in game frames, not in real time.
  const long maxFrames = long(std::ceil(timeoutSeconds / frame));
  // Tested before any frame, so a condition that already holds costs no game time, and a timeout
  // of 0 still gets one test.
  if (pred()) return true;
  // The loop also ends when the app stops running, so a false result does not prove that the whole
  // timeout was played.
  for (long i = 0; i < maxFrames && app_.running(); ++i) {
    app_.Frame();
    if (pred()) return true;
  }
  return false;
}

int Driver::Run(std::istream& in, const std::string& scriptName) {
  std::string line;
  int lineNo = 0;
  while (!stopped_ && std::getline(in, line)) {
    // Blank and comment lines count too, so the reported number matches the line in the script
    // file.
    ++lineNo;
    std::string error;
    if (!Execute(line, error)) {
      std::string cmd = line;
      // The message shows the command without its comment and trailing blanks: `wait x  # pause`
      // is reported as `wait x`.
      if (auto hash = cmd.find('#'); hash != std::string::npos) cmd = cmd.substr(0, hash);
      while (!cmd.empty() && (cmd.back() == ' ' || cmd.back() == '\r' || cmd.back() == '\t')) cmd.pop_back();
      err_ << scriptName << ":" << lineNo << ": " << cmd << ": " << error << "\n";
      return 1;
    }
  }
  return 0;
}

bool Driver::Execute(const std::string& line, std::string& error) {
  // Puts line_ back on every way out, because a command may call Execute itself, as `consent` does
  // for its taps. Without this, line() would still give the inner command's text after the nested
  // call.
  struct Keep {
    std::string& slot;
    std::string saved;
    ~Keep() { slot = std::move(saved); }
  } keep{line_, line_};
  line_ = line;
  Args a = SplitCommandLine(line);
  // A blank or comment-only line succeeds and plays no frame.
  if (a.empty()) return true;
  const std::string& c = a[0];
  // May be null, so the pointer commands test it before they queue anything.
  HeadlessBackend* hb = app_.headless();

  if (c == "wait") {
    double s;
    if (!NeedArgs(a, 1, "wait SECONDS", error)) return false;
    if (std::string why = ParseNumber(a[1], 0, kMaxSeconds, s); !why.empty()) {
      error = "wait: " + why + " (seconds)";
      return false;
    }
    AdvanceSeconds(s);
    return true;
  }
  if (c == "until") return RunUntil(a, error);
  if (c == "print") return RunPrint(a, error);
  if (c == "press" || c == "move") {
    Vec2 p;
    if (!PointerArgs(a, c == "press" ? "press X Y" : "move X Y", p, error)) return false;
    if (!hb) {
      error = "raw pointer input needs the headless backend";
      return false;
    }
    if (c == "press")
      hb->QueuePointerDown(p);
    else
      hb->QueuePointerMove(p);
    // One frame follows each queued event, so a press, a move and a release on successive script
    // lines are a frame apart.
    app_.Frame();
    return true;
  }
  if (c == "release") {
    if (!NeedArgs(a, 0, "release", error)) return false;
    if (!hb) {
      error = "raw pointer input needs the headless backend";
      return false;
    }
    hb->QueuePointerUp();
    app_.Frame();
    return true;
  }
  if (c == "clock") {
    if (!NeedArgs(a, 1, "clock ISO | clock +SECONDS", error)) return false;
    const std::string& v = a[1];
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
      double s;
      // Whole seconds move a clock of whole seconds; the clock stays within the years 1970..9999.
      const double now = Clock::LocalEpochSeconds();
      // The bounds are measured from the present clock: with one hour left before the maximum,
      // `clock +7200` is refused. A leading plus is cut off, while a minus stays as the number's
      // sign.
      std::string why = ParseNumber(v[0] == '+' ? v.substr(1) : v, Clock::kMinLocalEpochSeconds - now,
                                    Clock::kMaxLocalEpochSeconds - now, s);
      if (!why.empty()) {
        error = "clock: " + why + " (seconds that keep the clock within 1970-01-01 .. 9999-12-31)";
        return false;
      }
      Clock::Move(s);
      return true;
    }
    auto t = LocalDateTime::ParseIso(v);
    if (!t) {
      error = "'" + v + "' is not a local date-time like 2026-12-23T10:00:00";
      return false;
    }
    Clock::Inject(*t);
    return true;
  }
  if (c == "net") {
    // Must come before the argument count below, because settle may carry a timeout: `net settle
    // 5` has one word more than that check allows.
    if (a.size() >= 2 && a[1] == "settle") return NetSettle(a, error);
    if (!NeedArgs(a, 1, "net on|off|settle [TIMEOUT]", error)) return false;
    if (a[1] != "on" && a[1] != "off") {
      error = "usage: net on|off|settle [TIMEOUT]";
      return false;
    }
    Device::SetNetworkAvailable(a[1] == "on");
    return true;
  }
  if (c == "quit") {
    if (!NeedArgs(a, 0, "quit", error)) return false;
    app_.RequestQuit();
    // Run tests this before it reads the next line, so the rest of the script is skipped and the
    // run still returns 0.
    stopped_ = true;
    return true;
  }
  auto& reg = Reg();
  // These change the game directly, not through a channel a replay can carry.
  static const char* const kUnrecordable[] = {"arena", "hud", "fight", "bar"};
  if (ReplayLog::recording() &&
      std::find(std::begin(kUnrecordable), std::end(kUnrecordable), c) != std::end(kUnrecordable)) {
    error = "'" + c + "' changes the game directly and cannot be part of a recorded play";
    return false;
  }
  // The built-in words have returned by now, so registering a name such as `wait` has no effect. A
  // registered name wins over its entry in the pending table, which can therefore stay there.
  if (auto it = reg.commands.find(c); it != reg.commands.end()) return it->second(*this, a, error);
  if (auto it = PendingFeature().find(c); it != PendingFeature().end()) {
    error = "'" + c + "' is not available in this build yet (" + it->second + " has not landed)";
    return false;
  }
  error = "unknown command '" + c + "'";
  return false;
}

bool Driver::NetSettle(const Args& a, std::string& error) {
  // Headless frames outrun the network: a loopback reply takes real
  // milliseconds while a script's frames pass seconds of game time. So the
  // wait is in real time with the game held still, then one frame hands the
  // answers over as the game would have received them.
  if (a.size() > 3) {
    error = "usage: net settle [TIMEOUT]";
    return false;
  }
  double timeout = 10;
  if (a.size() == 3) {
    if (std::string why = ParseNumber(a[2], 0, 600, timeout); !why.empty()) {
      error = "net settle: " + why;
      return false;
    }
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  // The count is tested before the deadline, so a timeout of 0 succeeds when no answer is awaited.
  while (Http::AwaitingAnswers() > 0) {
    if (std::chrono::steady_clock::now() >= until) {
      error = std::to_string(Http::AwaitingAnswers()) + " request(s) still without an answer after " +
              (a.size() == 3 ? a[2] : std::string("10")) + " s of real time";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Runs even if nothing was awaited, so success moves the game by one frame and a timeout by
  // none.
  app_.Frame();
  return true;
}

bool Driver::RunUntil(const Args& a, std::string& error) {
  if (a.size() < 2 || a.size() > 3) {
    error = "usage: until KEY=VALUE [TIMEOUT]";
    return false;
  }
  double timeout = kDefaultUntilTimeout;
  if (a.size() == 3) {
    if (std::string why = ParseNumber(a[2], 0, kMaxSeconds, timeout); !why.empty()) {
      error = "until: " + why + " (a timeout in seconds)";
      return false;
    }
  }
  const std::string& cond = a[1];
  auto eq = cond.find('=');
  // A registered condition may also stand alone, without a value (`until built`).
  const bool bare = eq == std::string::npos && Reg().conditions.count(cond) > 0;
  if (!bare && (eq == std::string::npos || eq == 0)) {
    error = "a condition is KEY=VALUE (scene=Main, state=ArenaMode, popup=NAME, active=NAME)";
    return false;
  }
  // Split at the first '=', so a value may hold more of them: `a=b=c` gives key `a` and value
  // `b=c`. An empty value passes too, and `scene=` holds while the active scene name is empty.
  std::string key = bare ? cond : cond.substr(0, eq), value = bare ? std::string() : cond.substr(eq + 1);
  std::function<bool()> pred;
  std::string describe;
  if (key == "scene") {
    pred = [this, value] { return app_.world().activeSceneName() == value; };
    describe =
        "scene is " + (app_.world().activeSceneName().empty() ? std::string("none") : app_.world().activeSceneName());
  } else if (auto it = Reg().conditions.find(key); it != Reg().conditions.end()) {
    Condition cnd = it->second;
    std::string probeError;
    // This asks whether there is an answer, not whether it is true: a plain false goes on to the
    // wait. No answer with a reason fails at once instead of using up the timeout; no answer
    // without a reason waits as well.
    if (!cnd(*this, value, probeError)) {
      if (!probeError.empty()) {
        error = probeError;
        return false;
      }
    }
    pred = [this, cnd, value] {
      std::string e;
      auto r = cnd(*this, value, e);
      // During the wait, no answer counts as "not yet" and its reason is dropped. If the
      // collection goes away during `until built`, the command ends with a timeout, not with the
      // condition's own message.
      return r.value_or(false);
    };
  } else if (auto p = PendingCondition().find(key); p != PendingCondition().end()) {
    error = "'" + key + "' conditions are not available in this build yet (" + p->second + " has not landed)";
    return false;
  } else {
    error = "unknown condition '" + key + "'";
    return false;
  }
  if (!AdvanceUntil(pred, timeout)) {
    std::ostringstream os;
    os << "timed out after " << timeout << " s";
    if (key == "scene")
      os << " (scene is "
         << (app_.world().activeSceneName().empty() ? std::string("none") : app_.world().activeSceneName()) << ")";
    // The notes are asked only after the timeout, so they describe the game as it stands at the
    // end of the wait.
    for (auto& note : Reg().waitNotes)
      if (std::string n = note(); !n.empty()) os << "; " << n;
    error = os.str();
    return false;
  }
  return true;
}

bool Driver::RunPrint(const Args& a, std::string& error) {
  if (a.size() < 2) {
    error = "usage: print save | field NAME | scene | ui | log | events";
    return false;
  }
  const std::string& what = a[1];
  if (what == "log") {
    if (!NeedArgs(a, 1, "print log", error)) return false;
    for (const LogLine& l : Log::TakeSinceMark()) out_ << Log::LevelName(l.level) << ": " << l.text << "\n";
    return true;
  }
  if (what == "hash") {
    if (!NeedArgs(a, 1, "print hash", error)) return false;
    out_ << "state hash " << HashText(GameStateHash(app_.world())) << "\n";
    return true;
  }
  if (what == "scene") {
    if (!NeedArgs(a, 1, "print scene", error)) return false;
    const std::string& s = app_.world().activeSceneName();
    out_ << "scene=" << (s.empty() ? "none" : s);
    // Fields follow on the same line in the order they were registered, and an empty one leaves no
    // extra blank.
    for (auto& f : Reg().sceneFields) {
      std::string extra = f();
      if (!extra.empty()) out_ << " " << extra;
    }
    out_ << "\n";
    return true;
  }
  // The printer receives the full list, with `print` at index 0 and its own name at 1, so checking
  // any further words is up to the printer.
  if (auto it = Reg().printers.find(what); it != Reg().printers.end()) return it->second(*this, a, error);
  if (auto p = PendingPrinter().find(what); p != PendingPrinter().end()) {
    error = "'print " + what + "' is not available in this build yet (" + p->second + " has not landed)";
    return false;
  }
  error = "unknown print '" + what + "' (save, field NAME, scene, ui, log, events)";
  return false;
}

}  // namespace cf
