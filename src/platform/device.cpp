/*
 * Keeps the clock, network, screen, file-saving and vibration state of the process in two
 * function-local statics, which the static methods read and change. Backends install callbacks for
 * what the platform can do; where one is missing, a stored flag, a log line, a disk write or no
 * action takes its place. Clock readings are local calendar seconds, taken from the system or from
 * an injected value that is advanced once per frame. Changes to the injected clock, the network
 * flag and the screen size are noted while a replay is being recorded.
 */
#include "platform/device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/replay_log.h"

namespace cf {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end and January and February belong
  // to the year before. 2024-02-29 becomes year 2023 with doy 365 and doe 8765, which gives day
  // 19782.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // The inverse of DaysFromCivil: 719468 is the distance from 0000-03-01 to 1970-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // The corrections take out leap days before dividing by 365. For doe 8765 the plain division
  // would give year 24; removing 6 days first gives the right 23.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Five months from March span 153 days, so this finds the month with March as 0. For doy 365 it
  // gives 11, hence February, day 29.
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}
// Rounds toward minus infinity where plain division rounds toward zero. Second -1 thus falls on
// day -1 with 86399 seconds left, which is 23:59:59.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// `seconds` and `follow` take effect only while `injected` is set, and `after` only while
// `hasAfter` is set.
struct ClockState {
  bool injected = false;
  bool follow = false;
  bool hasAfter = false;
  double after = 0;
  double seconds = 0;
};

// Runs the local wall-clock fields through the calendar arithmetic, so the result is not a UTC
// timestamp: 10:00 local gives 10:00 in any time zone. It has whole-second resolution.
double SystemLocalEpochSeconds() {
  std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  cf::LocalDateTime t{lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec};
  return double(t.ToLocalEpochSeconds());
}
ClockState& ClockS() {
  static ClockState s;
  return s;
}

// An empty `vibrationAllowed` means vibration is allowed. `network` answers only while no
// `connectivity` source is installed.
struct DeviceState {
  bool network = true;
  std::function<bool()> connectivity;
  double requestFailedAt = -1;  // local seconds of the last transport failure, -1 none
  RuntimePlatform platform = RuntimePlatform::Headless;
  std::function<void(const std::string&)> opener;
  std::string lastUrl;
  std::function<std::string(const std::string&, const std::string&)> saver;
  std::string saveFolder;
  int w = 1080, h = 1920;
  float dpi = 160;
  ScreenInsets insets;
  std::function<void(int)> vibrator;
  std::function<bool()> vibrationAllowed;
  int vibrations = 0;
};
DeviceState& DevS() {
  static DeviceState s;
  return s;
}
}  // namespace

int64_t LocalDateTime::ToLocalEpochSeconds() const {
  return DaysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::FromLocalEpochSeconds(int64_t s) {
  LocalDateTime t;
  int64_t days = FloorDiv(s, 86400);
  int64_t rem = s - days * 86400;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = int(rem / 3600);
  t.minute = int(rem % 3600 / 60);
  t.second = int(rem % 60);
  return t;
}

std::optional<LocalDateTime> LocalDateTime::ParseIso(std::string_view text) {
  LocalDateTime t;
  int n = 0;
  std::string s(text);
  if (s.size() > 10 && s[10] == ' ') s[10] = 'T';
  // %n stores how many characters were read and is not counted in the result, so a full match
  // returns 6.
  int got =
      std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &n);
  // Without seconds the first scan stops before reaching %n, so the shorter pattern is scanned
  // again to get a valid length.
  if (got == 5) {
    t.second = 0;
    got = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &n);
    if (got != 5) return std::nullopt;
  } else if (got != 6) {
    return std::nullopt;
  }
  // The whole text must be consumed; a trailing "Z" or a dangling colon is rejected.
  if (std::size_t(n) != s.size()) return std::nullopt;
  static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes the table. The table allows 29 days in February, and
  // the leap-year test below settles that case.
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > mdays[t.month - 1] ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.month == 2 && t.day == 29 && !leap) return std::nullopt;
  return t;
}

std::string LocalDateTime::ToIso() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

double Clock::LocalEpochSeconds() {
  ClockState& c = ClockS();
  if (c.injected) return c.seconds;
  return SystemLocalEpochSeconds();
}

