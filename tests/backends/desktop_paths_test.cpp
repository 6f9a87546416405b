/*
 * Checks how the desktop data directory follows from XDG_DATA_HOME and HOME, changing the real
 * process environment for one case at a time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/file_store.h"

namespace cf {
namespace {

// Sets (or unsets) an environment variable for one scope.
class EnvVar {
 public:
  // Copies the old value before changing it, as the pointer from getenv may not survive setenv. No
  // stored value means that the variable was unset.
  EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Keeps the pointer and not the text, so the name must outlive the object, as a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DesktopPaths, XdgDataHomeRules) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expect;
  } cases[] = {
      {"/data", "/home/p", "/data/crowdforge"},
      {std::nullopt, "/home/p", "/home/p/.local/share/crowdforge"},
      {"", "/home/p", "/home/p/.local/share/crowdforge"},
      {"relative/dir", "/home/p", "/home/p/.local/share/crowdforge"},  // relative values are ignored
  };
  for (const auto& c : cases) {
    // Both are restored at the end of each pass, so no case sees the values of another.
    EnvVar x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(DesktopDataDir(), c.expect) << c.xdg.value_or("<unset>");
  }
}

}  // namespace
}  // namespace cf
