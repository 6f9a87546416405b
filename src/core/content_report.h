// ContentReport: what a content loader found wrong, one line per problem,
// each naming the file, the JSON path of the bad value and the reason
// ("content/missions.json: missions[3].id: 9 is not a mission event (1..6)").
//
// Loaders never throw at their callers: they collect problems here, log each
// as an error and hand back whatever part of the table is sound, so a broken
// entry costs that entry and not the game. `crowdforge --check-content`
// prints the lines.
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"

namespace cf {

struct ContentReport {
  std::string file;
  std::vector<std::string> errors;

  bool ok() const { return errors.empty(); }
  // Records "FILE: PATH: REASON" and logs it as an error.
  void Fail(const std::string& path, const std::string& reason);
};

// Reads a whole JSON file (a regular file within `maxBytes`); on failure records why and returns null.
Json ReadContentJson(const std::string& path, ContentReport& report, std::size_t maxBytes = kMaxContentFileBytes);
// The content folder ($CROWDFORGE_CONTENT, else the one the build was configured
// with), joined with `fileName`.
std::string ContentPath(const std::string& fileName);

// A list of `count` entries at `path` within `max` (a loader's bound on what
// it builds at start-up); false with a recorded failure over it.
bool WithinLimit(std::size_t count, std::size_t max, const std::string& path, ContentReport& r);

// Typed member readers: each records a failure under `path.key` and returns false.
bool ReadInt(const Json& obj, const char* key, const std::string& path, ContentReport& r, int& out);
bool ReadNumber(const Json& obj, const char* key, const std::string& path, ContentReport& r, double& out);
bool ReadBool(const Json& obj, const char* key, const std::string& path, ContentReport& r, bool& out);
bool ReadString(const Json& obj, const char* key, const std::string& path, ContentReport& r, std::string& out,
                bool allowEmpty = false);

}  // namespace cf
