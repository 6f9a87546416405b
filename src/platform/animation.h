// Animation controllers and the Animator that plays them.
//
// What it owns: the logical side of animation only — which state a unit's
// model is in and how far through its clip it is. The renderer poses the
// procedural models from (stateName(), phase()) and never feeds back.
//
// Controllers are content (content/animations.json, format below). A
// controller has trigger and float parameters, states (clip length in
// seconds, loop flag, an optional speed multiplier and speed parameter, an
// optional follow-up state entered when a one-shot clip ends) and
// transitions fired by triggers. A set trigger stays set until a transition
// consumes it or it is reset, as players of common engines expect.
//
// Each frame (the AnimationSystem's OnUpdate, after every component's
// Update) an enabled Animator on an active object:
//   1. takes the first authored transition whose trigger is set and whose
//      `from` is the current state or "Any" (one per frame), consuming the
//      trigger and entering the target state at time 0;
//   2. advances the state by deltaTime × speed × state speed × the speed
//      parameter's value (game time: timeScale 0 freezes it);
//   3. fires every event whose normalised time the advance passed — every
//      loop for looping clips, an event at 0 on entry, an event at 1 when a
//      one-shot clip ends — then enters the follow-up state of a finished
//      one-shot clip, carrying the left-over time into it.
// An event calls every handler of that name registered by an enabled
// AnimationEventReceiver on the animator's object; when none there handles
// it, the parent is searched, then its parent, up to the root (the model
// usually sits below the unit that owns the game logic). When a handler
// changes the state (Play) or deactivates the object, the rest of that
// frame's advance is dropped, as it would describe a clip no longer playing;
// triggers a handler sets are taken by the next frame's transition check.
//
// File format:
//   { "controllers": [ {
//       "name": "Soldier",
//       "parameters": { "triggers": ["Idle", "Attack"], "floats": { "atkSpeed": 1 } },
//       "defaultState": "Idle",                    (optional; the first state)
//       "states": [
//         { "name": "Idle", "length": 1.0, "loop": true },
//         { "name": "Attack", "length": 0.8, "loop": false, "next": "Idle",
//           "speed": 1, "speedParameter": "atkSpeed",
//           "events": [ { "time": 0.5, "function": "OnAttack" },
//                       { "time": 1.0, "function": "OnAttackEnd" } ] } ],
//       "transitions": [ { "from": "Any", "to": "Attack", "trigger": "Attack",
//                          "toSelf": true } ] } ] }
// "loop" defaults to false, "speed" to 1, "toSelf" (may an Any transition
// restart the state it is already in) to true. Unknown keys are errors, so
// a misspelt field cannot silently fall back to a default. A controller
// with any error is left out whole; the others load.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace cf {

struct AnimationEventDef {
  float time = 0;  // normalised, 0..1
  std::string function;
};

struct AnimatorStateDef {
  std::string name;
  float length = 1;  // seconds at speed 1
  bool loop = false;
  float speed = 1;
  int speedParameter = -1;                // index into floatNames, -1 for none
  int next = -1;                          // follow-up state index, -1 to hold the last pose
  std::vector<AnimationEventDef> events;  // sorted by time
};

struct AnimatorTransitionDef {
  int from = -1;  // -1 is "Any"
  int to = 0;
  int trigger = 0;  // index into triggerNames
  bool toSelf = true;
};

struct AnimatorController {
  std::string name;
  std::vector<std::string> triggerNames;
  std::vector<std::string> floatNames;
  std::vector<float> floatDefaults;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransitionDef> transitions;
  int defaultState = 0;

  int FindState(std::string_view n) const;
  int FindTrigger(std::string_view n) const;
  int FindFloat(std::string_view n) const;
};

struct AnimatorLoadResult {
  std::vector<std::shared_ptr<const AnimatorController>> controllers;
  std::vector<std::string> errors;  // "file: path: reason"
  bool ok() const { return errors.empty(); }
};

// Parses the controller file format above. `file` names the source in
// error texts. Nothing is logged here; callers decide.
AnimatorLoadResult ParseAnimatorControllers(std::string_view text, const std::string& file);
AnimatorLoadResult LoadAnimatorControllersFile(const std::string& path, const std::string& shownAs = "");

