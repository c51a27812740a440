// Holds a file open the way another program might, for the sharing test.
//
//   hold_file write|read PATH READY RELEASE
//
// write: opens PATH for writing, letting others only read it.
// read:  opens PATH for reading as fopen does, sharing reads and writes but
//        not its deletion.
// Then creates READY, waits until RELEASE exists (a minute at most) and lets
// PATH go.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxWaitMilliseconds = 60000;
constexpr int kPollMilliseconds = 20;

bool exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    bool writer = std::strcmp(argv[1], "write") == 0;
    HANDLE held = CreateFileA(argv[2], writer ? GENERIC_WRITE : GENERIC_READ,
                              writer ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    std::FILE* ready = std::fopen(argv[3], "wb");
    if (ready == nullptr) return 4;
    std::fclose(ready);
    for (int waited = 0; waited < kMaxWaitMilliseconds && !exists(argv[4]);
         waited += kPollMilliseconds) {
        Sleep(kPollMilliseconds);
    }
    CloseHandle(held);
    return 0;
}
