// Code warm-up: a browser runs WebAssembly first through a quick baseline
// compiler and swaps in optimised code only for functions that have run a
// while, so the first seconds of play are the slowest of the session. This
// runs the engine's hottest code — bodies colliding and pushing, transform
// hierarchies moved, soldier models built, posed by their rigs and
// destroyed — in a scratch world nobody sees, a slice at a time, so a
// loading screen can have it compiled before play.
//
// The page runs it only when asked (?warmup=1): on the machines we measured
// it on, it added slow loading-screen frames and the first run frames after
// it were no faster (frame_speed --warm-up shows both).
//
// It touches no game state: its own World (made current only while it
// works, the caller's world restored after), no Random, no services, no UI.
#pragma once

#include <memory>
#include <vector>

namespace cf {

class World;
class GameObject;

class CodeWarmUp {
 public:
  // `frames`: how many scratch frames make the whole warm-up.
  explicit CodeWarmUp(int frames = kDefaultFrames);
  ~CodeWarmUp();
  CodeWarmUp(const CodeWarmUp&) = delete;
  CodeWarmUp& operator=(const CodeWarmUp&) = delete;

  // Works until about `budgetMs` of wall time has gone and answers whether
  // any work is left; the scratch world is gone once it is done. A step is
  // begun only while the last one would still fit (the first call always
  // runs one), so a slice overruns its budget by at most one small step.
  bool Run(double budgetMs);
  // Everything at once (what a loading screen would spread over its frames).
  void RunToEnd();
  bool done() const { return done_; }
  int framesRun() const { return frame_; }

  static constexpr int kDefaultFrames = 240;
  static constexpr int kUnits = 120;

 private:
  void Step();
  void AddUnit();
  void Finish();

  std::unique_ptr<World> world_;
  std::vector<GameObject*> units_;
  int frames_, frame_ = 0, made_ = 0;
  double lastStepMs_ = 0;
  bool done_ = false;
};

}  // namespace cf
