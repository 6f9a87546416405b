/*
 * Loads animation state machines from JSON and plays them on game objects. The parser collects
 * errors with their paths and passes on only the controllers that had none; these go into a shared
 * library where animators find them by name. Each frame AnimationSystem advances its live
 * animators, which take a triggered transition, move a normalised time through the current state,
 * fire the events passed on the way and go on to follow-up states. Event handlers may change or
 * destroy the animator that called them, so entering a state or resetting raises a generation
 * number that the running advance compares after each event. Enabling an animator registers it
 * with the system and disabling takes it out.
 */
#include "platform/animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <typeinfo>

#include "platform/json.h"
#include "platform/log.h"

namespace cf {

namespace {

// Bounds one frame's work when a tiny clip meets a huge speed: beyond this
// many state entries or loops the rest of the advance is dropped.
constexpr int kMaxHopsPerAdvance = 64;

using AnimJson = nlohmann::ordered_json;

// Gives the first match, or -1; the index lookups in this code share that convention and their
// callers test the sign.
int IndexOf(const std::vector<std::string>& v, std::string_view n) {
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == n) return int(i);
  return -1;
}

// ----- loader ----------------------------------------------------------------

class Parser {
 public:
  // Holds references to both arguments, so they must outlive the parser. One parser serves a whole
  // document, because the duplicate check on controller names spans its controllers.
  Parser(const std::string& file, AnimatorLoadResult& out) : file_(file), out_(out) {}

  void Error(const std::string& path, const std::string& reason) {
    out_.errors.push_back(file_ + ": " + path + ": " + reason);
    ++errors_;
  }

