// The lock around a run: one run at a time per ranking, so that each one
// reads what the one before it wrote.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/file_lock.h"

// The holder may itself be waiting up to four seconds for its result file.
constexpr std::int64_t kLockWaitMilliseconds = 30000;
constexpr int kLockFirstPauseMilliseconds = 1;
constexpr int kLockLongestPauseMilliseconds = 16;

// Opens the lock of the file at `path` (see file_lock_open) and takes it. While
// another holder has it, tries again after pauses that double from
// kLockFirstPauseMilliseconds up to kLockLongestPauseMilliseconds, until
// kLockWaitMilliseconds have passed since the first try (see Backoff); the
// clock (steady_wait_clock, or a test's) is read only once the lock is found
// held.
// False, with `lock` closed, when the lock does not open (nothing is created
// then if `path` names no regular file; `failure` says why), the system
// refuses to lock, or the wait runs out.
bool take_run_lock(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure,
                   std::int64_t wait_milliseconds = kLockWaitMilliseconds);

// take_run_lock for a file about to be created: the lock is always taken on
// the lock file (see file_lock_open_for_new), and `path` need not exist.
bool take_lock_for_new_file(FileLock& lock, const char* path, WaitClock clock,
                            OpenFailure& failure);
