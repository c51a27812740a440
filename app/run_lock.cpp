#include "app/run_lock.h"

#include <algorithm>

#include "platform/clock.h"

namespace {

// Tries until the lock is taken, the system refuses, or the time is up.
LockTry wait_for_lock(FileLock& lock, WaitClock clock) {
    LockTry attempt = file_lock_try(lock);
    if (attempt != LockTry::Busy) return attempt;
    std::int64_t deadline = clock.now_milliseconds() + kLockWaitMilliseconds;
    int pause = kLockFirstPauseMilliseconds;
    while (attempt == LockTry::Busy && clock.now_milliseconds() < deadline) {
        clock.sleep_milliseconds(pause);
        pause = std::min(2 * pause, kLockLongestPauseMilliseconds);
        attempt = file_lock_try(lock);
    }
    return attempt;
}

bool take_or_close(FileLock& lock, WaitClock clock) {
    if (wait_for_lock(lock, clock) == LockTry::Taken) return true;
    file_lock_close(lock);
    return false;
}

}  // namespace

WaitClock steady_wait_clock() {
    return {steady_milliseconds, sleep_milliseconds};
}

bool take_run_lock(FileLock& lock, const char* path, WaitClock clock, OpenFailure& failure) {
    if (!file_lock_open(lock, path, failure)) return false;
    return take_or_close(lock, clock);
}

bool take_lock_for_new_file(FileLock& lock, const char* path, WaitClock clock,
                            OpenFailure& failure) {
    if (!file_lock_open_for_new(lock, path, failure)) return false;
    return take_or_close(lock, clock);
}