  // An unknown key is an error, not a warning: a misspelt optional field such as "lop" rejects the
  // controller instead of silently leaving the default in place.
  void CheckKeys(const AnimJson& obj, const std::string& path, std::initializer_list<const char*> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* a : allowed)
        if (it.key() == a) known = true;
      if (!known) Error(path + "." + it.key(), "unknown field");
    }
  }

  // A required non-empty string.
  bool Name(const AnimJson& obj, const char* key, const std::string& path, std::string& out) {
    // On failure the error is already recorded and `out` is untouched, so callers may ignore the
    // result when they have nothing further to check.
    auto it = obj.find(key);
    if (it == obj.end()) {
      Error(path + "." + key, "missing");
      return false;
    }
    if (!it->is_string() || it->get<std::string>().empty()) {
      Error(path + "." + key, "must be a non-empty string");
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  // Leaves `out` alone on failure, so the range checks chained after it with && run only on a
  // value that was really read.
  bool Number(const AnimJson& v, const std::string& path, float& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      Error(path, "must be a finite number");
      return false;
    }
    out = v.get<float>();
    return true;
  }

  void Controller(const AnimJson& c, const std::string& path) {
    // Parsing goes on after an error so that one load reports as much as possible; comparing the
    // count at the end decides whether this controller is kept. A bad controller does not keep its
    // neighbours from loading.
    std::size_t before = errors_;
    if (!c.is_object()) {
      Error(path, "must be an object");
      return;
    }
    CheckKeys(c, path, {"name", "parameters", "defaultState", "states", "transitions"});
    auto ctl = std::make_shared<AnimatorController>();
    if (Name(c, "name", path, ctl->name)) {
      if (IndexOf(seenNames_, ctl->name) >= 0) Error(path + ".name", "duplicate controller '" + ctl->name + "'");
      // Remembered even if this controller is rejected later, so a second one with the same name
      // is still reported as a duplicate.
      seenNames_.push_back(ctl->name);
    }

    // The order matters: states look up float parameters, and transitions look up both states and
    // triggers, each resolved to an index at once. The default state likewise needs the finished
    // state list.
    Parameters(c, path, *ctl);
    States(c, path, *ctl);
    Transitions(c, path, *ctl);

    if (auto it = c.find("defaultState"); it != c.end()) {
      std::string p = path + ".defaultState";
      if (!it->is_string())
        Error(p, "must be a state name");
      else if ((ctl->defaultState = ctl->FindState(it->get<std::string>())) < 0)
        Error(p, "no state named '" + it->get<std::string>() + "'");
    }
    if (errors_ == before) out_.controllers.push_back(std::move(ctl));
  }

  void Parameters(const AnimJson& c, const std::string& path, AnimatorController& ctl) {
    auto it = c.find("parameters");
    if (it == c.end()) return;
    std::string p = path + ".parameters";
    if (!it->is_object()) {
      Error(p, "must be an object");
      return;
    }
    CheckKeys(*it, p, {"triggers", "floats"});
    // Triggers are read before floats because a float may not reuse a trigger's name, and that
    // check searches the triggers collected so far.
    if (auto t = it->find("triggers"); t != it->end()) {
      if (!t->is_array()) {
        Error(p + ".triggers", "must be an array of names");
      } else {
        for (std::size_t i = 0; i < t->size(); ++i) {
          const AnimJson& v = (*t)[i];
          std::string ip = p + ".triggers[" + std::to_string(i) + "]";
          if (!v.is_string() || v.get<std::string>().empty())
            Error(ip, "must be a non-empty string");
          else if (ctl.FindTrigger(v.get<std::string>()) >= 0)
            Error(ip, "duplicate trigger '" + v.get<std::string>() + "'");
          else
            ctl.triggerNames.push_back(v.get<std::string>());
        }
      }
    }
    if (auto f = it->find("floats"); f != it->end()) {
      if (!f->is_object()) {
        Error(p + ".floats", "must be an object of name: default value");
      } else {
        for (auto fi = f->begin(); fi != f->end(); ++fi) {
          std::string fp = p + ".floats." + fi.key();
          float v = 0;
          if (fi.key().empty())
            Error(fp, "needs a name");
          else if (ctl.FindTrigger(fi.key()) >= 0)
            Error(fp, "'" + fi.key() + "' is already a trigger");
          else if (Number(fi.value(), fp, v)) {
            // The two lists grow together, so an index from FindFloat fits both names and
            // defaults, and also an animator's floats_, which starts as a copy of the defaults.
            ctl.floatNames.push_back(fi.key());
            ctl.floatDefaults.push_back(v);
          }
        }
      }
    }
  }

  void States(const AnimJson& c, const std::string& path, AnimatorController& ctl) {
    auto it = c.find("states");
    std::string p = path + ".states";
    if (it == c.end()) {
      Error(p, "missing");
      return;
    }
    if (!it->is_array() || it->empty()) {
      Error(p, "needs at least one state");
      return;
    }
    // Names first, so "next" may point forward.
    std::vector<std::string> nextNames(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
      const AnimJson& s = (*it)[i];
      std::string sp = p + "[" + std::to_string(i) + "]";
      AnimatorStateDef def;
      if (!s.is_object()) {
        Error(sp, "must be an object");
        // A blank entry keeps ctl.states in step with the JSON array; the second pass below uses
        // the same index for nextNames and states.
        ctl.states.push_back(def);
        continue;
      }
      CheckKeys(s, sp, {"name", "length", "loop", "speed", "speedParameter", "next", "events"});
      // The state is not in the list yet, so FindState sees only earlier ones and cannot match the
      // state against itself.
      if (Name(s, "name", sp, def.name)) {
        if (def.name == "Any")
          Error(sp + ".name", "'Any' stands for every state in transitions and cannot name one");
        else if (ctl.FindState(def.name) >= 0)
          Error(sp + ".name", "duplicate state '" + def.name + "'");
      }
      // Must be positive because StateRate divides by it.
      if (auto l = s.find("length"); l == s.end())
        Error(sp + ".length", "missing");
      else if (Number(*l, sp + ".length", def.length) && def.length <= 0)
        Error(sp + ".length", "must be greater than 0");
      if (auto l = s.find("loop"); l != s.end()) {
        if (!l->is_boolean())
          Error(sp + ".loop", "must be true or false");
        else
          def.loop = l->get<bool>();
      }
      // Zero is allowed and freezes the state: its rate is then 0 and Advance leaves it where it
      // is.
      if (auto v = s.find("speed"); v != s.end())
        if (Number(*v, sp + ".speed", def.speed) && def.speed < 0) Error(sp + ".speed", "must not be negative");
      if (auto v = s.find("speedParameter"); v != s.end()) {
        if (!v->is_string())
          Error(sp + ".speedParameter", "must be a float parameter's name");
        else if ((def.speedParameter = ctl.FindFloat(v->get<std::string>())) < 0)
          Error(sp + ".speedParameter", "no float parameter named '" + v->get<std::string>() + "'");
      }
      if (auto v = s.find("next"); v != s.end()) {
        if (!v->is_string())
          Error(sp + ".next", "must be a state name");
        else
          nextNames[i] = v->get<std::string>();
      }
      Events(s, sp, def);
      ctl.states.push_back(std::move(def));
    }
    // Second pass, with all names known. An empty entry means no follow-up, and the state then
    // holds its last pose when it ends.
    for (std::size_t i = 0; i < nextNames.size(); ++i) {
      if (nextNames[i].empty()) continue;
      std::string sp = p + "[" + std::to_string(i) + "].next";
      ctl.states[i].next = ctl.FindState(nextNames[i]);
      if (ctl.states[i].next < 0)
        Error(sp, "no state named '" + nextNames[i] + "'");
      else if (ctl.states[i].loop)
        Error(sp, "a looping state never ends, so it cannot have a follow-up");
    }
  }

  void Events(const AnimJson& s, const std::string& sp, AnimatorStateDef& def) {
    auto it = s.find("events");
    if (it == s.end()) return;
    if (!it->is_array()) {
      Error(sp + ".events", "must be an array");
      return;
    }
    for (std::size_t e = 0; e < it->size(); ++e) {
      const AnimJson& ev = (*it)[e];
      std::string ep = sp + ".events[" + std::to_string(e) + "]";
      if (!ev.is_object()) {
        Error(ep, "must be an object");
        continue;
      }
      CheckKeys(ev, ep, {"time", "function"});
      AnimationEventDef d;
      Name(ev, "function", ep, d.function);
      if (auto t = ev.find("time"); t == ev.end())
        Error(ep + ".time", "missing");
      else if (Number(*t, ep + ".time", d.time) && (d.time < 0 || d.time > 1))
        Error(ep + ".time", "must be a normalised time from 0 to 1");
      def.events.push_back(std::move(d));
    }
    // Advance stops at the first event beyond its step, so the list must be in time order. The
    // stable sort keeps events of equal time in file order: 0.8, 0.2 (a), 0.2 (b) becomes a, b,
    // 0.8.
    std::stable_sort(def.events.begin(), def.events.end(),
                     [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
  }

  void Transitions(const AnimJson& c, const std::string& path, AnimatorController& ctl) {
    auto it = c.find("transitions");
    if (it == c.end()) return;
    std::string p = path + ".transitions";
    if (!it->is_array()) {
      Error(p, "must be an array");
      return;
    }
    // File order is kept and acts as priority: Advance takes the first transition that fits.
    for (std::size_t i = 0; i < it->size(); ++i) {
      const AnimJson& t = (*it)[i];
      std::string tp = p + "[" + std::to_string(i) + "]";
      if (!t.is_object()) {
        Error(tp, "must be an object");
        continue;
      }
      CheckKeys(t, tp, {"from", "to", "trigger", "toSelf"});
      AnimatorTransitionDef d;
      std::string from, to, trig;
      // "Any" skips the lookup and leaves `from` as initialised; Advance reads a negative `from`
      // as matching every state.
      if (Name(t, "from", tp, from) && from != "Any" && (d.from = ctl.FindState(from)) < 0)
        Error(tp + ".from", "no state named '" + from + "' (or \"Any\")");
      if (Name(t, "to", tp, to) && (d.to = ctl.FindState(to)) < 0) Error(tp + ".to", "no state named '" + to + "'");
      if (Name(t, "trigger", tp, trig) && (d.trigger = ctl.FindTrigger(trig)) < 0)
        Error(tp + ".trigger", "no trigger named '" + trig + "'");
      if (auto s = t.find("toSelf"); s != t.end()) {
        if (!s->is_boolean())
          Error(tp + ".toSelf", "must be true or false");
        else
          d.toSelf = s->get<bool>();
      }
      // Added even when a name was not found. The recorded error drops the whole controller, so an
      // index of -1 from here does not reach Advance, which uses the trigger index unchecked.
      ctl.transitions.push_back(d);
    }
  }

 private:
  const std::string& file_;
  AnimatorLoadResult& out_;
  // Counts along with out_.errors; Controller only compares it before and after.
  std::size_t errors_ = 0;
  std::vector<std::string> seenNames_;
};

}  // namespace

int AnimatorController::FindState(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return int(i);
  return -1;
}
int AnimatorController::FindTrigger(std::string_view n) const { return IndexOf(triggerNames, n); }
int AnimatorController::FindFloat(std::string_view n) const { return IndexOf(floatNames, n); }

// A fault in the document itself ends the parse with one error and no controllers; faults inside a
// controller are gathered while the others are still read.
AnimatorLoadResult ParseAnimatorControllers(std::string_view text, const std::string& file) {
  AnimatorLoadResult out;
  Parser p(file, out);
  AnimJson root;
  std::string why;
  auto parsed = ParseOrderedJson(text, &why);
  if (!parsed) {
    p.Error("(document)", "not valid JSON: " + why);
    return out;
  }
  root = std::move(*parsed);
  if (!root.is_object()) {
    p.Error("(document)", "must be an object with a \"controllers\" array");
    return out;
  }
  p.CheckKeys(root, "(document)", {"controllers"});
  auto it = root.find("controllers");
  if (it == root.end() || !it->is_array()) {
    p.Error("controllers", it == root.end() ? "missing" : "must be an array");
    return out;
  }
  for (std::size_t i = 0; i < it->size(); ++i) p.Controller((*it)[i], "controllers[" + std::to_string(i) + "]");
  return out;
}

// `shownAs` replaces the path in messages only. A failed read comes back in the same form as a
// parse error, so callers handle one kind of result.
AnimatorLoadResult LoadAnimatorControllersFile(const std::string& path, const std::string& shownAs) {
  const std::string name = shownAs.empty() ? path : shownAs;
  std::string why;
  auto text = ReadTextFile(path, &why, kMaxContentFileBytes);
  if (!text) {
    AnimatorLoadResult out;
    out.errors.push_back(name + ": (document): " + why);
    return out;
  }
  return ParseAnimatorControllers(*text, name);
}

// ----- the global set ---------------------------------------------------------

namespace {
// std::less<> lets find() take a string_view without building a string. Animators share ownership
// of their controller, so one taken out of the map lives on while it is in use.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Library() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> lib;
  return lib;
}
}  // namespace

