/*
 * Runs the game in a GLFW window. Create builds the window, context, renderer and mixer in that
 * order and registers the device hooks. Each frame, PollEvents lets GLFW call the static
 * callbacks, which find the backend through the window's user pointer and feed Input, Screen and
 * Application; FrameDeltaSeconds paces the frame; Present draws, swaps and then syncs the audio.
 * The focus and iconify callbacks share two flags that together decide whether the app is paused.
 */
#include "backends/desktop/desktop_backend.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "backends/audio/openal_mixer.h"
#include "platform/application.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/world.h"

// Passed to the spawned process so that it inherits this one's environment, including the display
// variables a browser needs.
extern char** environ;

namespace cf {
namespace {

// Whether some network interface other than loopback is up, running and has
// an address: what "a network connection exists" means on a desktop. Looked
// up at most once a second, since screens ask often.
bool HasNetworkInterface() {
  using SteadyClock = std::chrono::steady_clock;
  static SteadyClock::time_point checked{};
  static bool up = true;
  const auto now = SteadyClock::now();
  // A default time point means no lookup has been made yet, so the first call always goes through
  // to the system.
  if (checked != SteadyClock::time_point{} && now - checked < std::chrono::seconds(1)) return up;
  checked = now;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return up = true;  // cannot tell: do not lock the player out
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // getifaddrs lists interfaces without an address too, with a null ifa_addr, so this test must
    // come before the family is read below.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    // Link-layer entries such as AF_PACKET are listed for the same interfaces; only an IPv4 or
    // IPv6 address counts.
    found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return up = found;
}

// Valid only after Create has set the user pointer, which it does before registering any callback.
DesktopBackend* Self(GLFWwindow* w) { return static_cast<DesktopBackend*>(glfwGetWindowUserPointer(w)); }

// Keys not listed map to Key::None, which OnKey drops; a new key needs a case here to reach the
// game.
Key MapKey(int k) {
  switch (k) {
    case GLFW_KEY_ESCAPE:
      return Key::Escape;
    case GLFW_KEY_SPACE:
      return Key::Space;
    case GLFW_KEY_ENTER:
      return Key::Enter;
    case GLFW_KEY_BACKSPACE:
      return Key::Backspace;
    case GLFW_KEY_F12:
      return Key::F12;
    case GLFW_KEY_A:
      return Key::A;
    case GLFW_KEY_B:
      return Key::B;
    case GLFW_KEY_D:
      return Key::D;
    case GLFW_KEY_S:
      return Key::S;
    case GLFW_KEY_W:
      return Key::W;
    case GLFW_KEY_LEFT:
      return Key::Left;
    case GLFW_KEY_RIGHT:
      return Key::Right;
    case GLFW_KEY_UP:
      return Key::Up;
    case GLFW_KEY_DOWN:
      return Key::Down;
    default:
      return Key::None;
  }
}

// xdg-open without a shell: the address is one argument, never parsed.
void OpenWithXdg(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    Log::Warning("OpenURL: refusing a non-web address: " + url);
    return;
  }
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns an error number rather than setting errno; zero means
  // the child was started.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    Log::Warning("OpenURL: cannot run xdg-open for " + url);
    return;
  }
  // Reap it in the background so no zombie stays behind.
  std::thread([pid] {
    // The thread holds its own copy of pid and nothing else from the caller, so it can outlive
    // this call.
    int st = 0;
    waitpid(pid, &st, 0);
  }).detach();
}

std::string ScreenshotName() {
  std::time_t t = std::time(nullptr);
  char buf[64];
  // The name is local time and takes 30 characters, well within the buffer.
  std::strftime(buf, sizeof buf, "crowdforge-%Y%m%d-%H%M%S.png", std::localtime(&t));
  return buf;
}

}  // namespace

