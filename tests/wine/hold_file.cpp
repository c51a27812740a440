// Holds a file open the way another program might, for the sharing test.
//
//   hold_file PATH READY RELEASE
//
// Opens PATH for writing while letting others only read it, creates READY,
// then waits until RELEASE exists (a minute at most) and lets PATH go.
#include <windows.h>

#include <cstdio>

namespace {

constexpr int kMaxWaitMilliseconds = 60000;
constexpr int kPollMilliseconds = 20;

bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    HANDLE held = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    std::FILE* ready = std::fopen(argv[2], "wb");
    if (ready == nullptr) return 4;
    std::fclose(ready);
    for (int waited = 0; waited < kMaxWaitMilliseconds && !exists(argv[3]);
         waited += kPollMilliseconds) {
        Sleep(kPollMilliseconds);
    }
    CloseHandle(held);
    return 0;
}
