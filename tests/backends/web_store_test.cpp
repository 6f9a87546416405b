#include "backends/web/web_store.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace cf {
namespace {

TEST(WebStore, TextRoundTripKeepsTypes) {
  MemoryStore a;
  a.SetString("GameSave", "{\"level\":3,\"note\":\"a \\\"quoted\\\" Lỗi\"}");
  a.SetInt("IsCalifornia", 1);
  a.SetString("empty", "");
  MemoryStore b;
  ASSERT_TRUE(WebStore::Deserialize(WebStore::Serialize(a), b));
  EXPECT_EQ(b.values(), a.values());
}

TEST(WebStore, UnreadableTextIsRefused) {
  for (const char* text : {"", "{", "[1,2]", "{\"k\":{\"x\":1}}", "{\"k\":{\"i\":\"one\"}}", "null"}) {
    MemoryStore s;
    EXPECT_FALSE(WebStore::Deserialize(text, s)) << text;
  }
}

// The page's two copies in localStorage, over a plain map standing in for it.
TEST(WebStore, TheBackupCopyIsReadWhenTheSaveIsDamagedAndNeverOverwrittenByADamagedCopy) {
  std::map<std::string, std::string> ls;
  auto get = [&](const std::string& k) -> std::optional<std::string> {
    auto it = ls.find(k);
    return it == ls.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  auto set = [&](const std::string& k, const std::string& v) {
    ls[k] = v;
    return true;
  };
  auto open = [&] {
    auto s = std::make_unique<WebStore>("crowdforge");
    s->LoadFrom(get, set);
    return s;
  };
  {
    auto s = open();
    s->SetString("GameSave", "one");
    ASSERT_TRUE(s->Save());
    s->SetString("GameSave", "two");
    ASSERT_TRUE(s->Save());
  }
  EXPECT_EQ(open()->OlderValue("GameSave"), "one");
  // A text that does not parse: kept aside, the backup read.
  ls["crowdforge"] = "{torn";
  EXPECT_EQ(open()->GetString("GameSave"), "one");
  EXPECT_EQ(ls["crowdforge.bad"], "{torn");
  // A copy the game finds damaged is kept aside and never rotated over the backup.
  {
    auto s = open();
    s->SetString("GameSave", "three");
    ASSERT_TRUE(s->Save());  // the main text is "three", the backup still "one"
  }
  auto s = open();
  s->KeepCurrentAside("test damage");
  EXPECT_NE(ls["crowdforge.bad"].find("three"), std::string::npos);
  s->SetString("GameSave", "four");
  ASSERT_TRUE(s->Save());
  EXPECT_NE(ls["crowdforge.bak"].find("one"), std::string::npos);
  // localStorage refusing the backup does not stop the save itself.
  auto refuseBackup = [&](const std::string& k, const std::string& v) {
    if (k == "crowdforge.bak") return false;
    ls[k] = v;
    return true;
  };
  WebStore w("crowdforge");
  w.LoadFrom(get, refuseBackup);
  w.SetString("GameSave", "five");
  EXPECT_TRUE(w.Save());
  EXPECT_NE(ls["crowdforge"].find("five"), std::string::npos);
}

}  // namespace
}  // namespace cf
