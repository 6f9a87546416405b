// The running app: one World, one backend, the game registered into it.
//
// App::Boot prepares the process-wide services from the command line (the
// seed, the clock, the save store, settings), registers the game's scenes
// and templates and loads the first scene. App::Frame is one whole frame:
// backend poll (step 1), World::Step (2..9), backend present (10).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/backend.h"
#include "platform/world.h"

namespace cf {

class HeadlessBackend;

class App {
 public:
  App(AppOptions options, std::unique_ptr<Backend> backend);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // False with a reason when the app cannot start (bad data folder, bad settings).
  bool Boot(std::string& error);
  void Frame();
  // Runs whole frames until `seconds` of real time have passed.
  void AdvanceSeconds(double seconds);
  bool running() const { return running_; }
  void RequestQuit();

  World& world() { return *world_; }
  Backend& backend() { return *backend_; }
  HeadlessBackend* headless();
  const AppOptions& options() const { return options_; }

  static App* Current();

  // Called by Boot after the store, clock and seed are set and before the
  // first scene loads (services that the game reaches through platform/).
  using BootHook = std::function<bool(App&, std::string& error)>;
  static void AddBootHook(BootHook hook);

 private:
  bool StartRecording(std::string& error);

  AppOptions options_;
  uint64_t seed_ = 0;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<World> world_;
  bool running_ = true;
  bool wrappedHttp_ = false;  // a recording put its client around the process's
};

}  // namespace cf
