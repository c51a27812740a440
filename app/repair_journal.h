// What a repair does to the files beside rkg.s, in the order that lets a
// kill or a failure at any step lose no result and enter none twice (see
// journals.h): where the results to enter come from, and the save.
#pragma once

#include <cstdint>
#include <vector>

#include "app/history.h"
#include "app/journals.h"
#include "platform/file_lock.h"

// The most bytes a repair reads of rkg.s.pending or rkg.s.entering: twice
// what runs ever let the pending file grow to.
constexpr std::uint64_t kLargestPendingRead = 2 * 1024 * 1024;

constexpr const char* kBrokenSuffix = ".broken";
constexpr int kMostBrokenFiles = 1000;

enum class ResultsSource {
    None,      // no result waits
    Pending,   // rkg.s.pending (claimed as rkg.s.entering unless a dry run)
    Entering,  // rkg.s.entering, left by a repair that was cut short
};

enum class ResultsProblem {
    None,
    LookFailed,  // the name could not be looked at
    NotAFile,    // a link, FIFO, directory or second name is there
    NotClaimed,  // rkg.s.pending could not be renamed to rkg.s.entering
    Unreadable,  // the file could not be read
    TooLarge,    // more than kLargestPendingRead bytes
};

struct PendingResults {
    ResultsSource source;
    bool claimed;  // in rkg.s.entering, to be removed once they are in rkg.s
    bool entered;  // (dry run) rkg.s.entering's results are in rkg.s already
    ResultsProblem problem;
    const char* suffix;  // the file the problem is about
    SideFile found;      // what is there, for NotAFile
    std::vector<unsigned char> records;
};

// Finds, through `calls`, the results a repair enters, oldest first: those a cut-short repair
// claimed in rkg.s.entering, else those of rkg.s.pending, which a repair
// holding the lock (`locked`) first renames to rkg.s.entering, so that
// results recorded meanwhile start a new rkg.s.pending and wait for the
// next repair. A dry run (not `locked`) claims nothing and, settling
// nothing, says whether rkg.s.entering's results are in rkg.s already.
// False, with `out.problem` saying why, when the results cannot be had:
// nothing has changed then.
bool take_pending_results(const SystemCalls& calls, const SideFiles& files, bool locked,
                          PendingResults& out);

// The path of rkg.s.broken for `number` 1, of rkg.s.broken.N for N above 1.
bool broken_path(const char* ranking_path, int number, char (&out)[kPathCapacity]);

enum class RepairStep {
    Done,
    Fingerprint,  // rkg.s.entered could not be written
    Backup,       // rkg.s.bak could not be written
    SetAside,     // no rkg.s.broken name could take the old file
    Ranking,      // rkg.s could not be written
};

struct RepairSave {
    RepairStep failed;
    int broken_number;   // the rkg.s.broken the old file is in (1: rkg.s.broken), 0: none
    bool broken_before;  // it was there already, from a repair killed after this step
};

// Saves `image` as the repaired rkg.s for the holder of `lock`: first the
// fingerprint of `image` in rkg.s.entered when results are entered
// (`journal`), then the old bytes in rkg.s.bak, and with `set_aside` in the
// first rkg.s.broken name that holds nothing (or already these bytes), then
// rkg.s, then rkg.s.edited, then the line of `history` when the history is
// on. A failure before rkg.s changed leaves the results claimed for the next
// repair and removes the fingerprint again.
RepairSave save_repair(const SideFiles& files, FileLock& lock,
                       const std::vector<unsigned char>& old_bytes, const unsigned char* image,
                       std::size_t size, bool journal, bool set_aside,
                       const HistoryNote* history = nullptr);

// Once rkg.s holds the results: removes rkg.s.entering (when `claimed`) and
// rkg.s.entered (when `journal`). False, with `left` naming the suffix of
// the file that stays, when one could not be removed; the next holder of the
// lock removes it (see journals.h).
bool finish_repair(const SystemCalls& calls, const SideFiles& files, bool claimed, bool journal,
                   const char*& left);
