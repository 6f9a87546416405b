#include "backends/desktop/desktop_paths.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

TEST(DesktopPaths, XdgDataHomeRules) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expect;
  } cases[] = {
      {"/data", "/home/p", "/data/crowdforge"},
      {std::nullopt, "/home/p", "/home/p/.local/share/crowdforge"},
      {"", "/home/p", "/home/p/.local/share/crowdforge"},
      {"relative/dir", "/home/p", "/home/p/.local/share/crowdforge"},  // relative values are ignored
      {"relative/dir", std::nullopt, ""},
      {std::nullopt, "not/absolute", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopDataDirectory(c.xdg, c.home), c.expect) << c.xdg.value_or("<unset>");
}

}  // namespace
}  // namespace cf
