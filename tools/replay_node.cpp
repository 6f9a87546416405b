// replay.js: `crowdforge --replay` built as WebAssembly for Node, so a play
// recorded natively (or on the page) can be checked to simulate the same in
// the web build.
//
//   node --no-experimental-fetch build/web/replay.js FILE [CONTENT_DIR]
//
// CONTENT_DIR is the host's content/ folder (the page preloads its own copy;
// under Node the host's files are read directly).
#include <cstdlib>
#include <iostream>

#include "app/replay.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: replay.js FILE [CONTENT_DIR]\n";
    return 2;
  }
  if (argc > 2) ::setenv("CROWDFORGE_CONTENT", argv[2], 1);
  cf::Log::SetEcho(false);
  return cf::RunReplay(argv[1], std::cout, std::cerr);
}