LocalDateTime Clock::Now() { return LocalDateTime::FromLocalEpochSeconds(int64_t(std::floor(LocalEpochSeconds()))); }

void Clock::Inject(const LocalDateTime& t) { InjectSeconds(double(t.ToLocalEpochSeconds())); }
void Clock::InjectSeconds(double s) {
  // Inject and Move both come through here, so either one ends following; FollowSystemClock has to
  // be called afterwards.
  ClockS().injected = true;
  ClockS().follow = false;
  // NaN needs its own case because clamp would return it unchanged. The replay note below holds
  // the clamped value.
  ClockS().seconds =
      std::isnan(s) ? kMinLocalEpochSeconds : std::clamp(s, kMinLocalEpochSeconds, kMaxLocalEpochSeconds);
  if (ReplayLog::recording()) ReplayLog::Note({"clock", ClockS().seconds});
}
void Clock::Move(double seconds) {
  if (!ClockS().injected) InjectSeconds(LocalEpochSeconds());
  InjectSeconds(ClockS().seconds + seconds);
}
void Clock::UseSystemClock() { ClockS().injected = false; }
bool Clock::injected() { return ClockS().injected; }
// Has no effect on the system clock: following can only be switched on once a time has been
// injected.
void Clock::FollowSystemClock(bool on) { ClockS().follow = on && ClockS().injected; }
void Clock::SetAfterNextAdvance(double s) {
  ClockS().hasAfter = true;
  ClockS().after = s;
}
void Clock::AdvanceInjected(double realSeconds) {
  ClockState& c = ClockS();
  if (!c.injected) return;
  // A value set for this frame replaces the advance entirely and is used once. It stays pending
  // while the clock is not injected.
  if (c.hasAfter) {
    c.hasAfter = false;
    c.seconds = c.after;
    return;
  }
  c.seconds += realSeconds;
  if (!c.follow) return;
  const double sys = SystemLocalEpochSeconds();
  // The system reading is in whole seconds, so a difference of up to a second is normal. An
  // injected 100 against a system 103 jumps to 103, while 100.6 against 100 stays.
  if (std::fabs(sys - c.seconds) > 1.0) {
    // Assigned directly because InjectSeconds would switch following off.
    c.seconds = sys;
    if (ReplayLog::recording()) ReplayLog::Note({"clockAt", sys});
  }
}

int Device::targetFrameRate = -1;
int Device::vSyncCount = 1;
bool Device::multiTouchEnabled = true;
#ifdef NDEBUG
bool Device::isDevelopment = false;
#else
bool Device::isDevelopment = true;
#endif

bool Device::IsNetworkAvailable() {
  DeviceState& d = DevS();
  if (!d.connectivity) return d.network;
  // A failure at 1000 reads as offline up to 1029; from 1030 the source is asked again.
  if (d.requestFailedAt >= 0) {
    const double since = Clock::LocalEpochSeconds() - d.requestFailedAt;
    // A clock turned back must not hold the failure for ever.
    if (since >= 0 && since < kOfflineHoldSeconds) return false;
    // Forgetting an expired failure keeps it from taking hold again if the clock is later turned
    // back.
    d.requestFailedAt = -1;
  }
  return d.connectivity();
}
void Device::SetNetworkAvailable(bool on) {
  // Compared before the assignment below, so only real changes are noted.
  if (ReplayLog::recording() && on != DevS().network) ReplayLog::Note({"net", on});
  DevS().network = on;
}
void Device::SetConnectivitySource(std::function<bool()> source) {
  DevS().connectivity = std::move(source);
  // A new source starts without a failure held over from the previous one.
  DevS().requestFailedAt = -1;
}
void Device::NoteRequestOutcome(bool reachedServer) {
  DeviceState& d = DevS();
  if (!d.connectivity) return;
  d.requestFailedAt = reachedServer ? -1 : Clock::LocalEpochSeconds();
}
RuntimePlatform Device::platform() { return DevS().platform; }
void Device::SetPlatform(RuntimePlatform p) { DevS().platform = p; }
std::string Device::platformName() {
  switch (DevS().platform) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
    case RuntimePlatform::Headless:
      return "Headless";
  }
  return "?";
}

