#include <windows.h>

#include <cstring>

#include "platform/file_lock.h"
#include "platform/file_lock_windows.h"
#include "platform/target_path.h"
#include "platform/utf8_windows.h"

namespace {

HANDLE as_handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t as_number(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

constexpr std::intptr_t kNone = -1;

OVERLAPPED far_byte() {
    OVERLAPPED range = {};
    range.Offset = static_cast<DWORD>(kLockOffset & 0xffffffff);
    range.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
    return range;
}

// A disk file, never a device or a pipe planted under the name.
HANDLE open_disk_file(const SystemCalls& calls, const wchar_t* path, DWORD access,
                      DWORD disposition) {
    HANDLE file = calls.create_file(path, access, kShareAll, disposition, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE && calls.get_file_type(file) != FILE_TYPE_DISK) {
        calls.close_handle(file);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// For reading and writing where the user may, else for either alone;
// LockFileEx needs one of them. A directory at the name does not open.
HANDLE open_lock_file(const SystemCalls& calls, const char* path) {
    char lock_path[kPathCapacity];
    wchar_t wide[kPathCapacity];
    if (!path_beside_target(calls, path, kLockSuffix, lock_path) || !wide_path(lock_path, wide)) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = open_disk_file(calls, wide, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
    file = open_disk_file(calls, wide, GENERIC_READ, OPEN_EXISTING);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
    return open_disk_file(calls, wide, GENERIC_WRITE, OPEN_EXISTING);
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// True when `path` still names the file open as `file`. Windows bars
// replacing a file that is open, but a native process under Wine does not.
bool still_named(const SystemCalls& calls, HANDLE file, const wchar_t* path) {
    BY_HANDLE_FILE_INFORMATION opened;
    BY_HANDLE_FILE_INFORMATION named;
    if (!calls.get_file_information(file, &opened)) return false;
    HANDLE again = calls.create_file(path, 0, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (again == INVALID_HANDLE_VALUE) return false;
    bool same = calls.get_file_information(again, &named) && same_file(opened, named);
    calls.close_handle(again);
    return same;
}

bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file itself, opened afresh at each try: a handle kept while waiting
// would bar the save of the holder that is waited for.
LockTry take_file_itself(FileLock& lock, bool exclusive) {
    const SystemCalls& calls = *lock.calls;
    wchar_t wide[kPathCapacity];
    if (!wide_path(lock.path, wide)) return LockTry::Failed;
    DWORD access = exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    HANDLE file = open_disk_file(calls, wide, access, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        // A file about to be created is not there to be locked.
        return lock.on_lock_file && missing(GetLastError()) ? LockTry::Taken : LockTry::Failed;
    }
    LockTry attempt = lock_far_byte(calls, file, exclusive);
    if (attempt == LockTry::Taken && !still_named(calls, file, wide)) attempt = LockTry::Busy;
    if (attempt != LockTry::Taken) {
        calls.close_handle(file);
        return attempt;
    }
    lock.file_handle = as_number(file);
    return LockTry::Taken;
}

bool open_lock(const SystemCalls& calls, FileLock& lock, const char* path, bool file_exists) {
    lock = closed_file_lock();
    lock.calls = &calls;
    std::size_t length = std::strlen(path);
    if (length >= sizeof lock.path) return false;
    std::memcpy(lock.path, path, length + 1);
    HANDLE file = open_lock_file(calls, path);
    lock.on_lock_file = file != INVALID_HANDLE_VALUE;
    if (lock.on_lock_file) lock.handle = as_number(file);
    return lock.on_lock_file || file_exists;
}

}  // namespace

bool wide_path(const char* path, wchar_t (&out)[kPathCapacity]) {
    return utf8_to_wide(path, out, kPathCapacity);
}

LockTry lock_far_byte(const SystemCalls& calls, HANDLE file, bool exclusive) {
    OVERLAPPED range = far_byte();
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (calls.lock_file(file, flags, &range)) return LockTry::Taken;
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockTry::Busy
                                                                      : LockTry::Failed;
}

FileLock closed_file_lock() {
    FileLock lock;
    lock.handle = kNone;
    lock.file_handle = kNone;
    lock.held = false;
    lock.on_lock_file = false;
    lock.lock_file_taken = false;
    lock.lock_file_read_only = false;
    lock.calls = &system_calls();
    lock.path[0] = '\0';
    return lock;
}

bool file_lock_open(FileLock& lock, const char* path, OpenFailure& failure) {
    return file_lock_open(system_calls(), lock, path, failure);
}

bool file_lock_open(const SystemCalls& calls, FileLock& lock, const char* path,
                    OpenFailure& failure) {
    lock = closed_file_lock();
    // Checked before anything is created: a missing ranking gets no lock file.
    wchar_t wide[kPathCapacity];
    DWORD attributes =
        wide_path(path, wide) ? calls.get_file_attributes(wide) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        failure = missing(GetLastError()) ? OpenFailure::Missing : OpenFailure::Refused;
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = OpenFailure::NotRegular;
        return false;
    }
    if (!open_lock(calls, lock, path, true)) {
        failure = OpenFailure::Refused;
        return false;
    }
    failure = OpenFailure::None;
    return true;
}

bool file_lock_open_for_new(FileLock& lock, const char* path, OpenFailure& failure) {
    return file_lock_open_for_new(system_calls(), lock, path, failure);
}

bool file_lock_open_for_new(const SystemCalls& calls, FileLock& lock, const char* path,
                            OpenFailure& failure) {
    if (!open_lock(calls, lock, path, false)) {
        file_lock_close(lock);
        failure = OpenFailure::Refused;
        return false;
    }
    failure = OpenFailure::None;
    return true;
}

LockTry file_lock_try(FileLock& lock) {
    if (lock.held) return LockTry::Taken;
    if (lock.path[0] == '\0') return LockTry::Failed;
    if (lock.on_lock_file && !lock.lock_file_taken) {
        LockTry attempt = lock_far_byte(*lock.calls, as_handle(lock.handle), true);
        if (attempt != LockTry::Taken) return attempt;
        lock.lock_file_taken = true;
    }
    LockTry attempt = take_file_itself(lock, !lock.on_lock_file);
    lock.held = attempt == LockTry::Taken;
    return attempt;
}

bool file_lock_still_on_file(FileLock& lock) {
    if (lock.file_handle == kNone) return true;
    wchar_t wide[kPathCapacity];
    return wide_path(lock.path, wide) &&
           still_named(*lock.calls, as_handle(lock.file_handle), wide);
}

void file_lock_release_file(FileLock& lock) {
    if (lock.file_handle != kNone) {
        OVERLAPPED range = far_byte();
        (void)lock.calls->unlock_file(as_handle(lock.file_handle), &range);
        lock.calls->close_handle(as_handle(lock.file_handle));
    }
    lock.file_handle = kNone;
}

void file_lock_close(FileLock& lock) {
    file_lock_release_file(lock);
    if (lock.handle != kNone) {
        if (lock.lock_file_taken) {
            OVERLAPPED range = far_byte();
            (void)lock.calls->unlock_file(as_handle(lock.handle), &range);
        }
        lock.calls->close_handle(as_handle(lock.handle));
    }
    lock = closed_file_lock();
}
