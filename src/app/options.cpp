/*
 * Turns the argument list into an AppOptions in one pass from left to right, stopping at the first
 * mistake. Switches set a flag; options with a value take the next argument through the `value`
 * helper, which moves the loop index along. Numbers, the seed and the clock are checked here,
 * while paths and the level range are handed on as text. How options combine is not checked, and a
 * value option given twice keeps the last value.
 */
#include "app/options.h"

#include <charconv>

#include "platform/device.h"

namespace cf {

std::optional<AppOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  AppOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Bound to the option's own element, so it still names the option in error messages after
    // `value` has moved `i` on.
    const std::string& a = args[i];
    // Fetches the argument after the option. It captures `i` by reference, so the loop's next step
    // lands behind the value instead of reading it as an option. The text is taken as it stands,
    // which lets `--script -` through.
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = a + " needs " + what;
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--offscreen")
      o.offscreen = true;
    else if (a == "--dev")
      o.dev = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--check-content")
      o.checkContent = true;
    else if (a == "--bot")
      o.bot = true;
    else if (a == "--no-merge")
      o.botNoMerge = true;
    else if (a == "--frame-stats")
      o.botFrameStats = true;
    else if (a == "--challenge")
      o.botChallenge = true;
    else if (a == "--report") {
      auto v = value("an SVG file");
      if (!v) return std::nullopt;
      o.botReport = *v;
    } else if (a == "--battles" || a == "--board" || a == "--level") {
      auto v = value("a whole number");
      if (!v) return std::nullopt;
      // stoi throws for text that does not start with a number and for one too large for an int.
      // In both cases n stays -1 and the range check below reports it, so the handler can be
      // empty.
      int n = -1;
      try {
        n = std::stoi(*v);
      } catch (const std::exception&) {
      }
      // Zero is refused because botBoard and botLevel use it for "not given". `--board 11` fails
      // with "1..10", and `--battles 0` fails with "from 1".
      if (n < 1 || (a == "--board" && n > 10)) {
        error = a + " needs a whole number" + (a == "--board" ? " 1..10" : " from 1");
        return std::nullopt;
      }
      (a == "--battles" ? o.botBattles : a == "--board" ? o.botBoard : o.botLevel) = n;
    }
    else if (a == "--levels") {
      auto v = value("a range such as 1-60");
      if (!v) return std::nullopt;
      // Kept as text: a malformed range is not noticed at this point.
      o.botLevels = *v;
    } else if (a == "--data") {
      auto v = value("a folder");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else if (a == "--settings") {
      auto v = value("a file");
      if (!v) return std::nullopt;
      o.settingsFile = *v;
    } else if (a == "--script") {
      auto v = value("a file or -");
      if (!v) return std::nullopt;
      o.scriptFile = *v;
    } else if (a == "--record") {
      auto v = value("a file to write the replay to");
      if (!v) return std::nullopt;
      o.recordFile = *v;
    } else if (a == "--replay") {
      auto v = value("a replay file");
      if (!v) return std::nullopt;
      o.replayFile = *v;
    } else if (a == "--clock") {
      auto v = value("a local date-time such as 2026-12-23T10:00:00");
      if (!v) return std::nullopt;
      // Parsed just to reject a bad value as a command line error; the options carry the original
      // text, so whoever uses clockIso parses it again.
      if (!LocalDateTime::ParseIso(*v)) {
        error = "--clock: '" + *v + "' is not a date-time like 2026-12-23T10:00:00";
        return std::nullopt;
      }
      o.clockIso = *v;
    } else if (a == "--seed") {
      auto v = value("a number");
      if (!v) return std::nullopt;
      uint64_t s = 0;
      auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), s);
      // Two checks are needed. `ec` reports text without leading digits, a minus sign or a value
      // above 64 bits, while the end pointer catches trailing characters: "12x" parses as 12 but
      // stops at the x.
      if (ec != std::errc() || p != v->data() + v->size()) {
        error = "--seed: '" + *v + "' is not a whole number";
        return std::nullopt;
      }
      // The field is optional, so `--seed 0` stays distinct from no seed at all.
      o.seed = s;
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  // Reached once every argument was accepted. `--help` does not end the parsing early, so an
  // unknown option after it is still an error.
  return o;
}

// A raw string, so line breaks and indentation print exactly as typed. Nothing ties it to the
// branches of ParseOptions: a new option has to be added in both places.
std::string UsageText() {
  return R"(Usage: crowdforge [options]

Plays Crowdforge. Without options it opens the game window.

Options:
  --headless            run without a window (tests, the driver, bots)
  --script FILE|-       play a driver script (one command per line) and exit
  --data DIR            folder of the save store (a fresh folder is a first start)
  --seed N              seed of the shared random generator
  --clock ISO           set the local clock, e.g. 2026-12-23T10:00:00
  --settings FILE       override entries of content/settings.json
  --offscreen           render offscreen (needed for `screenshot` in scripts)
  --dev                 development run (development-only behaviour on)
  --verbose             log information lines too (default: warnings and errors)
  --record FILE         record this play (input, frame times, start state) for a replay
  --replay FILE         play a recorded play headless to its end and print a hash of
                        the final game state (save record, scene, units)
  --check-content       load and validate every content table, then exit
  --bot                 play the levels headless from a fresh save as a bot and
                        print one line per attempt: level N: won|lost crowd=C
                        power=P enemy=E gold=G time=T (exit 1 if a level is
                        not won in 5 tries); --seed makes runs reproducible
    --levels A-B        report levels A to B (the levels before are played too)
    --no-merge          a player who never merges (for tuning)
    --frame-stats       also print the World::Step times per level and for the
                        run: mean, 99th percentile, worst (load frames apart)
    --challenge         play the challenge mode instead: one line per stage
                        passed and one per battle (challenge: stages=S wall=W
                        time=T gold=G bricks=B)
      --battles N       battles to play (default 1)
      --board L         enter with a full board of level-L soldiers
      --level N         the normal-mode level the challenge follows (default 10)
    --report FILE.svg   also draw the balance picture (campaign curves, or
                        with --challenge the stages reached per army)
  --version             print the version and exit
  --help                print this text and exit

Exit codes: 0 success, 1 a script command or check failed, 2 bad command line.
)";
}

std::string VersionText() { return "crowdforge 0.1.0\n"; }

}  // namespace cf
