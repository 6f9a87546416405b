/*
 * Plays a recorded log through a real App and reduces the final state to one number. RunReplay
 * first reads the whole file into frames and HTTP results, then puts the recorded store, clock,
 * screen, device state and HTTP client in place, and after that boots the App, so the start-up
 * already meets the recorded conditions. From then on each App::Frame draws its events and frame
 * time from ReplayBackend. These settings are process-wide, so a replay replaces what the process
 * had there.
 */
#include "app/replay.h"

#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "combat/soldier_base.h"
#include "core/data_manager.h"
#include "level/level_manager.h"
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/json.h"
#include "platform/local_ad_network.h"
#include "platform/replay_http.h"
#include "platform/replay_log.h"
#include "platform/store.h"
#include "platform/world.h"

namespace cf {
namespace {

// The start value, the multiplier, the separator and the order of the Add calls all shape the
// result, so changing one makes hashes from earlier builds incomparable.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  // With CF_REPLAY_TRACE set, each hashed item goes to stderr, so the traces of two runs with
  // different hashes can be compared to find the first item that differs.
  bool trace = std::getenv("CF_REPLAY_TRACE") != nullptr;
  void Add(std::string_view s) {
    if (trace) std::fprintf(stderr, "hash: %.*s\n", int(s.size()), s.data());
    // Read as unsigned char, since a plain char is signed on some platforms and bytes above 127
    // would then hash differently.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;  // a separator, so "ab"+"c" differs from "a"+"bc"
  }
  // Numbers are hashed as decimal text, which makes the result independent of byte order.
  void Add(int64_t v) { Add(std::to_string(v)); }
};

// One recorded frame: its length in seconds and its outside events, each an array of a name
// followed by its values, such as ["move", x, y].
struct Frame {
  double dt = 0;
  OrderedJson events = OrderedJson::array();
};

// Plays the recorded frames: their real frame time, and at each frame's poll
// the outside events it had, in their order.
class ReplayBackend : public Backend {
 public:
  // `http` is not owned; it has to outlive the backend.
  ReplayBackend(std::vector<Frame> frames, ReplayHttpClient* http) : frames_(std::move(frames)), http_(http) {}
  const char* name() const override { return "replay"; }
  bool providesStore() const override { return true; }
  bool PollEvents(World& w) override {
    Input::BeginFrame();
    // Frames count from 1, as in the log: the first poll makes the index 1, which reads
    // frames_[0]. The HTTP client gets the same number, because its results are filed under it.
    ++index_;
    if (http_) http_->SetFrame(index_);
    // The quit result is dropped here; RunReplay acts on a quit in the end line instead.
    if (current()) Apply(current()->events, w);
    return true;
  }
  double FrameDeltaSeconds() override { return current() ? current()->dt : 1.0 / 60.0; }
  std::size_t frameCount() const { return frames_.size(); }

  // Static, so that RunReplay can also apply the end line's events, which belong to no frame.
  // Unknown names are passed over, while a missing or mistyped value throws and ends the replay as
  // malformed.
  static bool Apply(const OrderedJson& events, World& w) {
    bool quit = false;
    for (const auto& e : events) {
      const std::string kind = e.at(0).get<std::string>();
      if (kind == "move")
        Input::SetPointerPosition({e.at(1).get<float>(), e.at(2).get<float>()});
      else if (kind == "down")
        Input::PointerDown();
      else if (kind == "up")
        Input::PointerUp();
      else if (kind == "key")
        e.at(2).get<bool>() ? Input::KeyDown(Key(e.at(1).get<int>())) : Input::KeyUp(Key(e.at(1).get<int>()));
      else if (kind == "text")
        Input::AppendText(e.at(1).get<std::string>().c_str());
      else if (kind == "pause")
        Application::SetPaused(w, e.at(1).get<bool>());
      else if (kind == "clock")
        Clock::InjectSeconds(e.at(1).get<double>());
      else if (kind == "clockAt")
        Clock::SetAfterNextAdvance(e.at(1).get<double>());
      else if (kind == "net")
        Device::SetNetworkAvailable(e.at(1).get<bool>());
      else if (kind == "screen")
        Screen::SetSize(e.at(1).get<int>(), e.at(2).get<int>(), e.at(3).get<float>());
      else if (kind == "ad") {
        if (LocalAdNetwork* n = LocalAdNetwork::Active()) n->SetNextOutcome(AdOutcome(e.at(1).get<int>()));
      } else if (kind == "quit")
        quit = true;
      // "http" results are handed out by the replay HTTP client in their frame.
    }
    return quit;
  }

