#include "backends/web/web_store.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cf
