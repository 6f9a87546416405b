#include "platform/json.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cf {
namespace {

// The nesting guard runs over every content file before it is parsed: it
// must count only brackets outside strings (escaped quotes do not end one)
// and name the line and column of the first bracket too deep.
TEST(JsonNesting, CountsBracketsOutsideStringsAndNamesTheFirstTooDeep) {
  struct Case {
    const char* text;
    int maxDepth;
    const char* where;
  } cases[] = {
      {"", 1, ""},
      {"[[[]]]", 3, ""},
      {"[[[]]]", 2, "line 1, column 3"},
      {R"("[[[[")", 1, ""},
      {R"(["a\"[[["])", 1, ""},               // an escaped quote keeps the string open
      {R"(["\\"[[)", 2, "line 1, column 7"},  // an escaped backslash does not
      {"{\n \"a\": [\n  [\n", 2, "line 3, column 3"},
      {"]]][[", 1, "line 1, column 5"},  // stray closers never go below the top
      {R"("abc\)", 0, ""},               // a string cut short after a backslash
      {"[\n]\n[{\n\"x\\n[\": [[1]]}]", 3, "line 4, column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindExcessiveNesting(c.text, c.maxDepth), c.where) << c.text;
}

// Same kinds (unsigned, integer, float kept apart), same values, same key order.
template <class J>
bool SameTree(const J& a, const J& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto i = a.begin(), k = b.begin(); i != a.end(); ++i, ++k)
      if (i.key() != k.key() || !SameTree(*i, *k)) return false;
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!SameTree(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float())
    return std::signbit(a.template get<double>()) == std::signbit(b.template get<double>()) && a == b;
  return a == b;
}

template <class J>
void ExpectParsedAsTheLibraryDoes(const std::string& text, std::optional<J> (*parse)(std::string_view, std::string*)) {
  const J lib = J::parse(text, nullptr, false);
  std::string why;
  const std::optional<J> ours = parse(text, &why);
  if (lib.is_discarded()) {
    EXPECT_FALSE(ours) << text;
    EXPECT_FALSE(why.empty()) << text;
  } else {
    ASSERT_TRUE(ours) << text << ": " << why;
    EXPECT_TRUE(SameTree(*ours, lib)) << text << "\n" << ours->dump() << "\n" << lib.dump();
  }
}

// Plain texts are read by the game's own fast reader and anything else by
// the library: either way the document (kinds of numbers, key order, the last
// of repeated keys) and the refusals must be the library's.
TEST(JsonParse, EveryTextParsesAsTheLibraryParsesIt) {
  std::vector<std::string> texts = {R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
                                    " \t\r\n[ 1 , -2 , 3.5 , -0 , -0.0 , 0 , 1e3 , 1E-3 , -2.5e+2 , 0.1 ] \n",
                                    "18446744073709551615", "18446744073709551616", "-9223372036854775808",
                                    "-9223372036854775809", "1e999", "1e-400", "123456789012345678901234567890.5",
                                    R"({"k":1,"k":2,"a":0})",  // the last of repeated keys stands
                                    R"({"b":1,"a":2})", "{}", "[]", "[[],{}]", R"("")", "7", "true",
                                    R"(["tab\tand \"quote\"", "\u00e9t\u00e9", "caf\u00c3\u00a9"])",  // escapes
                                    "[\"Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t\"]",                         // UTF-8
                                    "\xef\xbb\xbf[1]",  // a byte-order mark
                                    // Refused, by either reader:
                                    "", "[1,]", "{\"a\"}", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "[1]x",
                                    "truex", "[nul]", "\"line\nbreak\"", "\"open", "[1 2]", "{\"a\":1,}", "[\"\xff\"]",
                                    "{1:2}", "[1] [2]"};
  for (const auto& entry : std::filesystem::directory_iterator(std::string(CF_SOURCE_DIR) + "/content")) {
    if (entry.path().extension() != ".json") continue;
    std::string why;
    auto text = ReadTextFile(entry.path().string(), &why);
    ASSERT_TRUE(text) << entry.path() << ": " << why;
    texts.push_back(*text);
  }
  for (const std::string& t : texts) {
    ExpectParsedAsTheLibraryDoes<Json>(t, &ParseJson);
    ExpectParsedAsTheLibraryDoes<OrderedJson>(t, &ParseOrderedJson);
  }
}

}  // namespace
}  // namespace cf
