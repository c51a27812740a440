#include "app/run_lock.h"

namespace {

// Tries until the lock is taken, the system refuses, or the time is up.
LockTry wait_for_lock(FileLock& lock, WaitClock clock, std::int64_t wait_milliseconds) {
    LockTry attempt = file_lock_try(lock);
    if (attempt != LockTry::Busy) return attempt;
    Backoff wait = start_backoff(clock, wait_milliseconds, kLockFirstPauseMilliseconds,
                                 kLockLongestPauseMilliseconds);
    while (attempt == LockTry::Busy && backoff_pause(wait))
        attempt = file_lock_try(lock);
    return attempt;
}

bool take_or_close(FileLock& lock, WaitClock clock, std::int64_t wait_milliseconds) {
    if (wait_for_lock(lock, clock, wait_milliseconds) == LockTry::Taken) return true;
    file_lock_close(lock);
    return false;
}

}  // namespace

bool take_run_lock(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure,
                   std::int64_t wait_milliseconds) {
    if (!file_lock_open(lock, path, failure)) return false;
    return take_or_close(lock, clock, wait_milliseconds);
}

bool take_lock_for_new_file(FileLock& lock, const char* path, WaitClock clock,
                            OpenFailure& failure) {
    if (!file_lock_open_for_new(lock, path, failure)) return false;
    return take_or_close(lock, clock, kLockWaitMilliseconds);
}
