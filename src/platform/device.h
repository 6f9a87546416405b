// Device services: the local clock, network presence, the platform, the
// screen, frame-rate settings and opening a web address.
//
// The clock is injectable: the driver and tests set a local date-time, and
// from then on it advances with the real time of frames (so `wait 10` moves
// it ten seconds) until set again; otherwise it reads the system's local
// time. All daily rules count whole days from 1970-01-01 00:00 local time,
// so the clock speaks "local epoch seconds": seconds since that local moment.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  // Seconds since 1970-01-01 00:00 in the same (local) calendar.
  int64_t ToLocalEpochSeconds() const;
  static LocalDateTime FromLocalEpochSeconds(int64_t s);
  // "2026-12-23T10:00:00" (seconds optional, a space may stand for the T).
  static std::optional<LocalDateTime> ParseIso(std::string_view text);
  std::string ToIso() const;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  // The clock's range, 1970-01-01T00:00:00 .. 9999-12-31T23:59:59 (local):
  // setting or moving it beyond is clamped, so the day arithmetic stays exact.
  static constexpr double kMinLocalEpochSeconds = 0;
  static constexpr double kMaxLocalEpochSeconds = 253402300799.0;
  // Local epoch seconds now (fractional while injected and advancing).
  static double LocalEpochSeconds();
  static LocalDateTime Now();
  static void Inject(const LocalDateTime& t);
  static void InjectSeconds(double localEpochSeconds);
  static void Move(double seconds);  // moves an injected clock (injects the current time first if needed)
  static void UseSystemClock();
  static bool injected();
  // A recorded play runs on an injected clock that must still tell the real time: while
  // following, a frame whose clock has drifted more than a second from the system's (a hidden
  // tab, a suspended machine) takes the system's time, noted for the replay. Setting or moving
  // the clock stops following.
  static void FollowSystemClock(bool on);
  // The replay's side: after the next frame's time advance the clock reads `s`.
  static void SetAfterNextAdvance(double s);
  // Called by the World each frame with the real frame time.
  static void AdvanceInjected(double realSeconds);
};

enum class RuntimePlatform { LinuxPlayer, WebGLPlayer, Headless };

class Device {
 public:
  // Whether a network connection exists. A backend that can tell installs a
  // source (the desktop's network interfaces, the browser's online state);
  // without one (headless) the flag of SetNetworkAvailable answers, which is
  // what the driver's `net on|off` sets.
  static bool IsNetworkAvailable();
  static void SetNetworkAvailable(bool on);
  static void SetConnectivitySource(std::function<bool()> source);
  // Requests to a server beyond this machine report whether they reached it.
  // With a source installed, a transport failure reads as offline until a
  // later request gets through or kOfflineHoldSeconds pass (then the source
  // decides again); without one it changes nothing.
  static void NoteRequestOutcome(bool reachedServer);
  static constexpr double kOfflineHoldSeconds = 30;
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  static std::string platformName();

  // Opening a web address: the backend installs the opener; the last address
  // is remembered for tests and the driver.
  static void OpenURL(std::string_view url);
  static void SetUrlOpener(std::function<void(const std::string&)> opener);
  static const std::string& lastOpenedUrl();

  // Hands a text file to the player: the web page offers it as a download
  // (its backend installs a saver), the desktop writes it into the state
  // folder (ServiceStateDir(), or the folder set below). `name` must be a
  // plain file name. Returns where it went ("" when it could not be saved,
  // with the reason logged).
  static std::string SaveTextFile(const std::string& name, const std::string& text);
  // The backend's saver: returns where it went, "" on failure.
  static void SetTextFileSaver(std::function<std::string(const std::string&, const std::string&)> saver);
  // The desktop's folder for saved files ("" = ServiceStateDir()).
  static void SetTextFileFolder(std::string folder);

  // Settings the game asks for at start-up (backends honour what they can).
  static int targetFrameRate;
  static int vSyncCount;
  static bool multiTouchEnabled;
  // Development run (debug build or --dev): guards development-only behaviour.
  static bool isDevelopment;
};

// Insets of the screen that a phone's notch, rounded corners or gesture bar
// cover, in screen pixels (all zero on a plain window and headless).
struct ScreenInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const ScreenInsets&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static void SetSize(int w, int h, float dpi = 160.0f);
  // The UI lays its screens out inside the safe area; the 3D view still
  // fills the whole screen. Negative or non-finite insets count as 0, and
  // insets are cut so the safe area keeps at least half of each side.
  static const ScreenInsets& safeAreaInsets();
  static void SetSafeAreaInsets(ScreenInsets insets);
};

// A short buzz of the phone for a tap or a hit. It reaches the device only
// where a backend gave a vibrator and the game allows it (the player's
// vibration setting); the last request is kept either way, for tests.
class Haptics {
 public:
  static void Vibrate(int milliseconds);
  static void SetVibrator(std::function<void(int)> vibrator);
  static void SetAllowed(std::function<bool()> allowed);
  static int requests();  // Vibrate calls that reached a vibrator
};

}  // namespace cf