// Controllers that parsed are added even if others in the file failed, so a false result does not
// mean that nothing was loaded.
bool AnimatorControllers::LoadFile(const std::string& path) {
  AnimatorLoadResult r = LoadAnimatorControllersFile(path);
  for (const std::string& e : r.errors) Log::Error(e);
  for (auto& c : r.controllers) Add(std::move(c));
  return r.ok();
}

// Null is ignored and an existing entry of the same name is replaced; animators already playing
// the old one keep it until SetController is called on them.
void AnimatorControllers::Add(std::shared_ptr<const AnimatorController> c) {
  if (!c) return;
  std::string n = c->name;
  Library()[n] = std::move(c);
}

std::shared_ptr<const AnimatorController> AnimatorControllers::Find(std::string_view name) {
  auto& lib = Library();
  auto it = lib.find(name);
  return it == lib.end() ? nullptr : it->second;
}

void AnimatorControllers::Clear() { Library().clear(); }

// ----- event receivers --------------------------------------------------------

void AnimationEventReceiver::On(std::string function, std::function<void()> handler) {
  // Calling an empty std::function throws, so keeping them out lets Invoke call without a check.
  // Several handlers may share a name and run in the order they were added.
  if (!handler) return;
  handlers_.emplace_back(std::move(function), std::move(handler));
}

