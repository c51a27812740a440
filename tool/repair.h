// ranking-tool repair: mends a refused rkg.s from what still reads of it, and
// enters the results that runs kept in rkg.s.pending.
#pragma once

#include <string>

#include "tool/commands.h"

// The files of a repair beside rkg.s (beside its target, as the lock file).
// A repair first renames rkg.s.pending to kEnteringSuffix, so that results
// recorded meanwhile start a new rkg.s.pending; before the save it writes
// the fingerprint of the rkg.s that will hold them to kEnteredSuffix. A
// repair that finds both and an rkg.s with that fingerprint knows that the
// results are in and only removes the two; with another rkg.s, the save
// never happened and it enters them again. So each result is entered once,
// wherever a repair is killed.
constexpr const char* kEnteringSuffix = ".entering";
constexpr const char* kEnteredSuffix = ".entered";

// Under the run's lock: when rkg.s is refused (or holds categories past its
// count, which the next run would drop), saves what still reads of it and
// keeps the old file, byte for byte, as rkg.s.broken (rkg.s.broken.2, ...
// when there is one); then enters the pending results, oldest first, and
// removes rkg.s.pending. With `dry_run`, says the same and changes nothing.
// 0 when the directory holds a valid rkg.s afterwards, also when there was
// nothing to do; 1 when it could not be done.
int repair_command(const std::string& dir, bool dry_run, ToolOutput& output);

// The fingerprint kEnteredSuffix holds for a ranking of these bytes.
std::string ranking_fingerprint(const std::string& bytes);
