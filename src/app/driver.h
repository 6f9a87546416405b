// The driver: plays a script of commands against a headless app, one per
// line ('#' starts a comment). Run() returns 0 when the script ran to its
// end and 1 when a command failed; the message names the script, the line
// and why ("boot.txt:3: until scene=Main: timed out after 5 s (scene is
// Loading)").
//
// Every command of the automation contract is known here. Commands whose
// feature lives in a later layer (tap, drag-cell, ad, print save …) are
// registered by that layer through RegisterCommand / RegisterCondition /
// RegisterPrinter; until then they fail with a message that says so.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace cf {

class App;

class Driver {
 public:
  using Args = std::vector<std::string>;
  using Command = std::function<bool(Driver&, const Args& args, std::string& error)>;
  // Answers whether `value` holds now; nullopt with `error` set when the value is malformed.
  using Condition = std::function<std::optional<bool>(Driver&, const std::string& value, std::string& error)>;
  using Printer = std::function<bool(Driver&, const Args& args, std::string& error)>;

  Driver(App& app, std::ostream& out, std::ostream& err);

  int Run(std::istream& in, const std::string& scriptName);
  // One command line; false with the reason in `error`.
  bool Execute(const std::string& line, std::string& error);

  App& app() { return app_; }
  // The command line being executed, as written (for arguments that carry
  // their own quotes, such as a JSON value).
  const std::string& line() const { return line_; }
  std::ostream& out() { return out_; }
  bool stopped() const { return stopped_; }

  void AdvanceSeconds(double seconds);
  // Advances frame by frame until `pred` holds; false after `timeout` seconds.
  bool AdvanceUntil(const std::function<bool()>& pred, double timeoutSeconds);
  // Reference canvas (1080 x 1920, origin bottom-left) to screen pixels.
  static Vec2 ReferenceToScreen(Vec2 ref);

  static void RegisterCommand(const std::string& name, Command c);
  static void RegisterCondition(const std::string& key, Condition c);
  static void RegisterPrinter(const std::string& what, Printer p);
  // Extra "key=value" fields of `print scene`.
  static void RegisterSceneField(std::function<std::string()> f);
  // Why the game may be standing still, added to an `until` that timed out
  // (empty when nothing to say): a full-screen advertisement waiting, say.
  static void RegisterWaitNote(std::function<std::string()> f);

  static constexpr double kDefaultUntilTimeout = 30.0;
  // The longest stretch one command may play (wait, an until's timeout): an hour of frames.
  static constexpr double kMaxSeconds = 3600.0;

  // Strict number arguments: the whole text is one decimal number ("5", "-0.25",
  // "1e3"; not "5abc", "nan", "inf", "0x10", " 5") within lo..hi. Empty on
  // success, else the reason naming the text and the bounds.
  static std::string ParseNumber(const std::string& text, double lo, double hi, double& out);
  static std::string ParseWhole(const std::string& text, int64_t lo, int64_t hi, int64_t& out);

 private:
  bool RunUntil(const Args& a, std::string& error);
  bool NetSettle(const Args& a, std::string& error);
  bool RunPrint(const Args& a, std::string& error);
  App& app_;
  std::string line_;
  std::ostream& out_;
  std::ostream& err_;
  bool stopped_ = false;
};

// Splits a command line into words ("quoted words" keep their blanks);
// drops a '#' comment. Empty for blank lines.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace cf