void AnimationEventReceiver::RemoveHandler(std::string_view function) {
  std::erase_if(handlers_, [&](const auto& h) { return h.first == function; });
}

bool AnimationEventReceiver::Handles(std::string_view function) const {
  for (const auto& h : handlers_)
    if (h.first == function) return true;
  return false;
}

bool AnimationEventReceiver::Invoke(std::string_view function) {
  // Copies: a handler may register or remove handlers while it runs. A
  // receiver almost always has one handler per name: that one is copied on
  // the stack (an attack event fires for every archer of a volley).
  const std::function<void()>* only = nullptr;
  // One pass counts the matches and keeps the first. With handlers A, B, A and function A,
  // `matches` ends at 2 and `only` points at entry 0. The pointer leads into handlers_, so it must
  // not be used once a handler has run.
  std::size_t matches = 0;
  for (const auto& h : handlers_)
    if (h.first == function && matches++ == 0) only = &h.second;
  if (matches == 0) return false;
  if (matches == 1) {
    std::function<void()> call = *only;
    call();
    return true;
  }
  // The set is fixed before the first call: a handler added by one of these waits for the next
  // event, and one removed by an earlier handler still runs this time.
  std::vector<std::function<void()>> calls;
  calls.reserve(matches);
  for (const auto& h : handlers_)
    if (h.first == function) calls.push_back(h.second);
  for (auto& f : calls) f();
  return true;
}

