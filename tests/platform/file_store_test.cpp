#include "platform/file_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace cf
