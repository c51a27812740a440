#include "platform/system_calls.h"

namespace {

// Adapters: the table leaves out the arguments the program never uses.
HANDLE call_create_file(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                        DWORD attributes) {
    return CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
}
BOOL call_get_file_size(HANDLE file, LARGE_INTEGER* size) {
    return GetFileSizeEx(file, size);
}
BOOL call_set_file_pointer(HANDLE file, LARGE_INTEGER distance, DWORD method) {
    return SetFilePointerEx(file, distance, nullptr, method);
}
BOOL call_write_file(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return WriteFile(file, data, size, written, nullptr);
}
BOOL call_lock_file(HANDLE file, DWORD flags, OVERLAPPED* range) {
    return LockFileEx(file, flags, 0, 1, 0, range);
}
BOOL call_unlock_file(HANDLE file, OVERLAPPED* range) {
    return UnlockFileEx(file, 0, 1, 0, range);
}

constexpr SystemCalls kWindowsCalls = {
    call_create_file,
    CloseHandle,
    GetFileType,
    GetFileAttributesW,
    GetFileInformationByHandle,
    call_get_file_size,
    call_set_file_pointer,
    SetEndOfFile,
    call_write_file,
    FlushFileBuffers,
    SetFileInformationByHandle,
    MoveFileExW,
    call_lock_file,
    call_unlock_file,
    FindFirstFileW,
    FindNextFileW,
    FindClose,
};

}  // namespace

const SystemCalls& system_calls() {
    return kWindowsCalls;
}
