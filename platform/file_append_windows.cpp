#include <windows.h>

#include <cstring>

#include "platform/file_append.h"
#include "platform/target_path.h"
#include "platform/utf8_windows.h"

namespace {

constexpr std::size_t kLargestRecord = 4096;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool ends_in(HANDLE file, LONGLONG size, unsigned char separator) {
    if (size == 0) return true;
    LARGE_INTEGER at;
    at.QuadPart = size - 1;
    unsigned char last = 0;
    DWORD read = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ReadFile(file, &last, 1, &read, nullptr) && read == 1 && last == separator;
}

constexpr int kClaimRaces = 8;

bool lock_file(HANDLE file) {
    OVERLAPPED whole = {};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

// True when `file` is the file at `path`.
bool still_at(HANDLE file, const wchar_t* path) {
    HANDLE named = CreateFileW(path, 0, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    bool same = GetFileInformationByHandle(file, &a) && GetFileInformationByHandle(named, &b) &&
                a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

// Opens the file at `path` for appending and takes its lock.
HANDLE open_locked(const wchar_t* path) {
    for (int attempt = 0; attempt < kClaimRaces; ++attempt) {
        HANDLE file = CreateFileW(path, GENERIC_READ | FILE_APPEND_DATA, kShareAll, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return file;
        if (GetFileType(file) != FILE_TYPE_DISK || !lock_file(file)) {
            CloseHandle(file);
            return INVALID_HANDLE_VALUE;
        }
        if (still_at(file, path)) return file;
        CloseHandle(file);
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

AppendOutcome append_record(const char* path, const unsigned char* data, std::size_t size,
                            std::uint64_t limit, unsigned char separator) {
    wchar_t wide[kPathCapacity];
    if (size == 0 || size >= kLargestRecord || !utf8_to_wide(path, wide, kPathCapacity))
        return AppendOutcome::Failed;
    HANDLE file = open_locked(wide);
    if (file == INVALID_HANDLE_VALUE) return AppendOutcome::Failed;
    LARGE_INTEGER old_size;
    if (!GetFileSizeEx(file, &old_size)) {
        CloseHandle(file);
        return AppendOutcome::Failed;
    }
    unsigned char record[kLargestRecord + 1];
    std::size_t length = 0;
    if (!ends_in(file, old_size.QuadPart, separator)) record[length++] = separator;
    std::memcpy(record + length, data, size);
    length += size;
    if (static_cast<std::uint64_t>(old_size.QuadPart) + length > limit) {
        CloseHandle(file);
        return AppendOutcome::TooLarge;
    }
    // Without FILE_WRITE_DATA every write goes to the end of the file.
    DWORD written = 0;
    bool ok = WriteFile(file, record, static_cast<DWORD>(length), &written, nullptr) &&
              written == length && FlushFileBuffers(file);
    bool closed = CloseHandle(file) != 0;
    return ok && closed ? AppendOutcome::Appended : AppendOutcome::Failed;
}

bool claim_file(const char* from, const char* to) {
    wchar_t wide[kPathCapacity];
    if (!utf8_to_wide(from, wide, kPathCapacity)) return false;
    HANDLE file = CreateFileW(wide, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool claimed = lock_file(file) && rename_to_new_name(from, to);
    CloseHandle(file);
    return claimed;
}

bool rename_to_new_name(const char* from, const char* to) {
    wchar_t wide_from[kPathCapacity];
    wchar_t wide_to[kPathCapacity];
    if (!utf8_to_wide(from, wide_from, kPathCapacity) || !utf8_to_wide(to, wide_to, kPathCapacity))
        return false;
    return MoveFileExW(wide_from, wide_to, MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const char* path) {
    wchar_t wide[kPathCapacity];
    if (!utf8_to_wide(path, wide, kPathCapacity)) return false;
    if (DeleteFileW(wide)) return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}
