// What the next run will do to data that rkg.s holds but the program does not
// keep as it stands, and what lies beside rkg.s: the lines "warning: ..."
// of check and show, and the lines about what repair drops.
#pragma once

#include <string>

#include "app/history_read.h"
#include "app/repair_journal.h"
#include "core/ranking_state.h"
#include "platform/file_system.h"
#include "platform/message_catalog.h"
#include "textfiles/ranking_salvage.h"
#include "tool/game_files.h"

// "rkg.s:BYTE: dropped ...: why" for a note of a salvage that repair keeps,
// or "" for a note that drops nothing. `salvaged` is what the salvage kept,
// `bytes` the file. Names are text, as show writes them, and so is what the
// file holds between its fields; entries and players count from 1.
std::string dropped_text(Language language, const SalvageNote& note, const RankingState& salvaged,
                         const std::string& bytes);

// Whether the salvage note `note` of rkg.s (whose bytes are `bytes`) is
// data the next run drops or cuts: a category past its count, an eleventh
// entry, what follows a score, a score past 32 bits, text between the fields
// that looks like ranking data. Its warning says so; check --strict fails.
bool note_drops_data(const SalvageNote& note, const std::string& bytes);

// The warnings about rkg.s, loaded by the program, and the files beside it:
// data the next run drops or changes, categories it never reaches, results
// waiting in rkg.s.pending (the oldest first), and refused files set aside
// as rkg.s.broken. Each line begins "warning: ".
std::string directory_warnings(Language language, const GameDirectory& dir);

// Only the warnings about the files beside rkg.s: for a refused rkg.s.
std::string side_file_warnings(Language language, const GameDirectory& dir);

// The pending file's results, oldest first: one "rkg.s.pending:BYTE: ..." a
// line, prefixed by `prefix`; `whole` gets how many read back as results.
std::string pending_lines(Language language, const std::string& bytes, const std::string& prefix,
                          int& whole);

// A line's time "2026-12-21T10:15:00Z" as messages show it, in UTC:
// "2026-12-21 10:15:00".
std::string history_time_text(const char* time);

// What lies between the newest line of the history, made at `newest_time`,
// and rkg.s as it is: "rkg.s was changed by hand after 2026-12-20 21:14:03;
// the history does not know what changed", or that a line could not be
// written; "" for HistoryGap::None. No line end.
std::string history_now_text(Language language, HistoryGap gap, const char* newest_time);

// A line for each kind of line that every reader of the history skips, as
// `chain` counts them, each led by `prefix` ("warning: ").
std::string history_skipped_text(Language language, const HistoryChain& chain,
                                 const std::string& prefix);

// check's warnings about the history beside rkg.s: a file at its name that
// is not one of ours, a change that it has no line for since its newest
// line, the lines it skips. "" when no history is kept.
std::string history_warnings(Language language, const GameDirectory& dir);

// What a ranking on `type` means for the lock, a "warning: " line naming
// `where` ("rkg.s", "the game directory") and the file system; "" for a local
// file system and for one that cannot be told.
// `where` is a file name, or "the game directory", which is translated.
std::string file_system_text(Language language, const FileSystemDescription& type,
                             const char* where);

// check's warning about the file system holding rkg.s (its target when it is
// a link), or the game directory while there is no rkg.s; "" when local.
std::string file_system_warnings(Language language, const GameDirectory& dir);
