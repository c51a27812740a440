#include <windows.h>

#include <cstdio>

#include "platform/file_replace.h"

namespace {

constexpr int kTemporaryNameAttempts = 16;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool write_all(HANDLE file, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Writes, flushes to disk and closes; false (with `file` closed) on any error.
bool fill_and_close(HANDLE file, const unsigned char* data, std::size_t size) {
    bool ok = write_all(file, data, size) && SetEndOfFile(file) && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

// Creates a new file beside `path`; `refused` tells that the directory does
// not let us create files, as opposed to any other failure.
HANDLE create_temporary(const char* path, char (&name)[MAX_PATH], bool& refused) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        int n =
            std::snprintf(name, sizeof name, "%s.%lx%x", path, GetCurrentProcessId(), counter++);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof name) return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) refused = true;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

bool rewrite_in_place(const char* path, const unsigned char* data, std::size_t size) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && fill_and_close(file, data, size);
}

}  // namespace

bool replace_file_contents(const char* path, const unsigned char* data, std::size_t size) {
    // The file must be writable, as it would be for a plain rewrite. Another
    // process holding it without sharing makes this fail: the run then ends
    // with the file as it was, rather than waiting for it.
    HANDLE original = CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (original == INVALID_HANDLE_VALUE) return false;
    CloseHandle(original);

    char temporary[MAX_PATH];
    bool refused = false;
    HANDLE file = create_temporary(path, temporary, refused);
    if (file == INVALID_HANDLE_VALUE) return refused && rewrite_in_place(path, data, size);
    bool ok = fill_and_close(file, data, size) &&
              MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temporary);
    return ok;
}