 private:
  const Frame* current() const {
    // Null before the first poll and after the last frame; FrameDeltaSeconds then falls back to
    // 1/60 s.
    return index_ >= 1 && std::size_t(index_) <= frames_.size() ? &frames_[std::size_t(index_ - 1)] : nullptr;
  }
  std::vector<Frame> frames_;
  ReplayHttpClient* http_;
  int64_t index_ = 0;
};

}  // namespace

uint64_t GameStateHash(World& world) {
  Fnv f;
  if (DataManager* dm = DataManager::instanceOrNull(); dm && dm->gameSave) f.Add(WriteGameSave(*dm->gameSave));
  f.Add(world.activeSceneName());
  if (LevelManager* lm = LevelManager::instanceOrNull()) f.Add(int64_t(lm->levelState));
  // Soldiers are hashed in the order of the world's object list, so the same soldiers in another
  // order give another hash. Inactive objects are left out.
  for (const auto& go : world.objects()) {
    if (!go || !go->activeInHierarchy()) continue;
    SoldierBase* s = go->GetComponent<SoldierBase>();
    if (!s) continue;
    Vec3 p = go->transform()->position();
    f.Add(go->name);
    f.Add(int64_t(s->isEnemy));
    f.Add(int64_t(s->health));
    // Rounded to thousandths so that tiny float differences mostly vanish: 1.2341 and 1.2344 both
    // hash as 1234.
    for (float c : {p.x, p.y, p.z}) f.Add(int64_t(std::llround(double(c) * 1000.0)));
  }
  return f.h;
}

std::string HashText(uint64_t hash) {
  // 16 digits and the terminating zero. Padding keeps the width fixed: 255 becomes
  // 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, hash);
  return buf;
}

