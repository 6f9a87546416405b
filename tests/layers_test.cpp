// The folders of src/ form a one-way stack: a file includes headers of its
// own folder and of folders below it, never above. This reads every source
// file's quoted includes and fails on a direction the table below does not
// allow, naming the file, so a new upward include is caught the day it is
// written instead of when the next feature cannot be built on top.
//
// Any upward include fails, naming the file; the list of tolerated ones is
// empty and may only stay so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace cf {
namespace {

namespace fs = std::filesystem;

// Lowest first. Folders on one rank are features side by side: they include
// neither each other nor anything above them.
// clang-format off
const std::vector<std::vector<std::string>> kStack = {
    {"platform"},
    {"core"},                     // the floor: save, settings, constants, timers, the game context, events, popups
    {"presentation"},             // looks, sounds, pools, counters, the scene's layers
    {"services"},                 // ads, analytics, consent, the start-up plug-ins
    {"combat"},
    {"arena"},
    {"runner"},                   // the road, the crowd and the touch input
    {"level"},                    // builds one normal level from the pieces below and judges it
    {"meta"},                     // the main scene's side popups and the screens that close a level
    {"challenge", "collection"},  // modes with scenes of their own
    {"hud"},                      // the main scene's screens
    {"boot"},                     // registration of every feature, the boot scenes, start-up
};
// clang-format on

// Outside the stack: the backends draw and play what the platform leaves;
// the executables see everything.
const std::map<std::string, std::set<std::string>> kOutside = {
    {"backends", {"platform"}},
    {"app",
     {"platform", "backends", "core", "services", "presentation", "combat", "arena", "runner", "level", "challenge",
      "collection", "meta", "hud", "boot"}},
};

// Upward includes still standing, one file and folder at a time. None is
// left: a folder that must tell one above it something publishes an event,
// and what it reads of one above lives in the game context. Should one ever
// have to be tolerated for a while, it is named here, never a whole folder.
const std::set<std::pair<std::string, std::string>> kKnownUpward = {};

int RankOf(const std::string& folder) {
  for (std::size_t i = 0; i < kStack.size(); ++i)
    for (const auto& f : kStack[i])
      if (f == folder) return int(i);
  return -1;
}

bool Allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  if (auto it = kOutside.find(from); it != kOutside.end()) return it->second.count(to) > 0;
  int a = RankOf(from), b = RankOf(to);
  return a >= 0 && b >= 0 && b < a;
}

struct Include {
  std::string file;  // relative to the source root
  std::string from, to;
};

std::vector<Include> ScanIncludes(const fs::path& root) {
  std::vector<Include> out;
  const std::regex quoted(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]+")");
  for (const auto& e : fs::recursive_directory_iterator(root / "src")) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const fs::path rel = fs::relative(e.path(), root);
    const std::string from = (*std::next(rel.begin())).string();
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, quoted)) out.push_back({rel.generic_string(), from, m[1].str()});
  }
  return out;
}

TEST(Layers, EveryIncludeGoesDownTheStack) {
  const std::vector<Include> includes = ScanIncludes(CF_SOURCE_DIR);
  ASSERT_GT(includes.size(), 100u) << "the scan found no sources under " << CF_SOURCE_DIR;
  std::set<std::pair<std::string, std::string>> upwardSeen;
  for (const Include& i : includes) {
    if (Allowed(i.from, i.to)) continue;
    if (kKnownUpward.count({i.file, i.to})) {
      upwardSeen.insert({i.file, i.to});
      continue;
    }
    ADD_FAILURE() << i.file << " includes " << i.to << "/, above " << i.from
                  << "/ in the stack (tests/layers_test.cpp lists the directions)";
  }
  // A listed exception that is gone should leave the list with it.
  for (const auto& k : kKnownUpward)
    EXPECT_TRUE(upwardSeen.count(k)) << k.first << " no longer includes " << k.second << "/: drop it from the list";
}

TEST(Layers, EveryFolderHasItsPlace) {
  for (const auto& e : fs::directory_iterator(fs::path(CF_SOURCE_DIR) / "src")) {
    if (!e.is_directory()) continue;
    const std::string f = e.path().filename().string();
    EXPECT_TRUE(RankOf(f) >= 0 || kOutside.count(f)) << "src/" << f << "/ has no place in the stack";
  }
}

TEST(Layers, NoTwoFoldersIncludeEachOther) {
  // Holds for the table itself: the stack is one-way by construction, so a
  // two-way pair could only come from a tolerated upward include, and with
  // none tolerated every pair that appears fails here.
  std::set<std::pair<std::string, std::string>> dirs;
  for (const Include& i : ScanIncludes(CF_SOURCE_DIR))
    if (i.from != i.to) dirs.insert({i.from, i.to});
  std::set<std::pair<std::string, std::string>> twoWay;
  for (const auto& [a, b] : dirs)
    if (a < b && dirs.count({b, a})) twoWay.insert({a, b});
  std::set<std::pair<std::string, std::string>> fromExceptions;
  for (const auto& [file, to] : kKnownUpward) {
    std::string from = fs::path(file).begin()->string() == "src" ? (*std::next(fs::path(file).begin())).string() : "";
    fromExceptions.insert(from < to ? std::pair{from, to} : std::pair{to, from});
  }
  for (const auto& p : twoWay)
    EXPECT_TRUE(fromExceptions.count(p)) << p.first << " and " << p.second << " include each other";
}

}  // namespace
}  // namespace cf
