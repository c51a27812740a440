// Holds the lock of a ranking the way a run does, for the lock tests, on
// either system.
//
//   hold_lock [--new] PATH READY RELEASE
//
// Takes the lock of PATH (of a file about to be created with --new) (waiting for it at most a
// minute), creates READY, waits until RELEASE exists (a minute at most) and lets the lock go.
#include <cstdio>
#include <cstring>

#include "platform/file_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

constexpr int kMaxWaitMilliseconds = 60000;
constexpr int kPollMilliseconds = 20;

bool exists(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

void pause() {
#ifdef _WIN32
    Sleep(kPollMilliseconds);
#else
    struct timespec pause = {0, kPollMilliseconds * 1000000L};
    nanosleep(&pause, nullptr);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    bool for_new = argc == 5 && std::strcmp(argv[1], "--new") == 0;
    if (argc != 4 && !for_new) return 2;
    char** args = argv + (for_new ? 2 : 1);
    FileLock lock;
    OpenFailure failure;
    bool opened = for_new ? file_lock_open_for_new(lock, args[0], failure)
                          : file_lock_open(lock, args[0], failure);
    if (!opened) return 3;
    LockTry attempt = file_lock_try(lock);
    for (int waited = 0; attempt == LockTry::Busy && waited < kMaxWaitMilliseconds;
         waited += kPollMilliseconds) {
        pause();
        attempt = file_lock_try(lock);
    }
    if (attempt != LockTry::Taken) return 4;
    std::FILE* ready = std::fopen(args[1], "wb");
    if (ready == nullptr) return 5;
    std::fclose(ready);
    for (int waited = 0; waited < kMaxWaitMilliseconds && !exists(args[2]);
         waited += kPollMilliseconds) {
        pause();
    }
    file_lock_close(lock);
    return 0;
}