// The process-wide set of controllers the game's animators are created with.
class AnimatorControllers {
 public:
  // Loads a file and adds its good controllers (replacing same-named ones);
  // logs every error and returns false when there was any.
  static bool LoadFile(const std::string& path);
  static void Add(std::shared_ptr<const AnimatorController> c);
  static std::shared_ptr<const AnimatorController> Find(std::string_view name);
  static void Clear();
};

// A component that answers animation events by name. Game components derive
// from it next to Component and register in Awake:
//   class SoldierAnimEvent : public Component, public AnimationEventReceiver {
//     void Awake() override { On("OnAttack", [this] { OnAttack(); }); }
//   };
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  void On(std::string function, std::function<void()> handler);
  void RemoveHandler(std::string_view function);
  bool Handles(std::string_view function) const;
  // Calls the handlers of `function`; false when there is none.
  bool Invoke(std::string_view function);

 private:
  std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

// What the renderer and game logic read of the state being played.
struct AnimatorStateInfo {
  std::string_view name;
  int index = -1;
  float length = 0;
  bool loop = false;
  // Clip time in clip lengths since the state was entered: 2.25 is a quarter
  // into the third loop of a looping clip; a one-shot clip stops at 1.
  float normalizedTime = 0;
  bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
 public:
  // Keeps the state and parameters through a deactivation instead of going
  // back to the default state with parameters at their defaults.
  bool keepStateOnDisable = false;

  void SetController(std::shared_ptr<const AnimatorController> c);
  // Looks the controller up in AnimatorControllers; logs an error and plays
  // nothing when it is missing.
  void SetController(std::string_view name);
  const AnimatorController* controller() const { return controller_.get(); }

  // The speed factor of common engines: multiplies every state's rate.
  float speed() const { return speed_; }
  void SetSpeed(float s);

  // Setting a trigger or float the controller lacks warns once per name (a
  // misspelt name in game code); resetting one is quiet.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void ResetAllTriggers();
  bool GetTrigger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Enters the state at once at the given normalised time (events before it
  // do not fire). Unknown names log an error and change nothing.
  void Play(std::string_view state, float normalizedTime = 0);

  AnimatorStateInfo GetCurrentStateInfo() const;
  // For the renderer: the current state's name ("" without a controller) and
  // its phase within the current loop, 0..1.
  std::string_view stateName() const;
  float phase() const;

  // Advances by `dt` seconds of game time (the AnimationSystem calls it).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void ResetToDefaults();
  void Enter(int state, double normalizedTime);
  void FireEvent(const std::string& function);
  bool DispatchInterrupted(uint64_t gen) const;
  float StateRate(const AnimatorStateDef& s) const;
  int TriggerIndex(std::string_view name, const char* op) const;
  int FloatIndex(std::string_view name, const char* op) const;

  // What every frame's Advance and state read touch comes first, in one or
  // two cache lines: a crowd advances thousands of animators scattered
  // through memory, and each line is a miss.
  std::shared_ptr<const AnimatorController> controller_;
  double time_ = 0;          // normalised, unwrapped
  uint64_t generation_ = 0;  // bumps on every state entry
  int state_ = -1;
  float speed_ = 1;
  bool anyTrigger_ = false;  // false: no trigger is set (true may be stale after a reset)
  bool fresh_ = false;       // entered and not yet advanced: an event at 0 fires
  bool registered_ = false;
  std::vector<bool> triggers_;
  std::vector<float> floats_;
  // Where the system keeps it while registered, so leaving costs no search.
  std::size_t systemSlot_ = SIZE_MAX;
  friend class AnimationSystem;
  mutable std::vector<std::string> reported_;  // unknown names already logged
};

// The frame slot of animation: advances every live Animator in OnUpdate.
class AnimationSystem : public System {
 public:
  int order() const override { return 10; }
  void OnUpdate() override;
  void Add(Animator* a);
  void Remove(Animator* a);
  std::size_t count() const { return animators_.size(); }

 private:
  std::vector<Ref<Animator>> animators_;
  bool dirty_ = false;
};

}  // namespace cf
