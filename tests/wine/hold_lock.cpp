// Holds the lock of a ranking the way a run does, for the contention test.
//
//   hold_lock PATH READY RELEASE
//
// Takes the lock of PATH (waiting for it at most a minute), creates READY,
// waits until RELEASE exists (a minute at most) and lets the lock go.
#include <windows.h>

#include <cstdio>

#include "platform/file_lock.h"

namespace {

constexpr int kMaxWaitMilliseconds = 60000;
constexpr int kPollMilliseconds = 20;

bool exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    FileLock lock;
    OpenFailure failure;
    if (!file_lock_open(lock, argv[1], failure)) return 3;
    LockTry attempt = file_lock_try(lock);
    for (int waited = 0; attempt == LockTry::Busy && waited < kMaxWaitMilliseconds;
         waited += kPollMilliseconds) {
        Sleep(kPollMilliseconds);
        attempt = file_lock_try(lock);
    }
    if (attempt != LockTry::Taken) return 4;
    std::FILE* ready = std::fopen(argv[2], "wb");
    if (ready == nullptr) return 5;
    std::fclose(ready);
    for (int waited = 0; waited < kMaxWaitMilliseconds && !exists(argv[3]);
         waited += kPollMilliseconds) {
        Sleep(kPollMilliseconds);
    }
    file_lock_close(lock);
    return 0;
}