std::unique_ptr<DesktopBackend> DesktopBackend::Create(int width, int height, std::string& error) {
  if (!glfwInit()) {
    error = "cannot initialise GLFW (no display?)";
    return nullptr;
  }
  // Hints affect only windows created after them, so they all precede glfwCreateWindow.
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  GLFWwindow* win = glfwCreateWindow(width, height, "Crowdforge", nullptr, nullptr);
  if (!win) {
    const char* why = nullptr;
    glfwGetError(&why);
    error = std::string("cannot open an OpenGL ES 3 window: ") + (why ? why : "unknown reason");
    // No backend object exists yet to clean up in its destructor, so GLFW is shut down by hand
    // here.
    glfwTerminate();
    return nullptr;
  }
  glfwMakeContextCurrent(win);
  std::unique_ptr<DesktopBackend> b(new DesktopBackend);
  // From here the backend owns the window, so the early return below releases the renderer, window
  // and GLFW through the destructor.
  b->window_ = win;
  glfwSetWindowUserPointer(win, b.get());
  // Needs the context made current above.
  if (!b->renderer_->Init(error)) return nullptr;
  glfwSetFramebufferSizeCallback(win, OnFramebufferSize);
  glfwSetCursorPosCallback(win, OnCursor);
  glfwSetMouseButtonCallback(win, OnMouseButton);
  glfwSetKeyCallback(win, OnKey);
  glfwSetCharCallback(win, OnChar);
  glfwSetWindowFocusCallback(win, OnFocus);
  glfwSetWindowIconifyCallback(win, OnIconify);
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(win, &fw, &fh);
  float sx = 1, sy = 1;
  glfwGetWindowContentScale(win, &sx, &sy);
  // Takes 160 dpi as scale 1, so a monitor scale of 2 gives 320. The size is in framebuffer
  // pixels, not window units.
  Screen::SetSize(fw, fh, 160.0f * sx);
  // Acts on the current context, so it must follow glfwMakeContextCurrent. It is read once: a
  // later change of vSyncCount has no effect here.
  glfwSwapInterval(Device::vSyncCount > 0 ? 1 : 0);
  b->mixer_ = std::make_unique<OpenAlMixer>();
  Device::SetPlatform(RuntimePlatform::LinuxPlayer);
  Device::SetUrlOpener(OpenWithXdg);
  Device::SetConnectivitySource(HasNetworkInterface);
  return b;
}

DesktopBackend::~DesktopBackend() {
  // Removes the connectivity hook before the backend goes away.
  Device::SetConnectivitySource({});
  mixer_.reset();
  if (window_) {
    // The caller may have made another context current, and the renderer must delete its objects
    // in this one.
    glfwMakeContextCurrent(window_);
    renderer_.reset();  // its GL objects go while the context is current
    glfwDestroyWindow(window_);
    glfwTerminate();
  }
}

void DesktopBackend::OnFramebufferSize(GLFWwindow*, int w, int h) {
  // A minimised window can report 0 x 0; ignoring that keeps the last usable size and avoids
  // divisions by zero in layout. The dpi set in Create is kept.
  if (w > 0 && h > 0) Screen::SetSize(w, h, Screen::dpi());
}

void DesktopBackend::OnCursor(GLFWwindow* win, double x, double y) {
  // Window coordinates (top-left origin, logical units) to framebuffer pixels, origin bottom-left.
  int ww = 1, wh = 1, fw = 1, fh = 1;
  glfwGetWindowSize(win, &ww, &wh);
  glfwGetFramebufferSize(win, &fw, &fh);
  // With a 540 x 960 window on a 1080 x 1920 framebuffer, the point (100, 60) becomes x = 200 and
  // y = 1920 - 120 = 1800. The max guards against a window of zero size.
  float px = float(x) * float(fw) / float(std::max(ww, 1));
  float py = float(fh) - float(y) * float(fh) / float(std::max(wh, 1));
  Input::SetPointerPosition({px, py});
}

void DesktopBackend::OnMouseButton(GLFWwindow* win, int button, int action, int) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x, y;
  glfwGetCursorPos(win, &x, &y);
  // Moves the pointer to the click before the press or release is reported, so the edge is seen at
  // the right place.
  OnCursor(win, x, y);
  if (action == GLFW_PRESS)
    Input::PointerDown();
  else if (action == GLFW_RELEASE)
    Input::PointerUp();
}

void DesktopBackend::OnKey(GLFWwindow* win, int key, int, int action, int) {
  Key k = MapKey(key);
  // Repeats are dropped so a held key gives one KeyDown and one KeyUp.
  if (k == Key::None || action == GLFW_REPEAT) return;
  if (action == GLFW_PRESS) {
    Input::KeyDown(k);
    if (k == Key::F12) Self(win)->screenshotRequested_ = true;
  } else {
    Input::KeyUp(k);
  }
}

