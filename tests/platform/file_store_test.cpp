#include "platform/file_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/json.h"
#include "platform/log.h"

namespace cf {
namespace {
namespace fs = std::filesystem;

class FolderStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearCapture();
    char tmpl[] = "/tmp/cf_store_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<FolderStore> Open() {
    std::string error;
    auto s = FolderStore::Open(dir, error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const std::string& path) { return ReadTextFile(path).value_or("<missing>"); }
  // Two saves: "v" = 1 then "v" = 2, so the backup holds 1.
  void TwoSaves() {
    auto s = Open();
    s->SetString("GameSave", "{\"gold\":1}");
    s->SetInt("v", 1);
    ASSERT_TRUE(s->Save());
    s->SetInt("v", 2);
    ASSERT_TRUE(s->Save());
  }

  std::string dir;
};

TEST_F(FolderStoreTest, ValuesSurviveReopeningAndTheBackupIsThePreviousSave) {
  TwoSaves();
  auto s = Open();
  EXPECT_EQ(s->GetInt("v"), 2);
  EXPECT_EQ(s->GetString("GameSave"), "{\"gold\":1}");
  EXPECT_EQ(s->GetInt("GameSave", -1), -1);  // a string key is not an integer
  EXPECT_EQ(Read(dir + "/store.json.bak"), R"({"GameSave":"{\"gold\":1}","v":1})");
  EXPECT_FALSE(fs::exists(dir + "/store.json.tmp"));
  s->DeleteKey("v");
  ASSERT_TRUE(s->Save());
  EXPECT_FALSE(Open()->HasKey("v"));
}

TEST_F(FolderStoreTest, AnUnreadableFileFallsBackToTheBackupAndIsKeptAside) {
  const char* damaged[] = {
      R"({"GameSave":"{\"gold\":1}","v")",  // truncated
      "",                                   // empty
      "\x7f\x45\x4c\x46 garbage",           // garbage
      "[1,2]",                              // not an object
      R"({"v":1.5})",                       // a value that is neither string nor integer
  };
  for (const char* text : damaged) {
    fs::remove_all(dir);
    TwoSaves();
    Write(dir + "/store.json", text);
    auto s = Open();
    EXPECT_EQ(s->GetInt("v"), 1) << text;
    ASSERT_EQ(s->keptAsidePath(), dir + "/store.json.unreadable-1") << text;
    EXPECT_EQ(Read(s->keptAsidePath()), text);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "is unreadable")) << text;
    // The next save writes a good file and leaves both the kept-aside file and the backup alone.
    s->SetInt("v", 3);
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(Read(dir + "/store.json.unreadable-1"), text);
    EXPECT_EQ(Open()->GetInt("v"), 3);
  }
}

TEST_F(FolderStoreTest, KeptAsideFilesAreNeverOverwritten) {
  TwoSaves();
  Write(dir + "/store.json", "first damage");
  Open();
  Write(dir + "/store.json", "second damage");
  auto s = Open();
  EXPECT_EQ(Read(dir + "/store.json.unreadable-1"), "first damage");
  EXPECT_EQ(Read(dir + "/store.json.unreadable-2"), "second damage");
  EXPECT_EQ(s->GetInt("v"), 1);
}

TEST_F(FolderStoreTest, MissingMainFileReadsTheBackup) {
  TwoSaves();
  fs::remove(dir + "/store.json");
  EXPECT_EQ(Open()->GetInt("v"), 1);
}

TEST_F(FolderStoreTest, BothUnreadableStartsEmptyAndKeepsBoth) {
  TwoSaves();
  Write(dir + "/store.json", "bad main");
  Write(dir + "/store.json.bak", "bad backup");
  auto s = Open();
  EXPECT_FALSE(s->HasKey("v"));
  EXPECT_EQ(Read(dir + "/store.json.unreadable-1"), "bad main");
  EXPECT_EQ(Read(dir + "/store.json.bak.unreadable-1"), "bad backup");
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "unreadable too"));
}

TEST_F(FolderStoreTest, FreshFolderIsCreatedAndAFileIsRefused) {
  std::string error;
  auto s = FolderStore::Open(dir + "/a/b", error);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(s->HasKey("GameSave"));
  Write(dir + "/plain", "x");
  EXPECT_FALSE(FolderStore::Open(dir + "/plain", error));
  EXPECT_NE(error.find("cannot be used"), std::string::npos) << error;
}

TEST_F(FolderStoreTest, AFailedSaveSaysSoAndKeepsTheValues) {
  auto s = Open();
  s->SetInt("v", 7);
  fs::remove_all(dir);
  EXPECT_FALSE(s->Save());
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "store: cannot"));
  EXPECT_EQ(s->GetInt("v"), 7);
  fs::create_directories(dir);
  EXPECT_TRUE(s->Save());
  EXPECT_EQ(Open()->GetInt("v"), 7);
}