// ----- animator ---------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  // The reset must follow the assignment, as it sizes the trigger and float arrays for the new
  // controller. Names reported as missing are forgotten because they belonged to the old one. Null
  // is accepted and stops playback.
  controller_ = std::move(c);
  reported_.clear();
  ResetToDefaults();
}

void Animator::SetController(std::string_view name) {
  auto c = AnimatorControllers::Find(name);
  if (!c)
    Log::Error("Animator on '" + (gameObject() ? gameObject()->name : std::string("?")) +
               "': no animation controller named '" + std::string(name) + "'; it plays nothing");
  // Also reached when the lookup failed, so an unknown name stops whatever was playing before.
  SetController(std::move(c));
}

// Negative and non-finite speeds become 0, which pauses playback, so time never runs backwards.
void Animator::SetSpeed(float s) { speed_ = std::isfinite(s) ? std::max(0.0f, s) : 0.0f; }

// Gives -1 silently without a controller and warns about an unknown name only once. The reported_
// list is shared with FloatIndex and FireEvent and is emptied by SetController.
int Animator::TriggerIndex(std::string_view name, const char* op) const {
  if (!controller_) return -1;
  int i = controller_->FindTrigger(name);
  if (i < 0 && IndexOf(reported_, name) < 0) {
    reported_.emplace_back(name);
    Log::Warning(std::string("Animator.") + op + " on '" + gameObject()->name + "': controller '" + controller_->name +
                 "' has no trigger '" + std::string(name) + "'");
  }
  return i;
}

int Animator::FloatIndex(std::string_view name, const char* op) const {
  if (!controller_) return -1;
  int i = controller_->FindFloat(name);
  if (i < 0 && IndexOf(reported_, name) < 0) {
    reported_.emplace_back(name);
    Log::Warning(std::string("Animator.") + op + " on '" + gameObject()->name + "': controller '" + controller_->name +
                 "' has no float parameter '" + std::string(name) + "'");
  }
  return i;
}

// Only records the trigger; the transition is taken in the next Advance. anyTrigger_ has to be set
// with it, or Advance would not look at the transitions.
void Animator::SetTrigger(std::string_view name) {
  if (int i = TriggerIndex(name, "SetTrigger"); i >= 0) {
    triggers_[std::size_t(i)] = true;
    anyTrigger_ = true;
  }
}

// Resetting a trigger the controller lacks leaves it unset, which is what the
// caller wants; game code resets long fixed lists of names on every unit, so
// this one stays quiet.
void Animator::ResetTrigger(std::string_view name) {
  int i = controller_ ? controller_->FindTrigger(name) : -1;
  if (i >= 0) triggers_[std::size_t(i)] = false;
}

// anyTrigger_ may stay true here and in ResetTrigger; the cost is one more scan, after which
// Advance works it out again.
void Animator::ResetAllTriggers() { std::fill(triggers_.begin(), triggers_.end(), false); }

