// The application's own life: pause (background), resume, quit.
//
// Backends report what the device does (window focus or iconify, page
// visibility, a full-screen advertisement taking over); the World passes it
// to every live component's OnApplicationPause / OnApplicationQuit, which is
// where the game saves. Extra listeners serve services outside the scene.
#pragma once

#include <functional>
#include <vector>

namespace cf {

class World;

class Application {
 public:
  static bool isPaused();
  static bool isQuitting();
  // Broadcasts pause(true) / resume(false); repeated reports are ignored.
  static void SetPaused(World& w, bool paused);
  // Broadcasts quit once; the backend stops after the frame.
  static void Quit(World& w);
  static bool quitRequested();
  static void Reset();  // a fresh app (tests)

  using PauseListener = std::function<void(bool paused)>;
  static int AddPauseListener(PauseListener l);
  static int AddQuitListener(std::function<void()> l);
  static void RemoveListener(int id);
};

}  // namespace cf
