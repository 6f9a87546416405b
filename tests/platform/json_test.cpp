#include "platform/json.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cf