// Encodes the code point as UTF-8 in one to four bytes; the fifth, zeroed byte ends the string.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void DesktopBackend::OnChar(GLFWwindow*, unsigned int cp) {
  char buf[5] = {};
  if (cp < 0x80)
    buf[0] = char(cp);
  else if (cp < 0x800)
    buf[0] = char(0xC0 | (cp >> 6)), buf[1] = char(0x80 | (cp & 0x3F));
  else if (cp < 0x10000)
    buf[0] = char(0xE0 | (cp >> 12)), buf[1] = char(0x80 | ((cp >> 6) & 0x3F)), buf[2] = char(0x80 | (cp & 0x3F));
  else
    buf[0] = char(0xF0 | (cp >> 18)), buf[1] = char(0x80 | ((cp >> 12) & 0x3F)),
    buf[2] = char(0x80 | ((cp >> 6) & 0x3F)), buf[3] = char(0x80 | (cp & 0x3F));
  Input::AppendText(buf);
}

void DesktopBackend::OnFocus(GLFWwindow* win, int focused) {
  DesktopBackend* b = Self(win);
  b->focused_ = focused != 0;
  // Pausing needs a world, and polling_ is set only while PollEvents runs; a change reported at
  // another time updates the flags and the mixer alone. Either flag is enough to pause, so
  // regaining focus while still iconified does not resume.
  if (b->polling_) Application::SetPaused(*b->polling_, !b->focused_ || b->iconified_);
  if (b->mixer_) b->mixer_->SetSuspended(!b->focused_ || b->iconified_);
}

void DesktopBackend::OnIconify(GLFWwindow* win, int iconified) {
  DesktopBackend* b = Self(win);
  // Kept apart from focused_ because the two events can arrive in either order.
  b->iconified_ = iconified != 0;
  if (b->polling_) Application::SetPaused(*b->polling_, !b->focused_ || b->iconified_);
  if (b->mixer_) b->mixer_->SetSuspended(!b->focused_ || b->iconified_);
}

bool DesktopBackend::PollEvents(World& w) {
  // Clears the last frame's input state before new events arrive; doing it after glfwPollEvents
  // would discard them.
  Input::BeginFrame();
  polling_ = &w;
  glfwPollEvents();
  polling_ = nullptr;
  return !glfwWindowShouldClose(window_);
}

double DesktopBackend::FrameDeltaSeconds() {
  // Honour the game's frame-rate setting by sleeping out the rest of the frame.
  auto now = std::chrono::steady_clock::now();
  // last_ holds no time yet, so a nominal 1/60 s is returned instead of a huge step.
  if (firstFrame_) {
    firstFrame_ = false;
    last_ = now;
    return 1.0 / 60.0;
  }
  if (Device::targetFrameRate > 0) {
    auto frame = std::chrono::duration<double>(1.0 / Device::targetFrameRate);
    // At a target of 30 the frame is due 33.3 ms after the last one. A zero or negative target
    // skips the wait.
    auto due = last_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
    if (now < due) {
      std::this_thread::sleep_until(due);
      // Read again after the sleep so that dt covers the whole frame, including any oversleep.
      now = std::chrono::steady_clock::now();
    }
  }
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt;
}

void DesktopBackend::Present(World& w) {
  glfwMakeContextCurrent(window_);
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  renderer_->Render(w, fw, fh);
  // Taken between drawing and swapping, because the back buffer's contents are undefined after the
  // swap.
  if (screenshotRequested_) {
    screenshotRequested_ = false;
    std::string path = ScreenshotName(), error;
    if (Renderer::WritePng(path, fw, fh, Renderer::ReadPixels(fw, fh), error))
      Log::Info("Screenshot: " + path);
    else
      Log::Error("Screenshot: " + error);
  }
  glfwSwapBuffers(window_);
  if (mixer_) mixer_->Sync(w);
}

bool DesktopBackend::Screenshot(World& w, const std::string& path, std::string& error) {
  glfwMakeContextCurrent(window_);
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  // Draws a fresh frame into the back buffer and never swaps, so the window keeps showing the last
  // presented one.
  renderer_->Render(w, fw, fh);
  return Renderer::WritePng(path, fw, fh, Renderer::ReadPixels(fw, fh), error);
}

}  // namespace cf
