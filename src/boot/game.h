// The game's entry into the runtime: every scene builder, template and
// content table the game owns is registered from RegisterGame(). The list
// is explicit (no static registrars) so nothing is silently dropped by the
// linker from a static library.
#pragma once

#include <cstddef>

#include <iosfwd>
#include <string_view>

namespace cf {

inline constexpr std::string_view kFirstScene = "Loading";

void RegisterGame();

// Loads and validates every content table; prints one line per problem to
// `err` and returns 0 when all are sound, 1 otherwise.
int RunContentChecks(std::ostream& out, std::ostream& err);
// How many tables RunContentChecks looks at (its summary line names the number).
std::size_t ContentTableCount();

}  // namespace cf