int RunReplay(const std::string& file, std::ostream& out, std::ostream& err) {
  std::string why;
  auto text = ReadTextFile(file, &why, ReplayLog::kMaxBytes + (1u << 20));
  if (!text) {
    err << "crowdforge: --replay '" << file << "': " << why << "\n";
    return 1;
  }
  std::istringstream lines(*text);
  std::string line;
  int lineNo = 0;
  OrderedJson header;
  std::vector<Frame> frames;
  OrderedJson endEvents = OrderedJson::array();
  std::map<int, ReplayHttpClient::Result> http;
  // Returns the exit code, so callers can write `return bad(...)`. It names the last line read,
  // and stands outside the try block because the catch uses it too.
  auto bad = [&](const std::string& what) {
    err << file << ":" << lineNo << ": " << what << "\n";
    return 1;
  };
  try {
    while (std::getline(lines, line)) {
      ++lineNo;
      if (line.empty()) continue;
      auto j = ParseOrderedJson(line, &why);
      if (!j || !j->is_object()) return bad("not a replay line" + (j ? std::string() : ": " + why));
      // The header must be on the very first line; blank lines are skipped but still counted.
      if (lineNo == 1) {
        if (j->value("replay", 0) != ReplayLog::kFormat) return bad("not a replay of this game (format 1)");
        header = std::move(*j);
        continue;
      }
      // Anything after the end line is ignored. A log without one still plays, with no end events.
      if (j->contains("end")) {
        endEvents = j->value("e", OrderedJson::array());
        break;
      }
      Frame fr;
      fr.dt = j->at("dt").get<double>();
      // Written as a negation so that NaN, which fails every comparison, is refused too.
      if (!(fr.dt >= 0 && fr.dt <= 10)) return bad("a frame time outside 0 .. 10 s");
      fr.events = j->value("e", OrderedJson::array());
      const int64_t index = j->at("f").get<int64_t>();
      // With two frames stored, the next line must carry f=3; a gap or a repeat is refused.
      if (index != int64_t(frames.size()) + 1) return bad("frames out of order");
      for (const auto& e : fr.events) {
        if (!e.is_array() || e.empty() || !e[0].is_string()) return bad("an event is not [name, …]");
        // HTTP results are collected up front under their request number, together with the frame
        // in which they arrived.
        if (e[0] == "http") {
          ReplayHttpClient::Result r;
          r.frame = index;
          r.response.ok = e.at(2).get<bool>();
          r.response.status = e.at(3).get<int>();
          r.response.body = e.at(4).get<std::string>();
          r.response.error = e.at(5).get<std::string>();
          http[e.at(1).get<int>()] = std::move(r);
        }
      }
      frames.push_back(std::move(fr));
    }
    if (header.is_null()) return bad("no header");

    AppOptions o;
    o.headless = true;
    o.seed = header.at("seed").get<uint64_t>();
    std::string settingsPath;
    if (header.contains("settings") && header["settings"].is_object()) {
      char tmpl[] = "/tmp/cf_replay_settings_XXXXXX";
      int fd = ::mkstemp(tmpl);
      if (fd < 0) return bad("cannot write the recorded settings to a temp file");
      ::close(fd);
      settingsPath = tmpl;
      // The temporary stream closes at the end of this statement, so the file is complete before
      // Boot runs.
      std::ofstream(settingsPath) << DumpCompact(header["settings"]);
      o.settingsFile = settingsPath;
    }
    // The store the play began from (in memory: a replay never touches a save).
    auto store = std::make_unique<MemoryStore>();
    for (const auto& [k, v] : header.at("store").items()) {
      if (v.contains("s"))
        store->SetString(k, v["s"].get<std::string>());
      else
        store->SetInt(k, v.at("i").get<int>());
    }
    Store::Set(std::move(store));
    Clock::InjectSeconds(header.at("clock").get<double>());
    const auto& sc = header.at("screen");
    Screen::SetSize(sc.at(0).get<int>(), sc.at(1).get<int>(), sc.at(2).get<float>());
    Device::SetPlatform(RuntimePlatform(header.value("platform", int(RuntimePlatform::Headless))));
    Device::isDevelopment = header.value("development", false);
    Device::SetNetworkAvailable(header.value("network", true));

    auto httpClient = std::make_unique<ReplayHttpClient>(std::move(http));
    ReplayHttpClient* httpRaw = httpClient.get();
    // The process's own client comes back when the replay ends (tests replay in-process).
    struct RestoreClient {
      // Takes the old client out as soon as `restore` is declared, so this has to come before
      // SetClient. Being declared before `app`, it is also destroyed after it, and the App keeps
      // the replay client to its end.
      std::unique_ptr<HttpClient> saved = Http::TakeClient();
      ~RestoreClient() { Http::SetClient(std::move(saved)); }
    } restore;
    Http::SetClient(std::move(httpClient));
    auto backend = std::make_unique<ReplayBackend>(std::move(frames), httpRaw);
    ReplayBackend* rb = backend.get();
    App app(o, std::move(backend));
    std::string error;
    const bool booted = app.Boot(error);
    if (!settingsPath.empty()) std::remove(settingsPath.c_str());
    if (!booted) {
      err << "crowdforge: the replay cannot start: " << error << "\n";
      return 1;
    }
    const std::size_t n = rb->frameCount();
    std::size_t played = 0;
    // Stops early if the App stops running, so the printed count is of frames really played.
    for (; played < n && app.running(); ++played) app.Frame();
    if (ReplayBackend::Apply(endEvents, app.world())) app.RequestQuit();
    out << "replay: " << played << " frames, state hash " << HashText(GameStateHash(app.world())) << "\n";
    return 0;
  } catch (const std::exception& e) {
    return bad(std::string("malformed replay: ") + e.what());
  }
}

}  // namespace cf
