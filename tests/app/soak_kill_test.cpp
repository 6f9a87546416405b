// The kill-during-save loop (label soak): the game is killed with SIGKILL at
// random moments of a scripted level, over and over on one data folder, and
// after every kill the store must be whole — store.json reads as it was last
// renamed into place, holds a sound record, nothing had to be put aside —
// and the record must not be older than the last completed save (the
// session count, saved at every start, never goes back).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/game_save.h"
#include "platform/file_store.h"
#include "platform/json.h"
#include "platform/log.h"
#include "test_support.h"

namespace cf {
namespace {
namespace fs = std::filesystem;

constexpr int kKills = 100;

// A player past the first level's tutorials (level 2, a saved army, the first-start
// question answered): each run plays the road, the battle and the reward popup, and ends
// without a quit, so every start is an ordinary return to the game.
const char* const kStore =
    R"({"CDPR/CCPA":1,"IsCalifornia":0,"GameSave":"{\"isNew\":false,\"level\":2,\"allLevelWin\":2,)"
    R"(\"newestMeleeId\":3,\"newestRangeId\":3,\"soldiersSaveMatrix\":[{\"x\":0,\"y\":2,\"type\":0,)"
    R"(\"level\":3},{\"x\":1,\"y\":2,\"type\":0,\"level\":3},{\"x\":2,\"y\":2,\"type\":1,\"level\":3}]}"})";
const char* const kLevel =
    "until scene=Main 10\n"
    "wait 1\n"
    "tap Btn_Start\n"
    "steer -250\n"
    "until state=ArenaMode 30\n"
    "wait 1\n"
    "tap Btn_Fight\n"
    "until popup=PopupEndLevel 60\n"
    "wait 3\n";

pid_t Launch(const std::string& data, const std::string& script, int seed) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::string seedText = std::to_string(seed), settings = test::OfflineSettings();
    ::execl(CF_CROWDFORGE_BIN, CF_CROWDFORGE_BIN, "--headless", "--data", data.c_str(), "--seed", seedText.c_str(),
            "--clock", "2026-12-23T10:00:00", "--settings", settings.c_str(), "--script", script.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The record store.json holds now, as the game will read it.
struct Snapshot {
  bool present = false;
  std::string record;
  int totalSession = -1;
};

Snapshot Inspect(const std::string& data, std::string& problem) {
  Snapshot s;
  auto text = ReadTextFile(data + "/store.json", nullptr, kMaxStoreFileBytes);
  if (!text) return s;
  s.present = true;
  auto j = ParseJson(*text, &problem);
  if (!j || !j->is_object()) {
    problem = "store.json is not whole: " + problem;
    return s;
  }
  auto it = j->find("GameSave");
  if (it == j->end()) return s;
  s.record = it->get<std::string>();
  auto rec = ReadGameSave(s.record, GameSave(), problem);
  if (!rec) {
    problem = "the record is not sound: " + problem;
    return s;
  }
  s.totalSession = rec->totalSession;
  return s;
}

TEST(SoakKillTest, KillsAtRandomMomentsOfALevelNeverLoseOrDamageTheRecord) {
  Log::SetEcho(false);
  char tmpl[] = "/tmp/cf_soak_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, data = dir + "/data", level = dir + "/level.txt";
  fs::create_directories(data);
  std::ofstream(data + "/store.json") << kStore;
  std::ofstream(level) << kLevel;

  // One whole run measures how long a level takes.
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = Launch(data, level, 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the scripted level does not run to its end";
  const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::mt19937 rng(2026);
  // Kills fall within the first nine tenths of a measured run: a later run
  // on a busy machine may be quicker than the first, cold one.
  std::uniform_real_distribution<double> moment(0.0, 0.9 * runSeconds);
  std::string problem;
  int lastSession = Inspect(data, problem).totalSession;
  ASSERT_TRUE(problem.empty()) << problem;
  int killedMidRun = 0, sessionsAdvanced = 0;
  for (int k = 0; k < kKills; ++k) {
    pid = Launch(data, level, 2 + k);
    std::this_thread::sleep_for(std::chrono::duration<double>(moment(rng)));
    const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (running) ++killedMidRun;

    Snapshot s = Inspect(data, problem);
    ASSERT_TRUE(problem.empty()) << "kill " << k << ": " << problem;
    ASSERT_TRUE(s.present) << "kill " << k << ": store.json is gone";
    ASSERT_GE(s.totalSession, lastSession) << "kill " << k << ": the record went back to an older save";
    if (s.totalSession > lastSession) ++sessionsAdvanced;
    lastSession = s.totalSession;
    // The game opens exactly that record: nothing is put aside, no fallback to the backup.
    std::string error;
    auto store = FolderStore::Open(data, error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->keptAsidePath().empty()) << "kill " << k;
    EXPECT_EQ(store->GetString("GameSave"), s.record) << "kill " << k;
  }
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << e.path();
  // Most kills land in the middle of play, and play goes on between them.
  EXPECT_GT(killedMidRun, kKills / 4);
  EXPECT_GT(sessionsAdvanced, 0);
  std::printf("kill loop: %d kills (%d during play), %d restarts reached a save, final session %d\n", kKills,
              killedMidRun, sessionsAdvanced, lastSession);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cf