// Runs `body` in a child process (as an unprivileged user when we are root, so
// folder permissions bind) and answers its exit status: 0 when every check held.
int InChild(const std::function<bool()>& body, bool unprivileged) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// File-level damage and hostile folders: what opening reads and whether saving goes on.
TEST_F(FolderStoreTest, DamagedStoresTable) {
  struct Case {
    const char* label;
    std::function<void(const std::string& dir)> damage;
    int expectV;     // what "v" reads after opening (0: nothing readable)
    bool keptAside;  // the damaged main file was put aside
    bool savesWork;  // a later save reaches the disk and reads back
  };
  const Case cases[] = {
      {"a folder in place of store.json",
       [](const std::string& d) {
         fs::remove(d + "/store.json");
         fs::create_directory(d + "/store.json");
       },
       1, true, true},
      {"a FIFO in place of store.json (never blocks)",
       [](const std::string& d) {
         fs::remove(d + "/store.json");
         ASSERT_EQ(::mkfifo((d + "/store.json").c_str(), 0644), 0);
       },
       1, true, true},
      {"/dev/zero in place of store.json",
       [](const std::string& d) {
         fs::remove(d + "/store.json");
         fs::create_symlink("/dev/zero", d + "/store.json");
       },
       1, true, true},
      {"store.json over its size cap",
       [](const std::string& d) { fs::resize_file(d + "/store.json", kMaxStoreFileBytes + 1); }, 1, true, true},
      {"a folder in place of the backup: the main file is still saved",
       [](const std::string& d) {
         fs::remove(d + "/store.json.bak");
         fs::create_directory(d + "/store.json.bak");
         Write(d + "/store.json.bak/x", "keep");
       },
       2, false, true},
      {"folders at the old temp names",
       [](const std::string& d) {
         fs::create_directory(d + "/store.json.tmp");
         fs::create_directory(d + "/store.json.bak.tmp");
       },
       2, false, true},
      {"both copies unreadable",
       [](const std::string& d) {
         Write(d + "/store.json", "bad main");
         Write(d + "/store.json.bak", "{\"v\":");
       },
       0, true, true},
      {"the backup over its cap, the main file sound",
       [](const std::string& d) { fs::resize_file(d + "/store.json.bak", kMaxStoreFileBytes + 1); }, 2, false, true},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    TwoSaves();
    c.damage(dir);
    Log::ClearCapture();
    auto s = Open();
    ASSERT_TRUE(s) << c.label;
    EXPECT_EQ(s->GetInt("v"), c.expectV) << c.label;
    EXPECT_EQ(!s->keptAsidePath().empty(), c.keptAside) << c.label;
    s->SetInt("v", 7);
    EXPECT_EQ(s->Save(), c.savesWork) << c.label;
    s->SetInt("v", 8);
    EXPECT_EQ(s->Save(), c.savesWork) << c.label;
    if (c.savesWork) EXPECT_EQ(Open()->GetInt("v"), 8) << c.label;
  }
}

TEST_F(FolderStoreTest, AReadOnlyFolderIsReadAndEverySaveSaysItFailed) {
  TwoSaves();
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec |
                           fs::perms::group_read | fs::perms::group_exec);
  int rc = InChild(
      [this] {
        std::string error;
        auto s = FolderStore::Open(dir, error);
        if (!s || s->writable() || s->GetInt("v") != 2) return false;
        s->SetInt("v", 3);
        return !s->Save() && Log::Contains(LogLevel::Error, "is not writable");
      },
      true);
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Open()->GetInt("v"), 2);
}

// A full disk: the write fails part-way (a file-size limit stands in for the
// disk), the save says so, store.json stays as it was and the backup holds
// nothing older than it.
TEST_F(FolderStoreTest, AFullDiskFailsTheSaveAndKeepsBothCopies) {
  TwoSaves();
  const std::string main = Read(dir + "/store.json");
  int rc = InChild(
      [this, &main] {
        std::signal(SIGXFSZ, SIG_IGN);
        std::string error;
        auto s = FolderStore::Open(dir, error);
        if (!s) return false;
        struct rlimit lim {
          rlim_t(main.size() + 8), rlim_t(main.size() + 8)
        };
        ::setrlimit(RLIMIT_FSIZE, &lim);
        s->SetString("big", std::string(4096, 'x'));
        return !s->Save() && s->GetString("big").size() == 4096;
      },
      false);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Read(dir + "/store.json"), main);
  EXPECT_EQ(Read(dir + "/store.json.bak"), main);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// The game found the record inside a readable file damaged: that copy goes
// aside and is never rotated over the backup, which the game restores from.
TEST_F(FolderStoreTest, ACopyKeptAsideIsNeverRotatedOverTheBackup) {
  TwoSaves();
  auto s = Open();
  ASSERT_EQ(s->OlderValue("GameSave"), "{\"gold\":1}");
  EXPECT_FALSE(s->OlderValue("v"));  // an integer key has no text to restore
  s->KeepCurrentAside("test damage");
  EXPECT_EQ(s->keptAsidePath(), dir + "/store.json.unreadable-1");
  s->SetInt("v", 5);
  ASSERT_TRUE(s->Save());
  EXPECT_EQ(Read(dir + "/store.json.bak"), R"({"GameSave":"{\"gold\":1}","v":1})");
  s->SetInt("v", 6);
  ASSERT_TRUE(s->Save());
  // The second save rotates the first good one, never the damaged copy.
  EXPECT_EQ(Read(dir + "/store.json.bak"), R"({"GameSave":"{\"gold\":1}","v":5})");
}

}  // namespace
}  // namespace cf
