#include <windows.h>

#include "platform/file_replace.h"
#include "platform/target_path.h"

namespace {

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

// Creates the one temporary file beside `path`, under the caller's lock. A
// leftover of a killed run is deleted first; CREATE_NEW never opens anything
// planted under the name. `refused` tells that the directory does not let us
// create files, as opposed to any other failure.
HANDLE create_temporary(const char* path, char (&name)[kPathCapacity], bool& refused) {
    if (!path_beside_target(path, kTemporarySuffix, name)) return INVALID_HANDLE_VALUE;
    if (!DeleteFileA(name) && GetLastError() == ERROR_ACCESS_DENIED) {
        refused = true;
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) refused = true;
    return file;
}

// Sets the end of file at the new length first, so that a full disk fails
// before the first old byte is overwritten.
bool reserve_space(HANDLE file, std::size_t size) {
    LARGE_INTEGER old_size;
    if (!GetFileSizeEx(file, &old_size)) return false;
    LARGE_INTEGER new_size;
    new_size.QuadPart = static_cast<LONGLONG>(size);
    if (new_size.QuadPart <= old_size.QuadPart) return true;
    LARGE_INTEGER start = {};
    return SetFilePointerEx(file, new_size, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
           SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

bool rewrite_in_place(const char* path, const unsigned char* data, std::size_t size) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!reserve_space(file, size)) {
        CloseHandle(file);
        return false;
    }
    return fill_and_close(file, data, size);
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

    char temporary[kPathCapacity];
    bool refused = false;
    HANDLE file = create_temporary(path, temporary, refused);
    if (file == INVALID_HANDLE_VALUE) return refused && rewrite_in_place(path, data, size);
    bool ok = fill_and_close(file, data, size) &&
              MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temporary);
    return ok;
}
