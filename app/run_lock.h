// The lock around a run: one run at a time per ranking, so that each one
// reads what the one before it wrote.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/message_catalog.h"

// The holder may itself be waiting up to four seconds for its result file.
constexpr std::int64_t kLockWaitMilliseconds = 30000;
constexpr int kLockFirstPauseMilliseconds = 1;
constexpr int kLockLongestPauseMilliseconds = 16;

// What a holder names itself in its note (see describe_lock_holder): null
// for the program's own name ("ranking"), kLibraryHolder for the library
// (noted as "library in GAME", GAME the program's name where known), or a
// tool's command ("ranking-tool repair").
constexpr const char* kLibraryHolder = "library";

// Opens the lock of the file at `path` (see file_lock_open) and takes it. While
// another holder has it, tries again after pauses that double from
// kLockFirstPauseMilliseconds up to kLockLongestPauseMilliseconds, until
// kLockWaitMilliseconds have passed since the first try (see Backoff); the
// clock (steady_wait_clock, or a test's) is read only once the lock is found
// held.
// Once taken, the lock file gets the holder's note: `holder`, the process
// id, the host name and the time (see file_lock_write_note).
// False, with `lock` closed, when the lock does not open (nothing is created
// then if `path` names no regular file; `failure` says why), the system
// refuses to lock, or the wait runs out.
bool take_run_lock(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure,
                   std::int64_t wait_milliseconds = kLockWaitMilliseconds,
                   const char* holder = nullptr);
// The same through `calls`, which the lock then keeps for its holder's work.
bool take_run_lock(const SystemCalls& calls, FileLock& lock, const char* path, WaitClock clock,
                   OpenFailure& failure, std::int64_t wait_milliseconds, const char* holder);

// take_run_lock for a file about to be created: the lock is always taken on
// the lock file (see file_lock_open_for_new), and `path` need not exist.
bool take_lock_for_new_file(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure,
                            const char* holder = nullptr);

// The note as take_run_lock writes it, one line of fields parted by tabs:
// what the holder is, its process id, its host and the UTC seconds since it
// took the lock ("ranking\t4242\tPC-07\t1797848100\n"). Control characters
// in the names become '?'; the line is cut to fit kLockNoteCapacity.
std::string lock_note_text(const char* holder, const ProcessFacts& facts, std::int64_t since);

// What a note says, read back.
struct LockNote {
    std::string holder;
    std::int64_t process_id;
    std::string host;
    std::int64_t since;
};

// False unless `text` starts with one whole line as lock_note_text writes it.
bool parse_lock_note(const std::string& text, LockNote& note);

// Whether someone holds the lock on the file at `ranking_path`, found with a
// try to take it that never waits (a lock found free is let go at once), and
// if so, who, in `text`: "ranking (pid 4242 on PC-07) for 12 s", or "another
// process" when its note is missing or unreadable (it locks rkg.s alone, or
// could not write its lock file). A note in a lock that nobody holds was
// left by a holder that ended: it is never believed, and `text` is empty.
// False too when the lock does not open; nothing is written either way.
// In `language`.
bool describe_lock_holder(Language language, const char* ranking_path, std::string& text);
bool describe_lock_holder(Language language, const SystemCalls& calls, const char* ranking_path,
                          WallClock clock, std::string& text);

// "ranking (pid 4242 on PC-07) for 12 s" for `note` at `now`, in `language`.
std::string lock_holder_words(Language language, const LockNote& note, std::int64_t now);
