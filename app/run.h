// One whole run of the program.
#pragma once

#include <cstdint>

// Loads the ranking file, then the game result, enters the result and saves
// the ranking, stopping at the first step that fails. The trace goes to
// standard output and is flushed before the return.
// Returns 0 when the ranking file was rewritten, -1 otherwise.
std::int32_t run();
