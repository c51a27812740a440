// ranking-tool repair: mends a refused rkg.s from what still reads of it, and
// enters the results that runs kept in rkg.s.pending.
#pragma once

#include <string>

#include "app/repair_journal.h"
#include "tool/commands.h"

// Under the run's lock, once what an earlier repair or undo left is settled
// (see app/journals.h): when rkg.s is refused (or holds categories past its
// count, which the next run would drop), saves what still reads of it and
// keeps the old file, byte for byte, as rkg.s.broken (rkg.s.broken.2, ...
// when there is one); then enters the pending results, oldest first, each
// exactly once wherever a repair stops. Keeps the old rkg.s as rkg.s.bak, as
// the edits do, so that undo takes a repair back. An rkg.s larger than
// kLargestRankingBytes, or a pending file larger than kLargestPendingRead,
// is refused. With `dry_run`, says the same, takes no lock and changes
// nothing. 0 when the directory holds a valid rkg.s afterwards, also when
// there was nothing to do; 1 when it could not be done, and also when a
// journal file could not be removed after the save (the next holder of the
// lock removes it).
int repair_command(const std::string& dir, bool dry_run, ToolOutput& output);
