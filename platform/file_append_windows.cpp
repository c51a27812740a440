#include <windows.h>

#include <cstring>

#include "platform/file_append.h"
#include "platform/file_lock_windows.h"
#include "platform/target_path.h"
#include "platform/utf8_windows.h"

namespace {

constexpr std::size_t kLargestRecord = kLargestAppend + 1;
constexpr int kClaimRaces = 8;  // files moved away under one append, at most
// The name itself is opened, never what a link or junction there points to.
constexpr DWORD kNoLink = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

void close_locked(const SystemCalls& calls, HANDLE file) {
    unlock_far_byte(calls, file);
    calls.close_handle(file);
}

// A link (a reparse point, opened as itself), a directory, or a file with
// another hard link, whose bytes would be someone else's too.
bool refused(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
               0 ||
           info.nNumberOfLinks > 1;
}

// Opens the disk file at `path` and waits for its lock, on the run's far
// byte: a reader of the file is never locked out, as it would be from locked
// bytes it reads. `info` gets its state under the lock.
HANDLE open_locked(const SystemCalls& calls, const wchar_t* path, DWORD access, DWORD disposition,
                   BY_HANDLE_FILE_INFORMATION& info, bool& missing) {
    missing = false;
    for (int attempt = 0; attempt < kClaimRaces; ++attempt) {
        HANDLE file = calls.create_file(path, access, kShareAll, disposition, kNoLink);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            return file;
        }
        if (calls.get_file_type(file) != FILE_TYPE_DISK) {
            calls.close_handle(file);
            return INVALID_HANDLE_VALUE;
        }
        if (!wait_for_far_byte(calls, file, true)) {
            calls.close_handle(file);
            return INVALID_HANDLE_VALUE;
        }
        if (!calls.get_file_information(file, &info) || refused(info)) {
            close_locked(calls, file);
            return INVALID_HANDLE_VALUE;
        }
        if (names_file(calls, path, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       info)) {
            return file;
        }
        close_locked(calls, file);
    }
    return INVALID_HANDLE_VALUE;
}

bool seek_to(const SystemCalls& calls, HANDLE file, LONGLONG offset) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return calls.set_file_pointer(file, at, FILE_BEGIN) != 0;
}

bool read_last_byte(const SystemCalls& calls, HANDLE file, LONGLONG size, unsigned char& last) {
    DWORD got = 0;
    return seek_to(calls, file, size - 1) && calls.read_file(file, &last, 1, &got) && got == 1;
}

// The lock keeps every other append out, so the end found under it is
// where the record goes.
bool write_at(const SystemCalls& calls, HANDLE file, LONGLONG offset, const unsigned char* data,
              std::size_t size) {
    if (!seek_to(calls, file, offset)) return false;
    std::size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!calls.write_file(file, data + done, static_cast<DWORD>(size - done), &written) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

// A torn head left at the end would be read glued to the record before it.
void cut_back(const SystemCalls& calls, HANDLE file, const wchar_t* path, LONGLONG size,
              bool made) {
    if (seek_to(calls, file, size)) calls.set_end_of_file(file);
    calls.flush_file_buffers(file);
    // A file this call made leaves nothing behind; one that was there stays.
    if (made) calls.delete_file(path);
}

AppendOutcome append_to(const SystemCalls& calls, const char* path, const unsigned char* data,
                        std::size_t size, std::uint64_t limit, unsigned char separator,
                        bool create) {
    wchar_t wide[kPathCapacity];
    if (size == 0 || size >= kLargestRecord || !utf8_to_wide(path, wide, kPathCapacity))
        return AppendOutcome::Failed;
    BY_HANDLE_FILE_INFORMATION info;
    bool missing = false;
    HANDLE file = open_locked(calls, wide, GENERIC_READ | GENERIC_WRITE,
                              create ? OPEN_ALWAYS : OPEN_EXISTING, info, missing);
    if (file == INVALID_HANDLE_VALUE)
        return missing ? AppendOutcome::Missing : AppendOutcome::Failed;
    LONGLONG old_size = static_cast<LONGLONG>((static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) |
                                              info.nFileSizeLow);
    unsigned char last = separator;
    if (old_size > 0 && !read_last_byte(calls, file, old_size, last)) {
        close_locked(calls, file);
        return AppendOutcome::Failed;
    }
    unsigned char record[kLargestRecord + 1];
    std::size_t length = 0;
    if (last != separator) record[length++] = separator;
    std::memcpy(record + length, data, size);
    length += size;
    if (static_cast<std::uint64_t>(old_size) + length > limit) {
        close_locked(calls, file);
        return AppendOutcome::TooLarge;
    }
    bool ok = write_at(calls, file, old_size, record, length) && calls.flush_file_buffers(file);
    if (!ok) cut_back(calls, file, wide, old_size, create && old_size == 0);
    // Once flushed, the record is in: a failing close changes nothing.
    close_locked(calls, file);
    return ok ? AppendOutcome::Appended : AppendOutcome::Failed;
}

}  // namespace

AppendOutcome append_record(const char* path, const unsigned char* data, std::size_t size,
                            std::uint64_t limit, unsigned char separator) {
    return append_record(system_calls(), path, data, size, limit, separator);
}

AppendOutcome append_record(const SystemCalls& calls, const char* path, const unsigned char* data,
                            std::size_t size, std::uint64_t limit, unsigned char separator) {
    return append_to(calls, path, data, size, limit, separator, true);
}

AppendOutcome append_existing_record(const SystemCalls& calls, const char* path,
                                     const unsigned char* data, std::size_t size,
                                     std::uint64_t limit, unsigned char separator) {
    return append_to(calls, path, data, size, limit, separator, false);
}

bool claim_file(const char* from, const char* to) {
    return claim_file(system_calls(), from, to);
}

bool claim_file(const SystemCalls& calls, const char* from, const char* to) {
    wchar_t wide_from[kPathCapacity];
    wchar_t wide_to[kPathCapacity];
    if (!utf8_to_wide(from, wide_from, kPathCapacity) || !utf8_to_wide(to, wide_to, kPathCapacity))
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool missing = false;
    HANDLE file = open_locked(calls, wide_from, GENERIC_READ, OPEN_EXISTING, info, missing);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool claimed = calls.move_file(wide_from, wide_to, MOVEFILE_WRITE_THROUGH) != 0;
    close_locked(calls, file);
    return claimed;
}
