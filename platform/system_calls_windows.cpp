#include "platform/system_calls.h"

namespace {

// Adapters: the table leaves out the arguments the program never uses, and
// its pointers have the compiler's own calling convention, which a test's
// replacements share; on 32-bit Windows the API's (WINAPI) is another one.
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
BOOL call_read_file(HANDLE file, void* data, DWORD size, DWORD* got) {
    return ReadFile(file, data, size, got, nullptr);
}
BOOL call_lock_file(HANDLE file, DWORD flags, OVERLAPPED* range) {
    return LockFileEx(file, flags, 0, 1, 0, range);
}
BOOL call_unlock_file(HANDLE file, OVERLAPPED* range) {
    return UnlockFileEx(file, 0, 1, 0, range);
}

BOOL call_close_handle(HANDLE file) {
    return CloseHandle(file);
}
DWORD call_get_file_type(HANDLE file) {
    return GetFileType(file);
}
DWORD call_get_file_attributes(const wchar_t* path) {
    return GetFileAttributesW(path);
}
BOOL call_get_file_information(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    return GetFileInformationByHandle(file, information);
}
BOOL call_set_end_of_file(HANDLE file) {
    return SetEndOfFile(file);
}
BOOL call_flush_file_buffers(HANDLE file) {
    return FlushFileBuffers(file);
}
BOOL call_set_file_information(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information,
                               DWORD size) {
    return SetFileInformationByHandle(file, kind, information, size);
}
BOOL call_move_file(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return MoveFileExW(from, to, flags);
}
HANDLE call_find_first_file(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
    return FindFirstFileW(pattern, found);
}
BOOL call_find_next_file(HANDLE search, WIN32_FIND_DATAW* found) {
    return FindNextFileW(search, found);
}
BOOL call_find_close(HANDLE search) {
    return FindClose(search);
}
BOOL call_delete_file(const wchar_t* path) {
    return DeleteFileW(path);
}

constexpr SystemCalls kWindowsCalls = {
    call_create_file,
    call_close_handle,
    call_get_file_type,
    call_get_file_attributes,
    call_get_file_information,
    call_get_file_size,
    call_set_file_pointer,
    call_set_end_of_file,
    call_write_file,
    call_read_file,
    call_flush_file_buffers,
    call_set_file_information,
    call_move_file,
    call_lock_file,
    call_unlock_file,
    call_find_first_file,
    call_find_next_file,
    call_find_close,
    call_delete_file,
};

}  // namespace

const SystemCalls& system_calls() {
    return kWindowsCalls;
}
