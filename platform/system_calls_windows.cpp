/*
 * Builds the Windows table of system calls as a compile-time constant and hands out a reference to
 * it. Each entry is a lambda without captures, which converts to the plain function pointer its
 * slot holds, and passes its arguments on with fixed values for those the table omits. Results
 * come back unchanged, so a caller tests them as the API defines them and asks GetLastError for
 * the reason.
 */
#include "platform/system_calls.h"

namespace {

// Filled by name, so that no call can land in another's place. Each is an
// adapter: the table leaves out the arguments the program never uses, and
// its pointers have the compiler's own calling convention, which a test's
// replacements share; on 32-bit Windows the API's (WINAPI) is another one.
constexpr SystemCalls kWindowsCalls = [] {
    SystemCalls calls = {};
    calls.create_file = [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                           DWORD attributes) {
        // The first null gives default security and a handle that child processes do not inherit;
        // the second means no template file. Failure is INVALID_HANDLE_VALUE, not null.
        return CreateFileW(path, access, share, nullptr, disposition, attributes, nullptr);
    };
    calls.close_handle = [](HANDLE file) { return CloseHandle(file); };
    calls.get_file_type = [](HANDLE file) { return GetFileType(file); };
    calls.get_file_attributes = [](const wchar_t* path) { return GetFileAttributesW(path); };
    calls.get_file_information = [](HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
        return GetFileInformationByHandle(file, information);
    };
    calls.get_file_size = [](HANDLE file, LARGE_INTEGER* size) {
        return GetFileSizeEx(file, size);
    };
    calls.set_file_pointer = [](HANDLE file, LARGE_INTEGER distance, DWORD method) {
        return SetFilePointerEx(file, distance, nullptr, method);
    };
    calls.set_end_of_file = [](HANDLE file) { return SetEndOfFile(file); };
    calls.write_file = [](HANDLE file, const void* data, DWORD size, DWORD* written) {
        // Without an OVERLAPPED the write starts at the handle's file pointer and moves it on, so
        // set_file_pointer decides where it lands. `written` must then not be null.
        return WriteFile(file, data, size, written, nullptr);
    };
    calls.read_file = [](HANDLE file, void* data, DWORD size, DWORD* got) {
        return ReadFile(file, data, size, got, nullptr);
    };
    calls.flush_file_buffers = [](HANDLE file) { return FlushFileBuffers(file); };
    calls.set_file_information = [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information,
                                    DWORD size) {
        return SetFileInformationByHandle(file, kind, information, size);
    };
    calls.move_file = [](const wchar_t* from, const wchar_t* to, DWORD flags) {
        return MoveFileExW(from, to, flags);
    };
    calls.lock_file = [](HANDLE file, DWORD flags, OVERLAPPED* range) {
        // The length is fixed at one byte (low part 1, high part 0); `range` supplies only its
        // offset.
        return LockFileEx(file, flags, 0, 1, 0, range);
    };
    calls.unlock_file = [](HANDLE file, OVERLAPPED* range) {
        // An unlock must name exactly the region that was locked: the same single byte, so `range`
        // must carry the offset given to lock_file.
        return UnlockFileEx(file, 0, 1, 0, range);
    };
    calls.find_first_file = [](const wchar_t* pattern, WIN32_FIND_DATAW* found) {
        // A search handle is released with find_close, not close_handle.
        return FindFirstFileW(pattern, found);
    };
    calls.find_next_file = [](HANDLE search, WIN32_FIND_DATAW* found) {
        return FindNextFileW(search, found);
    };
    calls.find_close = [](HANDLE search) { return FindClose(search); };
    calls.delete_file = [](const wchar_t* path) { return DeleteFileW(path); };
    return calls;
}();

}  // namespace

const SystemCalls& system_calls() {
    return kWindowsCalls;
}