void Device::OpenURL(std::string_view url) {
  // Stored before the opener runs, so the address is remembered with or without one.
  DevS().lastUrl = std::string(url);
  if (DevS().opener)
    DevS().opener(DevS().lastUrl);
  else
    Log::Info("OpenURL: " + DevS().lastUrl);
}
void Device::SetUrlOpener(std::function<void(const std::string&)> opener) { DevS().opener = std::move(opener); }
const std::string& Device::lastOpenedUrl() { return DevS().lastUrl; }

namespace {
// A name that stays inside the folder: no separators, no "." or "..", no
// control characters.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 128) return false;
  // The cast matters where char is signed: bytes of non-ASCII UTF-8 names would be negative and
  // count as control characters.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}
// The desktop's state folder, the same as analytics' ServiceStateDir()
// (kept here so the device needs nothing from the services).
std::string StateFolder() {
  // A variable that is set but empty counts as unset. The last resort is a folder relative to the
  // working directory.
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/crowdforge";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state/crowdforge";
  return "./crowdforge-state";
}
}  // namespace

std::string Device::SaveTextFile(const std::string& name, const std::string& text) {
  if (!PlainFileName(name)) {
    Log::Error("SaveTextFile: not a plain file name: \"" + name + "\"");
    return "";
  }
  // An installed saver replaces the disk write completely, and its empty result is passed on after
  // logging.
  if (DevS().saver) {
    std::string where = DevS().saver(name, text);
    if (where.empty()) Log::Error("SaveTextFile: " + name + " could not be handed over");
    return where;
  }
  namespace fs = std::filesystem;
  const fs::path folder = DevS().saveFolder.empty() ? fs::path(StateFolder()) : fs::path(DevS().saveFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Error("SaveTextFile: cannot make " + folder.string() + ": " + ec.message());
    return "";
  }
  // Written beside it first, then renamed over, so a failed write never
  // leaves half a file under the name.
  const fs::path path = folder / name;
  // Kept in the same folder so that the rename stays within one directory.
  const fs::path temp = folder / (name + ".part");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check because buffered text may fail to reach the disk only at this flush.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      Log::Error("SaveTextFile: cannot write " + path.string());
      return "";
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    Log::Error("SaveTextFile: cannot write " + path.string());
    return "";
  }
  return path.string();
}
void Device::SetTextFileSaver(std::function<std::string(const std::string&, const std::string&)> saver) {
  DevS().saver = std::move(saver);
}
void Device::SetTextFileFolder(std::string folder) { DevS().saveFolder = std::move(folder); }

int Screen::width() { return DevS().w; }
int Screen::height() { return DevS().h; }
float Screen::dpi() { return DevS().dpi; }
void Screen::SetSize(int w, int h, float dpi) {
  if (ReplayLog::recording() && (w != DevS().w || h != DevS().h || dpi != DevS().dpi))
    ReplayLog::Note({"screen", w, h, dpi});
  // Both sides are kept at 1 or more, so a width or height of 0 is never stored; the replay note
  // above holds the values as passed.
  DevS().w = w > 0 ? w : 1;
  DevS().h = h > 0 ? h : 1;
  DevS().dpi = dpi;
}

const ScreenInsets& Screen::safeAreaInsets() { return DevS().insets; }

void Screen::SetSafeAreaInsets(ScreenInsets in) {
  auto clean = [](float v, float limit) { return std::isfinite(v) && v > 0 ? std::min(v, limit) : 0.0f; };
  // A quarter of the side per inset leaves at least half between two opposite ones. At 1080 x 1920
  // the top is cut at 480 and the left at 270. The limits use the size at the time of this call.
  const float w = float(DevS().w) * 0.25f, h = float(DevS().h) * 0.25f;
  DevS().insets = {clean(in.top, h), clean(in.right, w), clean(in.bottom, h), clean(in.left, w)};
}

void Haptics::Vibrate(int ms) {
  DeviceState& d = DevS();
  // Refused calls return before the counter, so requests() counts only those handed to the
  // vibrator.
  if (ms <= 0 || !d.vibrator || (d.vibrationAllowed && !d.vibrationAllowed())) return;
  ++d.vibrations;
  d.vibrator(ms);
}
void Haptics::SetVibrator(std::function<void(int)> v) { DevS().vibrator = std::move(v); }
void Haptics::SetAllowed(std::function<bool()> allowed) { DevS().vibrationAllowed = std::move(allowed); }
int Haptics::requests() { return DevS().vibrations; }

}  // namespace cf