bool Animator::GetTrigger(std::string_view name) const {
  int i = controller_ ? controller_->FindTrigger(name) : -1;
  return i >= 0 && triggers_[std::size_t(i)];
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = FloatIndex(name, "SetFloat"); i >= 0) floats_[std::size_t(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  int i = controller_ ? controller_->FindFloat(name) : -1;
  return i >= 0 ? floats_[std::size_t(i)] : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
  return controller_ && (controller_->FindTrigger(name) >= 0 || controller_->FindFloat(name) >= 0);
}

// Enters the state even if it is already current, which restarts it. Events before the start time
// are skipped, while one exactly at it fires on the next advance that moves. Triggers that are set
// stay set.
void Animator::Play(std::string_view state, float normalizedTime) {
  int i = controller_ ? controller_->FindState(state) : -1;
  if (i < 0) {
    Log::Error("Animator.Play on '" + gameObject()->name + "': " +
               (controller_ ? "controller '" + controller_->name + "' has no state '" + std::string(state) + "'"
                            : std::string("no controller")));
    return;
  }
  // A looping state may start beyond 1: 2.25 means a quarter into the third loop. A state that
  // does not loop is held to 1, its end.
  float t = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
  if (!controller_->states[std::size_t(i)].loop) t = std::min(t, 1.0f);
  Enter(i, t);
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
  AnimatorStateInfo info;
  if (!controller_ || state_ < 0) return info;
  const AnimatorStateDef& s = controller_->states[std::size_t(state_)];
  info.name = s.name;
  info.index = state_;
  info.length = s.length;
  info.loop = s.loop;
  // Counts whole loops as well, so a looping state can report 2.25 where phase() gives 0.25.
  info.normalizedTime = float(time_);
  return info;
}

std::string_view Animator::stateName() const {
  if (!controller_ || state_ < 0) return {};
  return controller_->states[std::size_t(state_)].name;
}

float Animator::phase() const {
  if (!controller_ || state_ < 0) return 0;
  if (!controller_->states[std::size_t(state_)].loop) return float(std::min(time_, 1.0));
  return float(time_ - std::floor(time_));
}

void Animator::ResetToDefaults() {
  anyTrigger_ = false;
  if (!controller_) {
    triggers_.clear();
    floats_.clear();
    state_ = -1;
    time_ = 0;
    // This path does not go through Enter, so the generation is raised here to stop an Advance
    // whose handler removed the controller.
    ++generation_;
    return;
  }
  // Sized from the controller's own lists, so the indices its lookups return are valid in both
  // arrays.
  triggers_.assign(controller_->triggerNames.size(), false);
  floats_ = controller_->floatDefaults;
  Enter(controller_->defaultState, 0);
}

// Raises the generation even when the state stays the same, so a restart from an event handler is
// noticed too. fresh_ lets the next moving step include an event exactly at the entry time.
void Animator::Enter(int state, double normalizedTime) {
  state_ = state;
  time_ = normalizedTime;
  fresh_ = true;
  ++generation_;
}

// The result is state lengths per unit of dt: animator speed 1, state speed 2 and length 0.5 give
// 4, so a dt of 0.1 moves the time by 0.4. A zero, negative or non-finite product gives 0, which
// holds the state still.
float Animator::StateRate(const AnimatorStateDef& s) const {
  float r = speed_ * s.speed;
  if (s.speedParameter >= 0) r *= floats_[std::size_t(s.speedParameter)];
  return std::isfinite(r) && r > 0 ? r / s.length : 0.0f;
}

// True if a handler entered a state, reset the animator or left it no longer live. It reads
// members, so the caller must first know that the animator still exists.
bool Animator::DispatchInterrupted(uint64_t gen) const { return gen != generation_ || !live(); }

namespace {
// The receiver side of a component, or null. A receiver is not a Component,
// so this is a cross-cast; its offset depends on the component's own type
// alone, so each type pays for one dynamic_cast and then reads a short table
// (an event walks every component of the model and of each parent).
AnimationEventReceiver* AsReceiver(Component* c) {
  struct Known {
    const std::type_info* type;
    std::ptrdiff_t offset;  // kNotOne: the type is no receiver
  };
  // 0 cannot be the mark, because a receiver may lie at the very start of its component.
  constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
  static thread_local Known known[16];
  static thread_local unsigned count = 0, next = 0;
  // Gives the object's actual class, not Component, so the stored offset fits each object of that
  // class. `c` must not be null.
  const std::type_info* type = &typeid(*c);
  for (unsigned i = 0; i < count; ++i)
    if (known[i].type == type)
      return known[i].offset == kNotOne
                 ? nullptr
                 : reinterpret_cast<AnimationEventReceiver*>(reinterpret_cast<char*>(c) + known[i].offset);
  auto* r = dynamic_cast<AnimationEventReceiver*>(c);
  const Known k{type, r ? reinterpret_cast<char*>(r) - reinterpret_cast<char*>(c) : kNotOne};
  // When the table is full the entries are overwritten in turn: the 17th type replaces entry 0,
  // the 18th entry 1. A type that was pushed out costs another dynamic_cast and is stored again.
  if (count < 16)
    known[count++] = k;
  else
    known[next++ % 16] = k;
  return r;
}
}  // namespace

// Walks from the animator's own object up through its parents. The nearest object with an enabled
// component that handles the event takes it, and objects further up are not asked.
void Animator::FireEvent(const std::string& function) {
  for (Transform* t = transform(); t; t = t->parent()) {
    GameObject* go = t->gameObject();
    // The receivers that handle it, fixed before any runs; nearly always
    // one, kept without a list.
    Ref<Component> first;
    bool found = false;
    std::vector<Ref<Component>> more;
    for (const auto& c : go->components()) {
      auto* r = AsReceiver(c.get());
      if (r && c->enabled() && r->Handles(function)) {
        if (!found) {
          first = c.get();
          found = true;
        } else {
          more.emplace_back(c.get());
        }
      }
    }
    if (!found) continue;
    if (Component* c = first.get(); c && c->enabled()) AsReceiver(c)->Invoke(function);
    // Each is checked again just before its call, since a handler that ran earlier may have
    // destroyed or disabled it.
    for (auto& ref : more)
      if (Component* c = ref.get(); c && c->enabled()) AsReceiver(c)->Invoke(function);
    return;
  }
  // Reported once per name until a new controller is set; a looping state would otherwise log it
  // on every pass.
  if (IndexOf(reported_, function) < 0) {
    reported_.push_back(function);
    Log::Error("Animator on '" + gameObject()->name + "': animation event '" + function + "' of state '" +
               std::string(stateName()) + "' has no receiver");
  }
}

void Animator::Advance(float dt) {
  if (!controller_ || state_ < 0) return;
  const AnimatorController& ctl = *controller_;
  // An event handler may destroy this animator; the weak handle is how the loop below finds out.
  Ref<Animator> self(this);

  // Most frames no trigger is set, and the transition list is long (every
  // state's ways out): it is read only when one was set since it last ran dry.
  if (anyTrigger_) {
    // The first fitting transition in list order wins, and at most one is taken per call. It is
    // taken even when dt is 0.
    for (const AnimatorTransitionDef& t : ctl.transitions) {
      if (!triggers_[std::size_t(t.trigger)]) continue;
      if (t.from >= 0 && t.from != state_) continue;
      // An any-state transition into the state already playing is passed over unless toSelf is
      // set; its trigger is then not used up and may fit later.
      if (t.from < 0 && t.to == state_ && !t.toSelf) continue;
      triggers_[std::size_t(t.trigger)] = false;
      Enter(t.to, 0);
      break;
    }
    // Triggers with no fitting way out of this state stay set, so the flag must stay true for the
    // next call to try them again.
    anyTrigger_ = std::find(triggers_.begin(), triggers_.end(), true) != triggers_.end();
  }

  double remaining = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0;
  // Each pass uses up the remaining time or plays one state to its end. At 0.9 of a state with
  // rate 1, a dt of 0.3 spends 0.1 reaching the end, and the other 0.2 goes to the follow-up; at
  // rate 2 that one reaches 0.4.
  for (int hop = 0; hop < kMaxHopsPerAdvance && remaining > 0; ++hop) {
    const AnimatorStateDef& s = ctl.states[std::size_t(state_)];
    double rate = StateRate(s);
    // fresh_ is left set, so an event at the entry time waits until the state starts moving.
    if (rate <= 0) return;
    const uint64_t gen = generation_;
    const double from = time_;
    double to = from + remaining * rate;
    bool ends = !s.loop && to >= 1.0;
    if (ends) {
      // Takes off the time needed to reach the end. For a state already held at 1 that is 0, and
      // the pass fires nothing again.
      remaining -= std::max(0.0, 1.0 - from) / rate;
      to = 1.0;
    } else {
      remaining = 0;
    }
    // Events in (from, to]; an event exactly at the entry time fires too.
    const bool inclusive = fresh_;
    // Cleared as soon as it is read: if a step ends exactly on an event at 0.5 and fires it, the
    // next step starts at 0.5 and must not fire it again.
    fresh_ = false;
    // A looping state's time keeps counting up, so events are offset by the loop number. From 1.9
    // to 2.3, loop 1 fires an event at 0.95 (1.95) and loop 2 one at 0.1 (2.1). Past the loop
    // limit events are skipped, but time_ still moves to `to`.
    double cycle = s.loop ? std::floor(from) : 0.0;
    for (int loops = 0; cycle <= to && loops < kMaxHopsPerAdvance; cycle += 1.0, ++loops) {
      for (const AnimationEventDef& e : s.events) {
        double at = cycle + e.time;
        if (at > to) break;
        if (at < from || (at == from && !inclusive)) continue;
        // Set before the call so that a handler asking for phase() or the state info sees the
        // moment of the event, not the start of the step.
        time_ = at;
        FireEvent(e.function);
        // `self` is tested first because the second check reads members. Returning at once
        // matters: the handler may have replaced the controller, and ctl, s and e refer into the
        // old one.
        if (!self || DispatchInterrupted(gen)) return;
      }
      if (!s.loop) break;
    }
    time_ = to;
    if (!ends) return;
    if (s.next < 0) return;  // holds the last pose
    // Sets fresh_ again, so an event at time 0 of the follow-up fires in the next pass, or in the
    // next frame if no time is left.
    Enter(s.next, 0);
  }
}

void Animator::OnEnable() {
  // Guards against a second entry, which would advance the animator twice per frame.
  if (!registered_) {
    world().GetSystem<AnimationSystem>().Add(this);
    registered_ = true;
  }
}

void Animator::OnDisable() {
  if (registered_) {
    // FindSystem may return null, and then there is no list to leave.
    if (auto* sys = world().FindSystem<AnimationSystem>()) sys->Remove(this);
    registered_ = false;
  }
  // Unless told to keep its state, the animator starts from its default state when enabled again.
  // The reset also raises the generation, which ends an Advance whose handler disabled it.
  if (!keepStateOnDisable) ResetToDefaults();
}

// ----- system -----------------------------------------------------------------

// A registered animator remembers its entry, renumbered when the list is
// closed up: a frame of trap deaths switches off one per soldier, and each
// searching the whole list made that frame quadratic.
void AnimationSystem::Add(Animator* a) {
  // Read before the append, so it is the index the new entry gets.
  a->systemSlot_ = animators_.size();
  animators_.emplace_back(a);
}

void AnimationSystem::Remove(Animator* a) {
  const std::size_t i = a->systemSlot_;
  a->systemSlot_ = SIZE_MAX;
  if (i < animators_.size() && animators_[i].get() == a) {
    // The entry is emptied, not erased: OnUpdate may be walking the list by index, and the slots
    // of the other animators must stay correct until it is closed up.
    animators_[i].reset();
    dirty_ = true;
    return;
  }
  // Reached when the remembered slot does not hold this animator; if the search finds nothing,
  // nothing changes.
  for (auto& r : animators_)
    if (r.get() == a) {
      r.reset();
      dirty_ = true;
      return;
    }
}

void AnimationSystem::OnUpdate() {
  const float dt = Time::deltaTime();
  // Animators enabled by an event handler this frame start next frame.
  const std::size_t n = animators_.size();
  // Goes by index because a handler may append to the list and move its storage. Removal only
  // empties entries, so the first n stay in range throughout.
  for (std::size_t i = 0; i < n; ++i)
    if (Animator* a = animators_[i].get(); a && a->live()) a->Advance(dt);
  if (dirty_) {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    // After the erase each entry is non-null, and each animator learns its new position so that
    // Remove finds it without a search.
    for (std::size_t i = 0; i < animators_.size(); ++i) animators_[i]->systemSlot_ = i;
    dirty_ = false;
  }
}

}  // namespace cf
