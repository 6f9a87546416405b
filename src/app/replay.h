// Replays: `crowdforge --replay FILE` plays a recorded play (see
// platform/replay_log.h) headless, frame for frame, to its end, and prints a
// hash of the final game state. The same file gives the same hash on every
// build that simulates the same game (the native and the WebAssembly build
// are checked against each other), so a player's bug report can be replayed
// and a fix shown to change — or keep — its outcome.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace cf {

class World;

// FNV-1a over the save record's stored text, the scene, the level state and
// every live soldier (name, side, health, position to the millimetre).
uint64_t GameStateHash(World& world);
std::string HashText(uint64_t hash);  // 16 hex digits

// Plays `file`; prints "replay: N frames, state hash H" to `out`. 0 when the
// play ran to its end, 1 when the file is unreadable or malformed (the error
// names the line).
int RunReplay(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace cf
