// Starting a game directory's ranking.
#pragma once

#include <string>

enum class InitOutcome {
    Created,
    AlreadyThere,  // something is at the path: nothing was written
    WriteFailed,   // save_ranking failed: nothing is at the path
    LockFailed,    // the ranking's lock could not be had: nothing was written
};

// Writes the empty ranking (both tables empty: the bytes the program writes
// for them) to `path` with save_ranking, unless anything is at `path`, even
// a dangling link. Holds the lock a run takes (rkg.s.lock beside `path`,
// made when missing) from before the test for `path` until after the save.
InitOutcome init_ranking(const std::string& path);
